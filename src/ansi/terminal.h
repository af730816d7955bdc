// The screen of a terminal the ANSI interpreter writes on when a piece is
// played as it arrived over a modem: a fixed number of rows that scrolls up
// past its bottom row (or its scroll region's), where the cells stay in
// host memory for the frame copy into text memory.
#pragma once

#include <cstdint>
#include <vector>

#include "ansi/ansi_state_machine.h"

namespace zirconia {

class Terminal final : public CellSink {
 public:
  // `width` columns (1..80) by `rows` rows (25 or 50), blank (space, 07h).
  Terminal(uint16_t width, uint8_t rows);

  uint16_t width() const { return width_; }
  uint8_t rows() const { return rows_; }
  // The cells of row `row` (1-based): character and attribute bytes in turn.
  const uint8_t* Row(int32_t row) const { return &cells_[CellIndex(1, row)]; }
  uint8_t Char(uint16_t column, int32_t row) const { return cells_[CellIndex(column, row)]; }
  uint8_t Attr(uint16_t column, int32_t row) const { return cells_[CellIndex(column, row) + 1]; }

  // What the text set: ESC[?25l hides the cursor, ESC[?25h shows it; the
  // rows the scroll region spans (ESC[t;br).
  bool cursorVisible = true;
  int32_t scrollTop = 1;
  int32_t scrollBottom = 0;  // set to the last row

  // Rows top..bottom move up `count` rows; the rows left at the bottom are
  // blank in `attribute`. Down moves them the other way.
  void ScrollUp(int32_t top, int32_t bottom, int32_t count, uint8_t attribute);
  void ScrollDown(int32_t top, int32_t bottom, int32_t count, uint8_t attribute);
  // `count` blanks in at `column` of `row`, the cells after it moved right
  // (the last ones drop off); Delete moves them left, blanks coming in at
  // the row's end.
  void InsertCells(uint16_t column, int32_t row, int32_t count, uint8_t attribute);
  void DeleteCells(uint16_t column, int32_t row, int32_t count, uint8_t attribute);

  void PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) override;
  void FillRow(int32_t row, uint8_t character, uint8_t attribute) override;
  void PutCellPairs(uint16_t column, int32_t row, const uint8_t* cells, uint16_t count) override;
  void FillCells(uint16_t column, int32_t row, uint16_t count, uint8_t character,
                 uint8_t attribute) override;

 private:
  std::size_t CellIndex(uint16_t column, int32_t row) const {
    return (std::size_t{rowAt_[static_cast<std::size_t>(row - 1)]} * width_ + (column - 1u)) * 2;
  }
  // Cells column.. of the row that lie on the screen, at most `count`.
  uint16_t CellsOnRow(uint16_t column, int32_t row, int32_t count) const;
  void BlankRows(int32_t first, int32_t last, uint8_t attribute);

  uint16_t width_;
  uint8_t rows_;
  std::vector<uint8_t> cells_;
  // Where each screen row's cells lie in cells_: a scroll moves these, not
  // the cells.
  std::vector<uint8_t> rowAt_;
};

}  // namespace zirconia
