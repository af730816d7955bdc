// The terminal screen and the interpreter's steps that only a terminal
// takes; see terminal.h.
#include "ansi/terminal.h"

#include <algorithm>
#include <cstring>

namespace zirconia {
namespace {

// Keeps a text screen as character and attribute pairs in one flat buffer, reached through a table
// that says where each screen row's cells lie. Scrolling rotates that table and blanks the rows
// that come free, so the other rows' cells stay where they are. Writes are clipped to the screen
// before an index is formed. The interpreter's steps flush its queued text before they move rows
// or edit cells, and afterwards raise the written-row mark to the full height.
constexpr uint8_t kSpace = 0x20;

}  // namespace

Terminal::Terminal(uint16_t width, uint8_t rows)
    : scrollBottom(rows),
      width_(width),
      rows_(rows),
      cells_(std::size_t{width} * rows * 2, kSpace),
      rowAt_(rows) {
  for (std::size_t k = 1; k < cells_.size(); k += 2) cells_[k] = kBlankAttribute;
  for (uint8_t r = 0; r < rows; ++r) rowAt_[r] = r;
}

// Also the bounds check for the class: CellIndex does none, so callers ask here first and take 0
// as nothing to do. With 80 columns, 5 cells from column 78 give min(5, 80 - 78 + 1) = 3.
uint16_t Terminal::CellsOnRow(uint16_t column, int32_t row, int32_t count) const {
  if (row < 1 || row > rows_ || column < 1 || column > width_ || count <= 0) return 0;
  return static_cast<uint16_t>(std::min<int32_t>(count, width_ - column + 1));
}

void Terminal::BlankRows(int32_t first, int32_t last, uint8_t attribute) {
  for (int32_t r = first; r <= last; ++r) FillCells(1, r, width_, kSpace, attribute);
}

void Terminal::PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) {
  if (CellsOnRow(column, row, 1) == 0) return;
  cells_[CellIndex(column, row)] = character;
  cells_[CellIndex(column, row) + 1] = attribute;
}

void Terminal::FillRow(int32_t row, uint8_t character, uint8_t attribute) {
  FillCells(1, row, width_, character, attribute);
}

void Terminal::PutCellPairs(uint16_t column, int32_t row, const uint8_t* cells, uint16_t count) {
  const uint16_t shown = CellsOnRow(column, row, count);
  if (shown != 0) std::memcpy(&cells_[CellIndex(column, row)], cells, std::size_t{shown} * 2);
}

void Terminal::FillCells(uint16_t column, int32_t row, uint16_t count, uint8_t character,
                         uint8_t attribute) {
  const uint16_t shown = CellsOnRow(column, row, count);
  // The index is formed only when something is shown, since an off-screen row would read past the
  // row table; the loop then runs zero times and the null pointer stays unused.
  uint8_t* at = shown != 0 ? &cells_[CellIndex(column, row)] : nullptr;
  for (uint16_t k = 0; k < shown; ++k) {
    at[k * 2] = character;
    at[k * 2 + 1] = attribute;
  }
}

void Terminal::ScrollUp(int32_t top, int32_t bottom, int32_t count, uint8_t attribute) {
  top = std::max(1, top);
  bottom = std::min<int32_t>(rows_, bottom);
  if (top > bottom || count <= 0) return;
  // A count larger than the region becomes its full height; the rotation then changes nothing and
  // every row of the region is blanked.
  const int32_t shifted = std::min(count, bottom - top + 1);
  const auto first = rowAt_.begin() + (top - 1);
  // Scrolling rows 2 to 5 by one hands row 2's storage to row 5. Rotating keeps each storage row
  // in the table exactly once, so no two screen rows share cells. The blanking has to follow,
  // because it finds its rows through the new order.
  std::rotate(first, first + shifted, rowAt_.begin() + bottom);
  BlankRows(bottom - shifted + 1, bottom, attribute);
}

void Terminal::ScrollDown(int32_t top, int32_t bottom, int32_t count, uint8_t attribute) {
  top = std::max(1, top);
  bottom = std::min<int32_t>(rows_, bottom);
  if (top > bottom || count <= 0) return;
  const int32_t shifted = std::min(count, bottom - top + 1);
  const auto last = rowAt_.begin() + bottom;
  // The mirror of ScrollUp: the storage of the bottom rows comes round to the top, where its old
  // text is then blanked.
  std::rotate(rowAt_.begin() + (top - 1), last - shifted, last);
  BlankRows(top, top + shifted - 1, attribute);
}

void Terminal::InsertCells(uint16_t column, int32_t row, int32_t count, uint8_t attribute) {
  const uint16_t rest = CellsOnRow(column, row, width_);
  if (rest == 0 || count <= 0) return;
  const uint16_t inserted = static_cast<uint16_t>(std::min<int32_t>(count, rest));
  uint8_t* at = &cells_[CellIndex(column, row)];
  // Source and target overlap, hence memmove. At column 78 of 80 with 2 inserted, rest is 3: one
  // cell moves from column 78 to 80, and 78 and 79 become blank.
  std::memmove(at + std::size_t{inserted} * 2, at, std::size_t(rest - inserted) * 2);
  FillCells(column, row, inserted, kSpace, attribute);
}

