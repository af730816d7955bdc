// Test support: an in-memory CellSink holding a page of 80-cell rows, for
// running the interpreter's state machine without a file or XMS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ansi/ansi_state_machine.h"

namespace zctest {

constexpr uint8_t kUntouched = 0xEE;  // what the page holds before the clear

// A page of bufferRows + 1 rows (the extra one is never to be written),
// pre-filled with kUntouched; any write outside rows 1..bufferRows or
// columns 1..width is counted.
class PageSink : public zirconia::CellSink {
 public:
  PageSink(uint16_t width, int32_t rows)
      : width_(width), rows_(rows), cells_((rows + 1) * width * 2, kUntouched) {}

  void PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) override {
    if (column < 1 || column > width_ || row < 1 || row > rows_) {
      ++strayWrites;
      return;
    }
    ++cellWrites;
    At(column, row)[0] = character;
    At(column, row)[1] = attribute;
  }
  void FillRow(int32_t row, uint8_t character, uint8_t attribute) override {
    if (row < 1 || row > rows_) {
      ++strayWrites;
      return;
    }
    ++rowFills;
    for (uint16_t c = 1; c <= width_; ++c) {
      At(c, row)[0] = character;
      At(c, row)[1] = attribute;
    }
  }

  uint8_t Char(uint16_t column, int32_t row) const { return At(column, row)[0]; }
  uint8_t Attr(uint16_t column, int32_t row) const { return At(column, row)[1]; }
  // The characters of one row as a string, for readable expectations.
  std::string Text(int32_t row, uint16_t fromColumn = 1, uint16_t count = 0) const {
    std::string text;
    if (count == 0) count = width_ - fromColumn + 1;
    for (uint16_t c = fromColumn; c < fromColumn + count; ++c)
      text.push_back(static_cast<char>(Char(c, row)));
    return text;
  }
  const std::vector<uint8_t>& cells() const { return cells_; }

  int strayWrites = 0;
  int cellWrites = 0;
  int rowFills = 0;

 private:
  uint8_t* At(uint16_t column, int32_t row) {
    return &cells_[((row - 1) * width_ + (column - 1)) * 2];
  }
  const uint8_t* At(uint16_t column, int32_t row) const {
    return &cells_[((row - 1) * width_ + (column - 1)) * 2];
  }

  uint16_t width_;
  int32_t rows_;
  std::vector<uint8_t> cells_;
};

// The page and row count one interpretation of `bytes` gives, stopping at
// a Ctrl-Z as the program does; cells holds rows + 1 rows.
struct ExpectedPage {
  std::vector<uint8_t> cells;
  int32_t highWater = 0;
};

inline ExpectedPage RenderPage(const std::string& bytes, int32_t rows, uint16_t width = 80) {
  PageSink sink(width, rows);
  zirconia::AnsiInterpreter ansi(sink, width, rows);
  ansi.ClearPage();
  ansi.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return ExpectedPage{sink.cells(), ansi.highWater};
}

}  // namespace zctest
