// The page of character cells the text viewers show, kept in one XMS block
// in the layout of colour text memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "ansi/ansi_state_machine.h"
#include "ansi/xms_page_sink.h"
#include "textart/text_art.h"
#include "xms/xms.h"

namespace zirconia {

// Cells per stored row: even (the CRT row offset counts pairs of cells), at
// least a screen's 80 and at most kMaxPageWidth, as ANSI pages.
constexpr uint16_t kMinPageWidth = 80;
uint16_t StoredWidth(uint16_t artWidth);

// The one page store of text art, ANSI and binary alike: rows of pageWidth
// cells in one XMS block. Every cell goes through an XmsPageSink, so rows
// are written in runs and a page fill costs the rows written since the
// previous one. Rows are numbered from 1, as the interpreter writes them;
// a decoder's PutRow row 0 is row 1. At least 51 rows are kept so that a
// whole screen and the row below it can always be read; rows no cell
// reached are blank once Finish has run.
class XmsPage final : public PageSink, public CellSink {
 public:
  XmsPage() = default;
  XmsPage(const XmsPage&) = delete;
  XmsPage& operator=(const XmsPage&) = delete;
  ~XmsPage() override;

  // Takes the block, blank (lazily); false when the page is larger than a
  // block can be or than free memory holds.
  bool Allocate(uint16_t artWidth, int32_t rows);
  // Gives the block back (for a larger page in its place).
  void Free();

  bool BeginPage(const PageInfo& info) override;
  void PutRow(int32_t row, const uint8_t* cells) override;
  void PutColourRow(int32_t row, const uint8_t* colours) override;

  void PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) override {
    cells_->PutCell(column, row, character, attribute);
  }
  void FillRow(int32_t row, uint8_t character, uint8_t attribute) override {
    cells_->FillRow(row, character, attribute);
  }
  void PutCells(uint16_t column, int32_t row, const uint8_t* characters, uint16_t count,
                uint8_t attribute) override {
    cells_->PutCells(column, row, characters, count, attribute);
  }
  void PutCellPairs(uint16_t column, int32_t row, const uint8_t* cells, uint16_t count) override {
    cells_->PutCellPairs(column, row, cells, count);
  }
  void FillCells(uint16_t column, int32_t row, uint16_t count, uint8_t character,
                 uint8_t attribute) override {
    cells_->FillCells(column, row, count, character, attribute);
  }
  void FillPage(int32_t rows, uint8_t character, uint8_t attribute) override {
    cells_->FillPage(rows, character, attribute);
  }
  // Everything held back goes into the block; the page is complete.
  void Finish() override;

  XmsHandle handle() const { return block_.handle(); }
  // The cells' DAC colours (info.dacColours) in a block of their own, laid
  // out as the cells: (foreground, background) a cell. 0 when the page has
  // none, or no memory was left for them.
  XmsHandle colourHandle() const { return colours_.handle(); }
  uint16_t pageWidth = kMinPageWidth;
  int32_t storedRows = 0;
  PageInfo info;  // header facts, font and palette of the decoded file

 private:
  XmsBlock block_;
  std::unique_ptr<XmsPageSink> cells_;
  XmsBlock colours_;
};

}  // namespace zirconia
