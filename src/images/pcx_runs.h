// PCX run-length expansion: the encoded picture data after the header,
// expanded row by row into a row buffer, where a run may spill past the end
// of one row into the start of the next.
//
// The encoded data is served from a 4096-byte read buffer. Past the end of
// the file the buffer is served as zeros, so a short file decodes to the
// last row with colour 0 and nothing undefined is ever read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bytes/byte_source.h"

namespace zirconia {

class PcxReader {
 public:
  PcxReader(ByteSource& source, uint32_t start) : source_(source), position_(start) {}

  // Expands encoded bytes into `row` from `filled` until it holds at least
  // `rowLength` bytes; the result is how many it holds (a run may add up
  // to 62 more). Where the buffer holds a whole run (its two bytes) no end
  // is tested within it; literal bytes are copied eight at a time; and
  // once only the zeros past the end of the file are left (each a literal)
  // the row is finished at once.
  std::size_t ExpandRow(uint8_t* row, std::size_t filled, std::size_t rowLength,
                        uint8_t& lastRunValue);

  // Whether every byte from here on is a zero past the end of the file.
  bool Exhausted() const { return ended_ && bufPos_ >= arrived_; }

 private:
  static constexpr std::size_t kReadBufferSize = 4096;

  // The next buffer load; gives the position in it to read from (0).
  std::size_t Refill();

  ByteSource& source_;
  uint32_t position_;
  std::array<uint8_t, kReadBufferSize> buffer_{};
  std::size_t bufPos_ = kReadBufferSize;
  std::size_t arrived_ = 0;
  bool ended_ = false;
};

}  // namespace zirconia
