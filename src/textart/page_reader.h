// Shared pieces of the decoders: a sequential reader over a ByteSource with
// a block buffer, and the row builder that turns a stream of cells into
// whole rows for the sink.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "textart/text_art.h"

namespace zirconia {

// Reads [start, end) of a source in 4096-byte blocks; every read says how
// much it got, so a file cut short is always noticed.
class SourceReader {
 public:
  SourceReader(ByteSource& source, uint32_t start, uint32_t end);
  bool Byte(uint8_t& out);
  bool Word(uint16_t& out);  // little-endian
  // Gives false, and leaves the reader at the end, when fewer are left.
  bool Bytes(uint8_t* out, uint32_t count);
  uint32_t Left() const { return end_ - position_; }
  uint32_t Position() const { return position_; }

 private:
  ByteSource& source_;
  uint32_t position_;
  uint32_t end_;
  std::array<uint8_t, 4096> block_{};
  uint32_t blockStart_ = 0;
  uint32_t blockBytes_ = 0;
};

// Collects cells into rows of `width` and hands each full row to the sink,
// up to `height` rows.
class RowBuilder {
 public:
  RowBuilder(PageSink& sink, uint16_t width, int32_t height);
  void Put(uint8_t character, uint8_t attribute);
  // The same cell `count` times (stops when the page is full).
  void Repeat(uint8_t character, uint8_t attribute, uint32_t count);
  bool Full() const { return row_ >= height_; }
  // Pads an unfinished row with blanks and hands it on; gives the rows.
  int32_t Finish();

 private:
  PageSink& sink_;
  uint16_t width_;
  int32_t height_;
  std::vector<uint8_t> cells_;
  uint32_t column_ = 0;
  int32_t row_ = 0;
};

// Ok when every promised row came, else Truncated.
DecodeResult Finished(RowBuilder& rows, int32_t height);

}  // namespace zirconia
