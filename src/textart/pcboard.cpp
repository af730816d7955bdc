// PCBoard text: ANSI with @-codes. "@X" and two hex digits set the colour
// (background digit first), "@CLS@" clears the page; every other byte,
// escape sequences included, goes to the ANSI interpreter unchanged.
#include <algorithm>

#include "textart/page_reader.h"

namespace zirconia {
namespace {

constexpr uint8_t kAt = '@';
constexpr std::string_view kClear = "@CLS@";

int HexDigit(uint8_t byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  return -1;
}

}  // namespace

bool PcBoardFilter::Plain(uint8_t byte) {
  if (ended_) return false;
  if (!ansi_.Feed(&byte, 1)) ended_ = true;
  return !ended_;
}

// Hands the first pending byte on as text and looks at the rest again.
bool PcBoardFilter::Flush() {
  std::array<uint8_t, 5> rest = pending_;
  const std::size_t count = pendingCount_;
  pendingCount_ = 0;
  if (!Plain(rest[0])) return false;
  for (std::size_t i = 1; i < count; ++i) {
    if (!Byte(rest[i])) return false;
  }
  return true;
}

bool PcBoardFilter::Byte(uint8_t byte) {
  if (ended_) return false;
  if (pendingCount_ == 0) {
    // A code is only a code in text, not inside an escape sequence.
    if (byte == kAt && ansi_.state == AnsiState::Normal) {
      pending_[pendingCount_++] = byte;
      return true;
    }
    return Plain(byte);
  }
  pending_[pendingCount_++] = byte;
  const std::size_t n = pendingCount_;
  const bool colour = (pending_[1] == 'X' || pending_[1] == 'x') &&
                      (n < 3 || HexDigit(pending_[2]) >= 0) &&
                      (n < 4 || HexDigit(pending_[3]) >= 0);
  if (colour && n == 4) {
    ansi_.attribute = static_cast<uint8_t>(HexDigit(pending_[2]) << 4 | HexDigit(pending_[3]));
    pendingCount_ = 0;
    return true;
  }
  const bool clear = std::equal(pending_.begin(), pending_.begin() + n, kClear.begin());
  if (clear && n == kClear.size()) {
    ansi_.ClearPage();
    ansi_.column = 1;
    ansi_.row = 1;
    pendingCount_ = 0;
    return true;
  }
  if (colour || clear) return true;
  return Flush();
}

bool PcBoardFilter::Feed(const uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!Byte(bytes[i])) return false;
  }
  return !ended_;
}

void PcBoardFilter::Finish() {
  while (pendingCount_ > 0 && !ended_) Flush();
}

void InterpretPcBoard(ByteSource& source, AnsiInterpreter& interpreter) {
  const SauceTail sauce = ReadSauceTail(source);
  PcBoardFilter filter(interpreter);
  std::array<uint8_t, 4096> block{};
  for (uint32_t at = 0; at < sauce.dataEnd;) {
    const uint32_t got =
        source.ReadAt(at, block.data(), std::min<uint32_t>(block.size(), sauce.dataEnd - at));
    if (got == 0 || !filter.Feed(block.data(), got)) return;
    at += got;
  }
  filter.Finish();
}

}  // namespace zirconia
