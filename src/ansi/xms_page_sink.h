// The cell sink of the program's path: the page lives in an XMS block, and
// the rows being written are kept in conventional memory.
//
// Cells land in a small direct-mapped cache of rows (row r in slot r mod
// slots). A slot holds either its whole row or one run of cells written
// since the slot was taken, and goes back to the block with one driver move
// (the row, or the run) when another row takes the slot or the text ends.
// A row is read from the block only when text lands on it apart from the
// run already held; so art written line by line costs one move per row instead
// of one per cell, and a cursor hopping between rows that share a slot one
// move per hop.
//
// A page fill (the first clear, ESC[2J) is lazy: it only records the blank
// cell and forgets which rows were reached. A row first written after the
// fill starts as blank cells in the cache; rows that no text reached after
// the last fill are written blank once, in large moves, by Finish. A clear
// therefore costs the rows written since the previous one, not the page.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "ansi/ansi_state_machine.h"
#include "platform/pc.h"
#include "xms/xms.h"

namespace zirconia {

// The widest page of text a viewer shows, ANSI or binary: a row beyond it
// would not fit the scroll viewer's 16-bit sideways position.
constexpr uint16_t kMaxPageWidth = 2048;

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
    uint8_t* cell = Cells(row, column, 1);
    cell[0] = character;
    cell[1] = attribute;
  }
  void PutCells(uint16_t column, int32_t row, const uint8_t* characters, uint16_t count,
                uint8_t attribute) override {
    uint8_t* cells = Cells(row, column, count);
    for (uint32_t k = 0; k < count; ++k) {
      cells[k * 2] = characters[k];
      cells[k * 2 + 1] = attribute;
    }
  }
  void PutCellPairs(uint16_t column, int32_t row, const uint8_t* cells, uint16_t count) override {
    std::memcpy(Cells(row, column, count), cells, std::size_t{count} * 2);
  }
  void FillRow(int32_t row, uint8_t character, uint8_t attribute) override;
  void FillCells(uint16_t column, int32_t row, uint16_t count, uint8_t character,
                 uint8_t attribute) override;
  void FillPage(int32_t rows, uint8_t character, uint8_t attribute) override;
  // Writes every cached row back and blanks the rows no text reached. The
  // sink can go on being used after it.
  void Finish() override;

 private:
  // Where cells column .. column + count - 1 of `row` are to be written in
  // the cache; the slot takes the row, or widens its run, to cover them.
  uint8_t* Cells(int32_t row, uint16_t column, uint32_t count) {
    const uint32_t slot = static_cast<uint32_t>(row) & slotMask_;
    const uint32_t first = uint32_t{column} - 1;
    const uint32_t end = first + count;
    Slot& held = slots_[slot];
    if (held.row == row && first <= held.end && end >= held.first) {
      held.first = std::min(held.first, first);
      held.end = std::max(held.end, end);
    } else {
      Take(slot, row, first, end);
    }
    return cache_ + slot * rowBytes_ + first * 2;
  }
  // A slot's row and the cells [first, end) it holds; [0, width) is the row.
  struct Slot {
    int32_t row = 0;  // 0: none
    uint32_t first = 0;
    uint32_t end = 0;
  };
  void Take(uint32_t slot, int32_t row, uint32_t first, uint32_t end);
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
  uint32_t width_;  // cells in a row
  int32_t bufferRows_;
  uint32_t slotCount_;
  uint32_t slotMask_;
  uint8_t* cache_;  // slotCount_ rows, in a heap block (moves need a far address)
  std::array<Slot, kMaxSlots> slots_{};
  uint64_t slotsHeld_ = 0;  // a bit per slot that holds a row, so a fill drops only those
  uint8_t* reached_;        // a bit per row: written since the last page fill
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
