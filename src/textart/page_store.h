// The viewer's side of the decoders: a file read through DOS, and the page
// kept in one XMS block in the layout of colour text memory.
#pragma once

#include <cstdint>
#include <string_view>

#include "ansi/ansi_state_machine.h"
#include "platform/pc.h"
#include "textart/text_art.h"
#include "xms/xms.h"

namespace zirconia {

// Cells per stored row: even (the CRT row offset counts pairs of cells), at
// least a screen's 80 and at most 320, which keeps a 50-row screen and one
// row more inside the 32 KB of text memory.
constexpr uint16_t kMinPageWidth = 80;
constexpr uint16_t kMaxPageWidth = 320;
uint16_t StoredWidth(uint16_t artWidth);

// The page in XMS: rows of PageWidth cells; columns beyond the art's width
// and rows beyond its height are blank. At least 51 rows are kept so that
// a whole screen and the row below it can always be read.
class XmsPage final : public PageSink, public CellSink {
 public:
  XmsPage();
  XmsPage(const XmsPage&) = delete;
  XmsPage& operator=(const XmsPage&) = delete;

  // Takes the block; false when the page is larger than free memory holds.
  bool Allocate(uint16_t artWidth, int32_t rows);
  // Blanks rows from `row` (0-based) to the end of the block.
  void BlankFrom(int32_t row);

  bool BeginPage(const PageInfo& info) override;
  void PutRow(int32_t row, const uint8_t* cells) override;
  void PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) override;
  void FillRow(int32_t row, uint8_t character, uint8_t attribute) override;

  XmsHandle handle() const { return block_.handle(); }
  uint16_t pageWidth = kMinPageWidth;
  int32_t storedRows = 0;
  PageInfo info;  // header facts, font and palette of the decoded file

 private:
  uint32_t RowOffset(int32_t row) const { return static_cast<uint32_t>(row) * pageWidth * 2u; }

  platform::HeapBlock row_;  // a row in conventional memory, the driver's move source
  platform::HeapBlock cell_;
  XmsBlock block_;
};

}  // namespace zirconia
