// PCBoard text: ANSI with @-codes. "@X" and two hex digits set the colour
// (background digit first), "@CLS@" clears the page, "@CLREOL@" the rest of
// the row and "@POS:nn@" moves to column nn; every other byte, escape
// sequences and other @-macros included, goes to the ANSI interpreter
// unchanged.
#include <algorithm>
#include <string_view>

#include "textart/page_reader.h"

namespace zirconia {
namespace {

constexpr uint8_t kAt = '@';
constexpr std::string_view kClear = "@CLS@";
constexpr std::string_view kClearToRowEnd = "@CLREOL@";
constexpr std::string_view kPosition = "@POS:";
constexpr std::size_t kPositionDigits = 3;

int HexDigit(uint8_t byte) {
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  return -1;
}

enum class CodeMatch : uint8_t { None, Partial, Whole };

// How far the bytes held (starting with '@') go towards a fixed code.
CodeMatch MatchWord(const uint8_t* held, std::size_t count, std::string_view word) {
  if (count > word.size() || !std::equal(held, held + count, word.begin())) return CodeMatch::None;
  return count == word.size() ? CodeMatch::Whole : CodeMatch::Partial;
}

CodeMatch MatchColour(const uint8_t* held, std::size_t count) {
  if (count > 4 || (held[1] != 'X' && held[1] != 'x')) return CodeMatch::None;
  for (std::size_t i = 2; i < count; ++i)
    if (HexDigit(held[i]) < 0) return CodeMatch::None;
  return count == 4 ? CodeMatch::Whole : CodeMatch::Partial;
}

CodeMatch MatchPosition(const uint8_t* held, std::size_t count) {
  const std::size_t prefix = std::min(count, kPosition.size());
  if (MatchWord(held, prefix, kPosition) == CodeMatch::None) return CodeMatch::None;
  for (std::size_t i = kPosition.size(); i < count; ++i) {
    const std::size_t digits = i - kPosition.size();
    if (held[i] == kAt && digits > 0 && i + 1 == count) return CodeMatch::Whole;
    if (held[i] < '0' || held[i] > '9' || digits == kPositionDigits) return CodeMatch::None;
  }
  return CodeMatch::Partial;
}

}  // namespace

bool PcBoardFilter::Plain(uint8_t byte) {
  if (ended_) return false;
  if (!ansi_.Feed(&byte, 1)) ended_ = true;
  return !ended_;
}

// Hands the first pending byte on as text and looks at the rest again.
bool PcBoardFilter::Flush() {
  const std::array<uint8_t, kLongestCode> rest = pending_;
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
  const uint8_t* held = pending_.data();
  const std::size_t n = pendingCount_;
  const CodeMatch colour = MatchColour(held, n);
  const CodeMatch clear = MatchWord(held, n, kClear);
  const CodeMatch clearToRowEnd = MatchWord(held, n, kClearToRowEnd);
  const CodeMatch position = MatchPosition(held, n);
  if (colour == CodeMatch::Whole) {
    ansi_.attribute = static_cast<uint8_t>(HexDigit(held[2]) << 4 | HexDigit(held[3]));
  } else if (clear == CodeMatch::Whole) {
    ansi_.ClearPage();
    ansi_.column = 1;
    ansi_.row = 1;
  } else if (clearToRowEnd == CodeMatch::Whole) {
    static constexpr uint8_t kEraseToRowEnd[] = {0x1B, '[', 'K'};
    ansi_.Feed(kEraseToRowEnd, sizeof kEraseToRowEnd);
  } else if (position == CodeMatch::Whole) {
    int32_t column = 0;
    for (std::size_t i = kPosition.size(); held[i] != kAt; ++i)
      column = column * 10 + (held[i] - '0');
    ansi_.column = static_cast<uint16_t>(std::clamp<int32_t>(column, 1, ansi_.pageWidth));
  } else if (colour == CodeMatch::Partial || clear == CodeMatch::Partial ||
             clearToRowEnd == CodeMatch::Partial || position == CodeMatch::Partial) {
    return true;
  } else {
    return Flush();
  }
  pendingCount_ = 0;
  return true;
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
