// Test support: an in-memory CellSink holding a page of 80-cell rows, for
// running the interpreter's state machine without a file or XMS.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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

// Everything one interpretation run leaves behind, for comparing runs.
struct InterpretedRun {
  std::vector<uint8_t> cells;
  int32_t highWater = 0;
  uint16_t column = 0;
  int32_t row = 0;
  uint8_t attribute = 0;
  zirconia::AnsiState state = zirconia::AnsiState::Normal;
  zirconia::IceRequest ice = zirconia::IceRequest::None;
  bool ended = false;  // a Ctrl-Z stopped the text
  int strayWrites = 0;
  bool operator==(const InterpretedRun&) const = default;
};

// Interprets `bytes` handed to Feed in reads of `piece` bytes (0: all at
// once), as a file read in blocks of that size is.
inline InterpretedRun RenderInPieces(const std::string& bytes, int32_t rows, uint16_t width,
                                     std::size_t piece) {
  PageSink sink(width, rows);
  zirconia::AnsiInterpreter ansi(sink, width, rows);
  ansi.ClearPage();
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (piece == 0) piece = std::max<std::size_t>(bytes.size(), 1);
  bool ended = false;
  for (std::size_t at = 0; at < bytes.size() && !ended; at += piece)
    ended = !ansi.Feed(data + at, std::min(piece, bytes.size() - at));
  return InterpretedRun{sink.cells(), ansi.highWater, ansi.column, ansi.row,        ansi.attribute,
                        ansi.state,   ansi.ice,       ended,       sink.strayWrites};
}

// The reads of the same text must all give the same run: whole, a byte at a
// time and in two awkward block sizes. Gives how many differed.
inline int CountPieceMismatches(const std::string& bytes, int32_t rows, uint16_t width = 80) {
  const InterpretedRun whole = RenderInPieces(bytes, rows, width, 0);
  int mismatches = 0;
  for (std::size_t piece : {1, 13, 787}) {
    if (RenderInPieces(bytes, rows, width, piece) != whole) {
      ADD_FAILURE() << "reads of " << piece << " bytes differ from the whole text, "
                    << testing::PrintToString(bytes.substr(0, 200));
      ++mismatches;
    }
  }
  return mismatches;
}

inline ExpectedPage RenderPage(const std::string& bytes, int32_t rows, uint16_t width = 80) {
  PageSink sink(width, rows);
  zirconia::AnsiInterpreter ansi(sink, width, rows);
  ansi.ClearPage();
  ansi.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return ExpectedPage{sink.cells(), ansi.highWater};
}

}  // namespace zctest
