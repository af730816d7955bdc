// The XMS page sink: a row cache in conventional memory and lazy page fills.
#include "ansi/xms_page_sink.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zirconia {
namespace {

// `cells` copies of the cell (character, attribute) from `at` on, eight
// bytes a store where it can.
void FillCellsAt(uint8_t* at, uint32_t cells, uint8_t character, uint8_t attribute) {
  const uint8_t pair[2] = {character, attribute};
  uint16_t cell = 0;
  std::memcpy(&cell, pair, 2);
  const uint64_t four = cell * uint64_t{0x0001000100010001};
  uint32_t k = 0;
  for (; k + 4 <= cells; k += 4) std::memcpy(at + k * 2, &four, 8);
  for (; k < cells; ++k) std::memcpy(at + k * 2, pair, 2);
}

}  // namespace

XmsPageSink::XmsPageSink(XmsHandle handle, uint16_t pageWidth, int32_t bufferRows)
    : handle_(handle),
      rowBytes_(std::max<uint32_t>(uint32_t{pageWidth} * 2, 2)),
      width_(rowBytes_ / 2),
      bufferRows_(std::max(bufferRows, 0)),
      slotCount_(1),
      reachedBytes_((static_cast<uint32_t>(bufferRows_) + 7) / 8) {
  while (slotCount_ * 2 <= kMaxSlots && slotCount_ * 2 * rowBytes_ <= kCacheBytes) slotCount_ *= 2;
  slotMask_ = slotCount_ - 1;
  cache_ = static_cast<uint8_t*>(platform::HeapTake(slotCount_ * rowBytes_));
  reached_ = static_cast<uint8_t*>(platform::HeapTake(std::max<uint32_t>(reachedBytes_, 1)));
  std::memset(reached_, 0, reachedBytes_);
}

XmsPageSink::~XmsPageSink() {
  platform::HeapGive(reached_, std::max<uint32_t>(reachedBytes_, 1));
  platform::HeapGive(cache_, slotCount_ * rowBytes_);
}

void XmsPageSink::FillCache(uint8_t* at, uint32_t bytes, uint16_t blank) {
  FillCellsAt(at, bytes / 2, static_cast<uint8_t>(blank), static_cast<uint8_t>(blank >> 8));
}

void XmsPageSink::ForgetRows(int32_t first, int32_t last) {
  auto bit = [](int32_t row) { return static_cast<uint32_t>(row - 1); };
  uint32_t at = bit(first);
  const uint32_t end = bit(last) + 1;
  for (; at < end && (at & 7) != 0; ++at)
    reached_[at >> 3] &= static_cast<uint8_t>(~(1u << (at & 7)));
  if (end - at >= 8) {
    std::memset(reached_ + (at >> 3), 0, (end - at) >> 3);
    at += (end - at) & ~7u;
  }
  for (; at < end; ++at) reached_[at >> 3] &= static_cast<uint8_t>(~(1u << (at & 7)));
}

void XmsPageSink::MarkReached(int32_t row) {
  const uint32_t bit = static_cast<uint32_t>(row - 1);
  reached_[bit >> 3] = static_cast<uint8_t>(reached_[bit >> 3] | (1u << (bit & 7)));
  if (reachedCount_ < kReachedListSize) reachedList_[reachedCount_] = row;
  ++reachedCount_;
}

void XmsPageSink::ForgetReached() {
  if (reachedCount_ <= kReachedListSize) {
    for (uint32_t i = 0; i < reachedCount_; ++i) {
      const uint32_t bit = static_cast<uint32_t>(reachedList_[i] - 1);
      reached_[bit >> 3] = 0;
    }
  } else {
    std::memset(reached_, 0, reachedBytes_);
  }
  reachedCount_ = 0;
}

void XmsPageSink::Take(uint32_t slot, int32_t row, uint32_t first, uint32_t end) {
  Slot& held = slots_[slot];
  uint8_t* cells = cache_ + slot * rowBytes_;
  if (held.row == row) {
    // Text beside the run held: the rest of the row comes from the block,
    // after the run has gone there.
    WriteBack(slot);
    XmsRead(handle_, RowOffset(row), platform::AddressOf(cells), rowBytes_);
    held = Slot{row, 0, width_};
    slotsHeld_ |= uint64_t{1} << slot;
    return;
  }
  WriteBack(slot);
  slotsHeld_ |= uint64_t{1} << slot;
  if (blankKnown_ && !Reached(row)) {
    // Not written since the last fill: blank, whatever the block holds.
    FillCache(cells, rowBytes_, BlankOf(row));
    MarkReached(row);
    held = Slot{row, 0, width_};
  } else {
    held = Slot{row, first, end};
  }
}

