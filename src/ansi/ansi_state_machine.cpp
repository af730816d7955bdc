// The ANSI state machine: bytes in, cells out to a CellSink.
#include "ansi/ansi_state_machine.h"

#include <algorithm>
#include <array>
#include <climits>

namespace zirconia {
namespace {

constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kTab = 9;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kSpace = 0x20;

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to PC colour numbers.
constexpr std::array<uint8_t, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The sixteen text colours of the default palette, by PC colour number.
constexpr std::array<std::array<uint8_t, 3>, 16> kTextColourRgb = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Bytes that the Normal state hands to PutChar and that PutChar draws as a
// cell: everything but NUL, BS, TAB, LF, FF, CR, Ctrl-Z and ESC.
constexpr std::array<bool, 256> kPlainText = [] {
  std::array<bool, 256> plain{};
  plain.fill(true);
  for (uint8_t byte : {0, 8, 9, 10, 12, 13, 26, 27}) plain[byte] = false;
  return plain;
}();

// What each SGR code below 108 does to the attribute: keep the bits of
// `keep`, then set those of `set`. Both zero marks 7, 38 and 48, which need
// more than a mask.
struct SgrStep {
  uint8_t keep;
  uint8_t set;
};
constexpr std::array<SgrStep, 108> kSgrSteps = [] {
  std::array<SgrStep, 108> steps{};
  steps.fill(SgrStep{0xFF, 0x00});  // unknown codes do nothing
  steps[0] = {0x00, kBlankAttribute};
  steps[1] = {0xFF, 0x08};
  steps[5] = {0xFF, 0x80};
  steps[7] = {0, 0};
  steps[22] = {0xF7, 0x00};
  steps[25] = {0x7F, 0x00};
  steps[38] = {0, 0};
  steps[39] = {0xF8, 0x07};
  steps[48] = {0, 0};
  steps[49] = {0x8F, 0x00};
  for (uint8_t c = 0; c < 8; ++c) {
    steps[30 + c] = {0xF8, kPcColour[c]};
    steps[40 + c] = {0x8F, static_cast<uint8_t>(kPcColour[c] << 4)};
    steps[90 + c] = {0xF0, static_cast<uint8_t>(0x08 | kPcColour[c])};
    // The blink bit is the bright half of the background (iCE shows it so).
    steps[100 + c] = {0x0F, static_cast<uint8_t>(0x80 | kPcColour[c] << 4)};
  }
  return steps;
}();

// What a byte is inside a control sequence, for the one-pass reader:
// a digit's value, a parameter separator, a final byte, or anything else.
constexpr uint8_t kSeparator = 10;
constexpr uint8_t kFinal = 11;
constexpr uint8_t kOtherByte = 12;
constexpr std::array<uint8_t, 256> kSequenceByte = [] {
  std::array<uint8_t, 256> kinds{};
  kinds.fill(kOtherByte);
  for (uint8_t d = 0; d < 10; ++d) kinds['0' + d] = d;
  kinds[';'] = kSeparator;
  kinds[':'] = kSeparator;
  for (int b = 0x40; b <= 0x7E; ++b) kinds[b] = kFinal;
  return kinds;
}();

}  // namespace

// The steps of Feed's hot loop, kept in it.
#if defined(__GNUC__)
#define ZC_HOT_INLINE [[gnu::always_inline]] inline
#else
#define ZC_HOT_INLINE inline
#endif

AnsiInterpreter::AnsiInterpreter(CellSink& cellSink, uint16_t width, int32_t rows)
    : sink(cellSink), pageWidth(width), bufferRows(rows) {}

uint8_t NearestTextColour(uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t best = 0;
  int32_t bestDistance = INT32_MAX;
  for (uint8_t i = 0; i < 16; ++i) {
    const auto& c = kTextColourRgb[i];
    const int32_t dr = red - c[0], dg = green - c[1], db = blue - c[2];
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

uint8_t TextColourOf256(uint8_t index) {
  // 0-15 are the terminal's own sixteen, in ANSI order with 8-15 bright.
  if (index < 16) return static_cast<uint8_t>(kPcColour[index & 7] | (index & 8));
  if (index >= 232) {
    const auto grey = static_cast<uint8_t>(8 + (index - 232) * 10);
    return NearestTextColour(grey, grey, grey);
  }
  // The 6x6x6 cube.
  constexpr std::array<uint8_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return NearestTextColour(kLevels[cube / 36], kLevels[cube / 6 % 6], kLevels[cube % 6]);
}

void AnsiInterpreter::ClearPage() {
  FlushText();
  sink.FillPage(bufferRows, kSpace, kBlankAttribute);
}

void AnsiInterpreter::OpenParam() {
  if (paramCount < kMaxCsiParams) ++paramCount;
  params[paramCount] = 0;
  givenParams &= ~(1u << paramCount);
}

int32_t AnsiInterpreter::Param(uint32_t i, int32_t fallback) const {
  return i <= paramCount && (givenParams & (1u << i)) ? int32_t{params[i]} : fallback;
}

void AnsiInterpreter::CsiByte(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (paramCount == 0) paramCount = 1;
    params[paramCount] = static_cast<CsiParam>(params[paramCount] * 10u + (byte - '0'));
    givenParams |= 1u << paramCount;
    return;
  }
  if (byte == ';' || byte == ':') {
    // An empty first parameter still counts: ESC[;7H is row 1, column 7.
    if (paramCount == 0) paramCount = 1;
    OpenParam();
    return;
  }
  if (byte >= '<' && byte <= '?') {
    if (privateMarker == 0) privateMarker = byte;
    return;
  }
  if (byte >= 0x20 && byte <= 0x2F) {
    hasIntermediate = true;
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    if (hasIntermediate) {
      // nothing we act on
    } else if (privateMarker != 0) {
      PrivateFinalByte(byte);
    } else {
      FinalByte(byte);
    }
    state = AnsiState::Normal;
  }
  // Control codes and bytes 7Fh-FFh inside a sequence are dropped.
}

void AnsiInterpreter::PrivateFinalByte(uint8_t byte) {
  // Art editors switch intensity backgrounds on and off with mode 33.
  if (privateMarker != '?' || (byte != 'h' && byte != 'l') || Param(1, 0) != 33) return;
  ice = byte == 'h' ? IceRequest::Ice : IceRequest::Blink;
}

void AnsiInterpreter::FinalByte(uint8_t byte) {
  const int32_t p1 = params[1];
  const int32_t width = pageWidth;
  const int32_t col = column;
  switch (byte) {
    case 'H':
    case 'f':
      // Left-out parameters are 1: ESC[H is the top left, ESC[5H row 5.
      row = std::max(1, std::min(Param(1, 1), bufferRows));
      column = static_cast<uint16_t>(std::max(1, std::min(Param(2, 1), width)));
      break;
    case 'A':
      row = std::max(1, row - std::max(1, p1));
      break;
    case 'B':
      row = std::min(row + std::max(1, p1), bufferRows);
      break;
    case 'C':
      column = static_cast<uint16_t>(std::min(col + std::max(1, p1), width));
      break;
    case 'D':
      column = static_cast<uint16_t>(std::max(1, col - std::max(1, p1)));
      break;
    case 'J':
      if (p1 == 0) {
        ClearToRowEnd();
      } else if (p1 == 1 || p1 == 2) {
        FlushText();
        sink.FillPage(bufferRows, kSpace, attribute);
        column = 1;
        row = 1;
      }
      break;
    case 'K':
      ClearToRowEnd();
      break;
    case 'm':
      ApplySgr();
      break;
    case 's':
      savedColumn = column;
      savedRow = row;
      break;
    case 'u':
      column = savedColumn;
      row = savedRow;
      break;
    default:  // a final byte the page has no use for
      break;
  }
}

void AnsiInterpreter::ClearToRowEnd() {
  FlushText();
  if (column <= pageWidth)
    sink.FillCells(column, row, static_cast<uint16_t>(pageWidth - column + 1), kSpace, attribute);
}

// A cell at the cursor carries on the queued run when it sits right after
// it on the same row and the queue has room; otherwise the run goes to the
// sink and a new one starts at the cursor.
ZC_HOT_INLINE void AnsiInterpreter::StartRunUnlessQueued() {
  if (pendingCells_ == 0 || row != pendingRow_ ||
      uint32_t{column} != uint32_t{pendingColumn_} + pendingCells_ ||
      pendingCells_ == kPendingCells) {
    FlushText();
    pendingRow_ = row;
    pendingColumn_ = column;
  }
}

ZC_HOT_INLINE std::size_t AnsiInterpreter::PutText(const uint8_t* bytes, std::size_t count) {
  // The cells go straight into the queue, as far as the row's end or the
  // queue's; Feed comes back for the rest of a longer run.
  StartRunUnlessQueued();
  const std::size_t room = column <= pageWidth ? pageWidth - column + 1u : 1u;
  const std::size_t limit = std::min({count, room, std::size_t{kPendingCells} - pendingCells_});
  uint8_t* at = pending_ + std::size_t{pendingCells_} * 2;
  const uint8_t cellAttribute = attribute;
  std::size_t run = 0;
  do {
    at[run * 2] = bytes[run];
    at[run * 2 + 1] = cellAttribute;
    ++run;
  } while (run < limit && kPlainText[bytes[run]]);
  pendingCells_ = static_cast<uint16_t>(pendingCells_ + run);
  column = static_cast<uint16_t>(column + run);
  // A wrap stops one row above the line feed's limit.
  if (column > pageWidth) {
    column = 1;
    if (row < bufferRows - 1) ++row;
  }
  highWater = std::max(highWater, row);
  return run;
}

void AnsiInterpreter::QueueCell(uint8_t character) {
  StartRunUnlessQueued();
  pending_[pendingCells_ * 2u] = character;
  pending_[pendingCells_ * 2u + 1] = attribute;
  ++pendingCells_;
}

void AnsiInterpreter::FlushText() {
  if (pendingCells_ == 0) return;
  sink.PutCellPairs(pendingColumn_, pendingRow_, pending_, pendingCells_);
  pendingCells_ = 0;
}

void AnsiInterpreter::PutChar(uint8_t byte) {
  switch (byte) {
    case kBackspace:
      if (column > 1) {
        --column;
        FlushText();
        sink.PutCell(column, row, kSpace, attribute);
      }
      break;
    case kLineFeed:
      if (row < bufferRows) ++row;
      break;
    case kCarriageReturn:
      column = 1;
      break;
    case 0:
    case kTab:
    case kFormFeed:
      break;
    default:
      QueueCell(byte);
      ++column;
      // A wrap stops one row above the line feed's limit.
      if (column > pageWidth) {
        column = 1;
        if (row < bufferRows - 1) ++row;
      }
      break;
  }
  highWater = std::max(highWater, row);
}

void AnsiInterpreter::ApplySgr() {
  SgrSteps();
}

ZC_HOT_INLINE void AnsiInterpreter::SgrSteps() {
  // ESC[m is ESC[0m; a left-out parameter is 0.
  const uint32_t count = std::max<uint32_t>(paramCount, 1);
  for (uint32_t i = 1; i <= count; ++i) {
    const int32_t value = Param(i, 0);
    if (value >= static_cast<int32_t>(kSgrSteps.size())) continue;  // unknown: nothing
    const SgrStep step = kSgrSteps[static_cast<std::size_t>(value)];
    if (step.keep != 0 || step.set != 0) {
      attribute = static_cast<uint8_t>((attribute & step.keep) | step.set);
    } else if (value == 7) {
      const uint8_t foreground = attribute & 0x07;
      const uint8_t background = (attribute >> 4) & 0x07;
      attribute = static_cast<uint8_t>((attribute & 0x80) | (foreground << 4) | background);
    } else if (value == 38 || value == 48) {
      i += ExtendedColour(i, value == 48);
    }
  }
}

uint32_t AnsiInterpreter::ExtendedColour(uint32_t i, bool background) {
  const int32_t kind = Param(i + 1, -1);
  uint8_t colour = 0;
  uint32_t consumed = 0;
  if (kind == 5) {
    consumed = 2;
    if (i + 2 > paramCount) return paramCount - i;
    colour = TextColourOf256(static_cast<uint8_t>(std::min(Param(i + 2, 0), 255)));
  } else if (kind == 2) {
    consumed = 4;
    if (i + 4 > paramCount) return paramCount - i;
    auto level = [&](uint32_t k) { return static_cast<uint8_t>(std::min(Param(k, 0), 255)); };
    colour = NearestTextColour(level(i + 2), level(i + 3), level(i + 4));
  } else {
    return 0;  // an unknown colour kind: only the 38 or 48 itself
  }
  if (background) {
    attribute = static_cast<uint8_t>((attribute & 0x0F) | (colour & 0x07) << 4 |
                                     ((colour & 0x08) ? 0x80 : 0));
  } else {
    attribute = static_cast<uint8_t>((attribute & 0xF0) | colour);
  }
  return consumed;
}

ZC_HOT_INLINE std::size_t AnsiInterpreter::WholeSequence(const uint8_t* bytes, std::size_t count) {
  // The same bookkeeping as CsiByte, in registers. Parameters wrap as the
  // 16-bit ones do: only the low 16 bits of the sum are kept.
  uint32_t open = 0;  // paramCount
  uint32_t given = 0;
  uint32_t value = 0;
  std::size_t k = 0;
  uint8_t kind = 0;
  for (;; ++k) {
    if (k == count) return 0;  // cut by the buffer's end
    kind = kSequenceByte[bytes[k]];
    if (kind < kSeparator) {
      open |= open == 0;
      value = value * 10 + kind;
      given |= 1u << open;
    } else if (kind == kSeparator) {
      open |= open == 0;
      params[open] = static_cast<CsiParam>(value);
      if (open < kMaxCsiParams) ++open;
      value = 0;
      given &= ~(1u << open);
    } else {
      break;
    }
  }
  // Private markers, intermediates and stray bytes take the slow path.
  if (kind != kFinal) return 0;
  params[open == 0 ? 1 : open] = static_cast<CsiParam>(value);
  paramCount = static_cast<uint8_t>(open);
  givenParams = given;
  privateMarker = 0;
  hasIntermediate = false;
  // Colours are most of what art sends.
  if (bytes[k] == 'm')
    SgrSteps();
  else
    FinalByte(bytes[k]);
  return k + 1;
}

bool AnsiInterpreter::Feed(const uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
  while (i < count) {
    const uint8_t byte = bytes[i];
    switch (state) {
      case AnsiState::Normal:
        if (kPlainText[byte]) {
          i += PutText(bytes + i, count - i);
          continue;
        }
        if (byte == kCtrlZ) {
          FlushText();
          return false;
        }
        if (byte == kEscape) {
          // A whole sequence of digits and separators in the buffer is read
          // in one go; anything else goes through the states byte by byte.
          if (count - i > 2 && bytes[i + 1] == '[') {
            const std::size_t taken = WholeSequence(bytes + i + 2, count - i - 2);
            if (taken != 0) {
              i += 2 + taken;
              continue;
            }
          }
          state = AnsiState::Escape;
        } else if (byte == kTab) {
          if (int32_t{pageWidth} - 8 > int32_t{column}) column = (column / 8 + 1) * 8;
        } else {
          PutChar(byte);
        }
        break;
      case AnsiState::Escape:
        if (byte == '[') {
          state = AnsiState::Csi;
          paramCount = 0;
          params[1] = 0;
          givenParams = 0;
          privateMarker = 0;
          hasIntermediate = false;
        } else {
          PutChar(kEscape);
          PutChar(byte);
          state = AnsiState::Normal;
        }
        break;
      case AnsiState::Csi:
        CsiByte(byte);
        break;
    }
    ++i;
  }
  FlushText();
  return true;
}

}  // namespace zirconia
