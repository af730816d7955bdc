// A PNG written a row at a time (8-bit RGB, or palette indices, through
// libpng), so a picture of any height never has to be held whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace frontend {

class PngStream {
 public:
  PngStream() = default;
  ~PngStream();
  PngStream(const PngStream&) = delete;
  PngStream& operator=(const PngStream&) = delete;

  // `level` is zlib's: 1 fastest, 9 smallest.
  // With a palette (0x00RRGGBB, at most 256) the rows are its indices, a
  // byte a pixel, stored in 4 bits when 16 colours are all there are.
  bool Open(const std::string& path, int width, int height, int level, std::string& error,
            const std::vector<uint32_t>* palette = nullptr);
  // One row of width * 3 bytes (RGB) or width bytes (indices); rows beyond
  // the height are refused.
  bool WriteRow(const uint8_t* row, std::string& error);
  // Ends the file; false when rows are missing or the write failed.
  bool Finish(std::string& error);
  int rowsWritten() const { return rows_; }

 private:
  void Drop();

  std::FILE* file_ = nullptr;
  void* png_ = nullptr;
  void* info_ = nullptr;
  std::string pngError_;
  int height_ = 0;
  int width_ = 0;
  bool nibbles_ = false;         // indices packed two a byte
  std::vector<uint8_t> packed_;  // the row as written
  int rows_ = 0;
};

}  // namespace frontend
