// PCX run-length expansion: runs and literals into the row buffer, served
// from the read buffer. The decoder's inner loop, which the fuzz build
// compiles without comparison tracing.
#include "images/pcx_runs.h"

#include <algorithm>
#include <cstring>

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

}  // namespace

std::size_t PcxReader::ExpandRow(uint8_t* row, std::size_t filled, std::size_t rowLength,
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

std::size_t PcxReader::Refill() {
  arrived_ = source_.ReadAt(position_, buffer_.data(), kReadBufferSize);
  std::memset(buffer_.data() + arrived_, 0, kReadBufferSize - arrived_);
  position_ += static_cast<uint32_t>(arrived_);
  ended_ = arrived_ < kReadBufferSize;
  bufPos_ = 0;
  return 0;
}

}  // namespace zirconia
