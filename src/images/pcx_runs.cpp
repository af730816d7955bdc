// PCX run-length expansion: runs and literals into the row buffer, served
// from the read buffer, and the rows to the sink.
#include "images/pcx_runs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "images/pcx_decoder.h"

namespace zirconia {

namespace {

constexpr uint8_t kRunFlags = 0xC0;

// Copies the literal bytes (those below the run flags) at the start of
// `from`, at most `limit` (at least 1, and `from[0]` a literal), to `to`;
// gives how many. Eight at a time while none of them has both top bits set.
std::size_t CopyLiterals(const uint8_t* from, uint8_t* to, std::size_t limit) {
  constexpr uint64_t kTopBits = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= limit; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, from + i, sizeof word);
    if ((word & (word << 1) & kTopBits) != 0) break;
    std::memcpy(to + i, &word, sizeof word);
  }
  for (; i < limit && from[i] < kRunFlags; ++i) to[i] = from[i];
  return i;
}

// The encoded picture data, one source read per 4096 bytes.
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
                        uint8_t& lastRunValue) {
    // Through a plain pointer: the array's checked operator[] is a call in
    // some builds.
    const uint8_t* const buf = buffer_.data();
    std::size_t pos = bufPos_;
    uint8_t runValue = lastRunValue;
    while (filled < rowLength) {
      if (pos + 1 >= arrived_) {
        // The buffer's last byte, or none: byte by byte across the reload.
        if (pos == kReadBufferSize) pos = Refill();
        if (ended_ && pos >= arrived_) {
          std::memset(row + filled, 0, rowLength - filled);
          filled = rowLength;
          break;
        }
        const uint8_t b = buf[pos++];
        if (b < kRunFlags) {
          row[filled++] = b;
          continue;
        }
        if (pos == kReadBufferSize) pos = Refill();
        runValue = buf[pos++];
        std::memset(row + filled, runValue, b & 0x3F);
        filled += b & 0x3F;
        continue;
      }
      const uint8_t b = buf[pos];
      if (b >= kRunFlags) {
        runValue = buf[pos + 1];
        pos += 2;
        std::memset(row + filled, runValue, b & 0x3F);
        filled += b & 0x3F;
        continue;
      }
      const std::size_t literals =
          CopyLiterals(buf + pos, row + filled, std::min(arrived_ - 1 - pos, rowLength - filled));
      filled += literals;
      pos += literals;
    }
    bufPos_ = pos;
    lastRunValue = runValue;
    return filled;
  }

  // Whether every byte from here on is a zero past the end of the file.
  bool Exhausted() const { return ended_ && bufPos_ >= arrived_; }

 private:
  static constexpr std::size_t kReadBufferSize = 4096;

  // The next buffer load; gives the position in it to read from (0).
  std::size_t Refill() {
    arrived_ = source_.ReadAt(position_, buffer_.data(), kReadBufferSize);
    std::memset(buffer_.data() + arrived_, 0, kReadBufferSize - arrived_);
    position_ += static_cast<uint32_t>(arrived_);
    ended_ = arrived_ < kReadBufferSize;
    bufPos_ = 0;
    return 0;
  }

  ByteSource& source_;
  uint32_t position_;
  std::array<uint8_t, kReadBufferSize> buffer_{};
  std::size_t bufPos_ = kReadBufferSize;
  std::size_t arrived_ = 0;
  bool ended_ = false;
};

}  // namespace

void ExpandPcxRows(ByteSource& source, uint32_t start, uint16_t yMin, uint16_t yMax, uint16_t width,
                   uint16_t rowLength, PictureSink& sink) {
  // The row never hands on more than was decoded for it.
  const uint16_t count = std::min(width, rowLength);
  PcxReader reader(source, start);
  // A row and its longest spill: in the frame's buffer, or for rows longer
  // than that (pictures up to 65535 pixels wide) in one of their own size.
  std::array<uint8_t, kPcxRowBufferSize> frameRow{};
  std::vector<uint8_t> wideRow;
  uint8_t* row = frameRow.data();
  if (rowLength > kPcxLongestRow) {
    wideRow.assign(std::size_t{rowLength} + kPcxLongestRun - 1, 0);
    row = wideRow.data();
  }
  std::size_t filled = 0;
  uint8_t lastRunValue = 0;
  bool zeroRow = false;  // the row already holds rowLength zeros
  for (uint32_t y = yMin; y <= yMax; ++y) {
    if (filled == 0 && reader.Exhausted()) {
      // Only zeros are left, each a literal: this row and every one after
      // it is all zeros, so a picture whose header announces far more rows
      // than the file holds costs its rows' hand-over, not their decoding.
      if (!zeroRow) std::memset(row, 0, rowLength);
      zeroRow = true;
      sink.PutRow(static_cast<uint16_t>(y - yMin), row, count);
      continue;
    }
    zeroRow = false;
    std::memset(row, lastRunValue, filled);
    filled = reader.ExpandRow(row, filled, rowLength, lastRunValue);
    filled -= rowLength;
    sink.PutRow(static_cast<uint16_t>(y - yMin), row, count);
  }
}

}  // namespace zirconia