void XmsPageSink::WriteBack(uint32_t slot) {
  Slot& held = slots_[slot];
  if (held.row == 0) return;
  const uint32_t from = held.first * 2;
  XmsWrite(handle_, platform::AddressOf(cache_ + slot * rowBytes_ + from),
           RowOffset(held.row) + from, (held.end - held.first) * 2);
  held = Slot{};
  slotsHeld_ &= ~(uint64_t{1} << slot);
}

void XmsPageSink::FillRow(int32_t row, uint8_t character, uint8_t attribute) {
  FillCellsAt(Cells(row, 1, width_), width_, character, attribute);
}

void XmsPageSink::FillCells(uint16_t column, int32_t row, uint16_t count, uint8_t character,
                            uint8_t attribute) {
  FillCellsAt(Cells(row, column, count), count, character, attribute);
}

void XmsPageSink::FillRows(int32_t first, int32_t last, uint8_t character, uint8_t attribute) {
  first = std::max(first, 1);
  last = std::min(last, bufferRows_);
  if (first > last) return;
  if (first == 1 && last == bufferRows_) {
    FillPage(bufferRows_, character, attribute);
    return;
  }
  if (!blankKnown_) {
    CellSink::FillRows(first, last, character, attribute);
    return;
  }
  // The rows take the blank; the rows after them keep theirs.
  const auto blank = static_cast<uint16_t>(character | attribute << 8);
  if (last < bufferRows_) {
    const uint16_t after = BlankOf(last + 1);
    blanks_.erase(blanks_.lower_bound(first), blanks_.upper_bound(last + 1));
    blanks_[last + 1] = after;
  } else {
    blanks_.erase(blanks_.lower_bound(first), blanks_.end());
  }
  blanks_[first] = blank;
  // Neighbours with the same blank are one run, so the runs stay as few
  // as the blanks that differ.
  const auto run = blanks_.find(first);
  if (const auto next = std::next(run); next != blanks_.end() && next->second == blank)
    blanks_.erase(next);
  if (run != blanks_.begin() && std::prev(run)->second == blank) blanks_.erase(run);
  // The rows written since the fill are forgotten: their slots are
  // dropped, and they are blank again as the rows nothing reached are.
  for (uint64_t held = slotsHeld_; held != 0; held &= held - 1) {
    const auto slot = static_cast<uint32_t>(std::countr_zero(held));
    if (slots_[slot].row >= first && slots_[slot].row <= last) {
      slots_[slot] = Slot{};
      slotsHeld_ &= ~(uint64_t{1} << slot);
    }
  }
  auto forget = [this](int32_t row) {
    const uint32_t bit = static_cast<uint32_t>(row - 1);
    reached_[bit >> 3] = static_cast<uint8_t>(reached_[bit >> 3] & ~(1u << (bit & 7)));
  };
  if (reachedCount_ <= kReachedListSize) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < reachedCount_; ++i) {
      const int32_t row = reachedList_[i];
      if (row >= first && row <= last)
        forget(row);
      else
        reachedList_[kept++] = row;
    }
    reachedCount_ = kept;
  } else {
    ForgetRows(first, last);  // the list ran over: the bit map is the only record
  }
}

void XmsPageSink::FillPage(int32_t /*rows: always the whole page*/, uint8_t character,
                           uint8_t attribute) {
  // Nothing cached or written so far survives the fill: drop it all.
  for (; slotsHeld_ != 0; slotsHeld_ &= slotsHeld_ - 1)
    slots_[static_cast<uint32_t>(std::countr_zero(slotsHeld_))] = Slot{};
  ForgetReached();
  blanks_.clear();
  blanks_[1] = static_cast<uint16_t>(character | attribute << 8);
  blankKnown_ = true;
}

void XmsPageSink::Finish() {
  for (uint32_t slot = 0; slot < slotCount_; ++slot) WriteBack(slot);
  if (!blankKnown_) return;

  // Runs of rows that no text reached, blank, a cache full at a time, each
  // inside one run of rows of the same blank.
  auto blanks = blanks_.begin();
  uint16_t cached = blanks->second;
  FillCache(cache_, slotCount_ * rowBytes_, cached);
  int32_t row = 1;
  while (row <= bufferRows_) {
    if (Reached(row)) {
      ++row;
      continue;
    }
    while (std::next(blanks) != blanks_.end() && std::next(blanks)->first <= row) ++blanks;
    if (blanks->second != cached) {
      cached = blanks->second;
      FillCache(cache_, slotCount_ * rowBytes_, cached);
    }
    const int32_t runEnd =
        std::next(blanks) == blanks_.end() ? bufferRows_ + 1 : std::next(blanks)->first;
    int32_t end = row;
    while (end < runEnd && end - row < static_cast<int32_t>(slotCount_) && !Reached(end)) ++end;
    XmsWrite(handle_, platform::AddressOf(cache_), RowOffset(row),
             static_cast<uint32_t>(end - row) * rowBytes_);
    row = end;
  }
  // The block now holds the whole page: later writes start from it.
  blankKnown_ = false;
  ForgetReached();
}

}  // namespace zirconia