void Terminal::DeleteCells(uint16_t column, int32_t row, int32_t count, uint8_t attribute) {
  const uint16_t rest = CellsOnRow(column, row, width_);
  if (rest == 0 || count <= 0) return;
  const uint16_t deleted = static_cast<uint16_t>(std::min<int32_t>(count, rest));
  uint8_t* at = &cells_[CellIndex(column, row)];
  std::memmove(at, at + std::size_t{deleted} * 2, std::size_t(rest - deleted) * 2);
  // The blanks fill the gap at the row's end: 5 cells deleted on an 80-column row leave columns 76
  // to 80 blank.
  FillCells(static_cast<uint16_t>(width_ - deleted + 1), row, deleted, kSpace, attribute);
}

// Delegates with the terminal as the sink and its size as the page size. A delegating constructor
// can't initialize members as well, so the pointer is set in the body.
AnsiInterpreter::AnsiInterpreter(Terminal& terminal)
    : AnsiInterpreter(terminal, terminal.width(), terminal.rows()) {
  terminal_ = &terminal;
}

void AnsiInterpreter::TerminalLineFeed() {
  Terminal& screen = *terminal_;
  // Only the region's last row scrolls. A cursor below the region moves down as usual and stops at
  // the last row without scrolling anything.
  if (row == screen.scrollBottom) {
    // The queued cells go in before the rows move under them.
    FlushText();
    screen.ScrollUp(screen.scrollTop, screen.scrollBottom, 1, CellAttribute());
    writtenRows_ = bufferRows;  // every row may hold cells now
  } else if (row < bufferRows) {
    ++row;
  }
}

void AnsiInterpreter::TerminalPrivateMode(uint8_t byte) {
  if (privateMarker == '?' && (byte == 'h' || byte == 'l') && Param(1, 0) == 25)
    terminal_->cursorVisible = byte == 'h';
}

void AnsiInterpreter::TerminalFinalByte(uint8_t byte) {
  Terminal& screen = *terminal_;
  // Text still queued belongs at the old cursor position, so it is written before the cursor or
  // the cells move.
  FlushText();
  // A count left out, or given as 0, is 1.
  const int32_t count = std::max(1, Param(1, 1));
  const uint8_t blank = CellAttribute();
  const bool inRegion = row >= screen.scrollTop && row <= screen.scrollBottom;
  auto toColumn = [&](int32_t c) {
    column = static_cast<uint16_t>(std::clamp(c, 1, int32_t{pageWidth}));
  };
  auto toRow = [&](int32_t r) { row = std::clamp(r, 1, bufferRows); };
  switch (byte) {
    case 'r': {
      // The scroll region; one that is not at least two rows is refused.
      const int32_t top = std::max(1, Param(1, 1));
      const int32_t bottom = std::min(Param(2, bufferRows), bufferRows);
      // A refused region leaves both the old region and the cursor as they were; an accepted one
      // sends the cursor to the top left.
      if (top >= bottom) return;
      screen.scrollTop = top;
      screen.scrollBottom = bottom;
      column = 1;
      row = 1;
      return;
    }
    case 'L':  // insert lines at the cursor, inside the region
      // Outside the region no rows move, but the cursor still returns to column 1.
      if (inRegion) screen.ScrollDown(row, screen.scrollBottom, count, blank);
      column = 1;
      break;
    case 'M':  // delete lines at the cursor
      if (inRegion) screen.ScrollUp(row, screen.scrollBottom, count, blank);
      column = 1;
      break;
    case '@':
      screen.InsertCells(column, row, count, blank);
      break;
    case 'P':
      screen.DeleteCells(column, row, count, blank);
      break;
    case 'X':
      // The count is limited before the cast: 65537 would otherwise wrap to 1 in 16 bits.
      screen.FillCells(column, row, static_cast<uint16_t>(std::min(count, int32_t{pageWidth})),
                       kSpace, blank);
      break;
    case 'S':
      screen.ScrollUp(screen.scrollTop, screen.scrollBottom, count, blank);
      break;
    case 'T':
      screen.ScrollDown(screen.scrollTop, screen.scrollBottom, count, blank);
      break;
    case 'G':
    case '`':
      toColumn(count);
      return;
    case 'd':
      toRow(count);
      return;
    case 'E':
      toRow(row + count);
      column = 1;
      return;
    case 'F':
      toRow(row - count);
      column = 1;
      return;
    default:
      // Unknown bytes and the cursor moves change no cells, so they return before the written-row
      // mark is raised.
      return;
  }
  writtenRows_ = bufferRows;  // rows below those written may hold cells now
}

}  // namespace zirconia
