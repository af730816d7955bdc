// A PNG written a row at a time (8-bit RGB, through libpng), so a picture
// of any height never has to be held whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace frontend {

class PngStream {
 public:
  PngStream() = default;
  ~PngStream();
  PngStream(const PngStream&) = delete;
  PngStream& operator=(const PngStream&) = delete;

  // `level` is zlib's: 1 fastest, 9 smallest.
  bool Open(const std::string& path, int width, int height, int level, std::string& error);
  // One row of width * 3 bytes; rows beyond the height are refused.
  bool WriteRow(const uint8_t* rgb, std::string& error);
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
  int rows_ = 0;
};

}  // namespace frontend
