// The cell sink of the program's path: the page lives in an XMS block, and
// the rows being written are kept in conventional memory.
//
// Cells land in a small direct-mapped cache of whole rows (row r in slot
// r mod slots). A row goes back to the block with one driver move when
// another row takes its slot or when the text ends, and comes in with one
// move only when it already holds text; so art written line by line costs
// one move per row instead of one per cell.
//
// A page fill (the first clear, ESC[2J) is lazy: it only records the blank
// cell and forgets which rows were reached. A row first written after the
// fill starts as blank cells in the cache; rows that no text reached after
// the last fill are written blank once, in large moves, by Finish. A clear
// therefore costs the rows written since the previous one, not the page.
#pragma once

#include <array>
#include <cstdint>

#include "ansi/ansi_state_machine.h"
#include "platform/pc.h"
#include "xms/xms.h"

namespace zirconia {

class XmsPageSink final : public CellSink {
 public:
  static constexpr uint32_t kMaxSlots = 64;
  static constexpr uint32_t kCacheBytes = 16384;  // at most, whatever the page width
  static constexpr uint32_t kReachedListSize = 1024;

  // The block must hold bufferRows rows of pageWidth cells. FillPage is
  // only ever called for the whole page (rows = bufferRows).
  XmsPageSink(XmsHandle handle, uint16_t pageWidth, int32_t bufferRows);
  ~XmsPageSink() override;
  XmsPageSink(const XmsPageSink&) = delete;
  XmsPageSink& operator=(const XmsPageSink&) = delete;

  void PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) override {
    uint8_t* cell = Row(row) + (uint32_t{column} - 1) * 2;
    cell[0] = character;
    cell[1] = attribute;
  }
  void PutCells(uint16_t column, int32_t row, const uint8_t* characters, uint16_t count,
                uint8_t attribute) override {
    uint8_t* cells = Row(row) + (uint32_t{column} - 1) * 2;
    for (uint32_t k = 0; k < count; ++k) {
      cells[k * 2] = characters[k];
      cells[k * 2 + 1] = attribute;
    }
  }
  void FillRow(int32_t row, uint8_t character, uint8_t attribute) override;
  void FillCells(uint16_t column, int32_t row, uint16_t count, uint8_t character,
                 uint8_t attribute) override;
  void FillPage(int32_t rows, uint8_t character, uint8_t attribute) override;
  // Writes every cached row back and blanks the rows no text reached. The
  // sink can go on being used after it.
  void Finish() override;

 private:
  // The cached cells of `row`, brought in on first use; the slot is written
  // back later whatever is done to it.
  uint8_t* Row(int32_t row) {
    const uint32_t slot = static_cast<uint32_t>(row) & slotMask_;
    if (slotRow_[slot] != row) Load(slot, row);
    return cache_ + slot * rowBytes_;
  }
  void Load(uint32_t slot, int32_t row);
  void WriteBack(uint32_t slot);
  bool Reached(int32_t row) const {
    const uint32_t bit = static_cast<uint32_t>(row - 1);
    return (reached_[bit >> 3] >> (bit & 7)) & 1;
  }
  void MarkReached(int32_t row);
  void ForgetReached();
  void FillCache(uint8_t* at, uint32_t bytes) const;
  uint32_t RowOffset(int32_t row) const { return static_cast<uint32_t>(row - 1) * rowBytes_; }

  XmsHandle handle_;
  uint32_t rowBytes_;
  int32_t bufferRows_;
  uint32_t slotCount_;
  uint32_t slotMask_;
  uint8_t* cache_;  // slotCount_ rows, in a heap block (moves need a far address)
  std::array<int32_t, kMaxSlots> slotRow_{};  // the row each slot holds, 0 for none
  uint8_t* reached_;                          // a bit per row: written since the last page fill
  uint32_t reachedBytes_;
  // The rows whose bit is set, while they fit, so that a fill forgets them
  // without sweeping the whole bit map; past that it sweeps it, which the
  // writes that filled the list have paid for.
  std::array<int32_t, kReachedListSize> reachedList_{};
  uint32_t reachedCount_ = 0;
  // The cell every row holds after the last page fill; until the first fill
  // a row's cells are whatever the block held.
  bool blankKnown_ = false;
  uint8_t blank_[2] = {0, 0};
};

}  // namespace zirconia
