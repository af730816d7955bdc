// The ANSI interpreter's state machine: bytes in, cells out to a CellSink.
#include "ansi/ansi_interpreter.h"

#include <algorithm>
#include <array>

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

// Bytes that the Normal state hands to PutChar and that PutChar draws as a
// cell: everything but NUL, BS, TAB, LF, FF, CR, Ctrl-Z and ESC.
constexpr std::array<bool, 256> kPlainText = [] {
  std::array<bool, 256> plain{};
  plain.fill(true);
  for (uint8_t byte : {0, 8, 9, 10, 12, 13, 26, 27}) plain[byte] = false;
  return plain;
}();

}  // namespace

AnsiInterpreter::AnsiInterpreter(CellSink& cellSink, uint16_t width, int32_t rows)
    : sink(cellSink), pageWidth(width), bufferRows(rows) {}

void AnsiInterpreter::ClearPage() {
  sink.FillPage(bufferRows, kSpace, kBlankAttribute);
}

bool AnsiInterpreter::Feed(const uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t byte = bytes[i];
    switch (state) {
      case AnsiState::Normal:
        if (kPlainText[byte]) {
          i += PutText(bytes + i, count - i) - 1;
          break;
        }
        if (byte == kCtrlZ) return false;
        if (byte == kEscape) {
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
  }
  return true;
}

void AnsiInterpreter::OpenParam() {
  if (paramCount < kMaxCsiParams) ++paramCount;
  params[paramCount] = 0;
}

void AnsiInterpreter::CsiByte(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (paramCount == 0) paramCount = 1;
    params[paramCount] = static_cast<CsiParam>(params[paramCount] * 10u + (byte - '0'));
    return;
  }
  switch (byte) {
    case ';':
      OpenParam();
      return;
    case '?':
    case '=':
    case '"':
      if (paramCount == 0) paramCount = 1;
      OpenParam();
      return;
    case 'H':
    case 'f':
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'J':
    case 'K':
    case 'm':
    case 's':
    case 'u':
    case 'h':
      FinalByte(byte);
      state = AnsiState::Normal;
      return;
    default:
      return;  // not a final byte: the sequence goes on
  }
}

void AnsiInterpreter::FinalByte(uint8_t byte) {
  const int32_t p1 = params[1];
  const int32_t p2 = params[2];
  const int32_t width = pageWidth;
  const int32_t col = column;
  switch (byte) {
    case 'H':
    case 'f':
      if (paramCount >= 1) row = std::max(1, std::min(p1, bufferRows));
      if (paramCount >= 2) column = static_cast<uint16_t>(std::max(1, std::min(p2, width)));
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
    default:  // 'h': accepted and ignored
      break;
  }
}

void AnsiInterpreter::ClearToRowEnd() {
  if (column <= pageWidth)
    sink.FillCells(column, row, static_cast<uint16_t>(pageWidth - column + 1), kSpace, attribute);
}

std::size_t AnsiInterpreter::PutText(const uint8_t* bytes, std::size_t count) {
  std::size_t run = 1;
  while (run < count && kPlainText[bytes[run]]) ++run;
  for (std::size_t done = 0; done < run;) {
    const std::size_t room = column <= pageWidth ? pageWidth - column + 1u : 1u;
    const std::size_t piece = std::min(room, run - done);
    sink.PutCells(column, row, bytes + done, static_cast<uint16_t>(piece), attribute);
    done += piece;
    column = static_cast<uint16_t>(column + piece);
    // A wrap stops one row above the line feed's limit.
    if (column > pageWidth) {
      column = 1;
      if (row < bufferRows - 1) ++row;
    }
  }
  // Rows only grow along a run: its last row is the highest.
  highWater = std::max(highWater, row);
  return run;
}

void AnsiInterpreter::PutChar(uint8_t byte) {
  switch (byte) {
    case kBackspace:
      if (column > 1) {
        --column;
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
      sink.PutCell(column, row, byte, attribute);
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
  for (uint32_t i = 1; i <= paramCount; ++i) {
    const CsiParam value = params[i];
    if (value == 0) {
      attribute = kBlankAttribute;
    } else if (value == 1) {
      attribute |= 0x08;
    } else if (value == 5) {
      attribute |= 0x80;
    } else if (value == 7) {
      const uint8_t foreground = attribute & 0x07;
      const uint8_t background = (attribute >> 4) & 0x07;
      attribute = static_cast<uint8_t>((attribute & 0x80) | (foreground << 4) | background);
    } else if (value == 25) {
      attribute &= 0x7F;
    } else if (value >= 30 && value <= 37) {
      attribute = static_cast<uint8_t>((attribute & 0xF8) + kPcColour[value - 30]);
    } else if (value >= 40 && value <= 47) {
      attribute = static_cast<uint8_t>((attribute & 0x8F) + kPcColour[value - 40] * 16);
    }
  }
}

}  // namespace zirconia
