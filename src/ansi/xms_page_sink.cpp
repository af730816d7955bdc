// The XMS page sink: a row cache in conventional memory and lazy page fills.
#include "ansi/xms_page_sink.h"

#include <algorithm>
#include <cstring>

namespace zirconia {

XmsPageSink::XmsPageSink(XmsHandle handle, uint16_t pageWidth, int32_t bufferRows)
    : handle_(handle),
      rowBytes_(std::max<uint32_t>(uint32_t{pageWidth} * 2, 2)),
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

void XmsPageSink::FillCache(uint8_t* at, uint32_t bytes) const {
  for (uint32_t i = 0; i < bytes; i += 2) {
    at[i] = blank_[0];
    at[i + 1] = blank_[1];
  }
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

void XmsPageSink::Load(uint32_t slot, int32_t row) {
  WriteBack(slot);
  uint8_t* cells = cache_ + slot * rowBytes_;
  if (!blankKnown_ || Reached(row)) {
    XmsRead(handle_, RowOffset(row), platform::AddressOf(cells), rowBytes_);
  } else {
    FillCache(cells, rowBytes_);
  }
  if (!Reached(row)) MarkReached(row);
  slotRow_[slot] = row;
}

void XmsPageSink::WriteBack(uint32_t slot) {
  const int32_t row = slotRow_[slot];
  if (row == 0) return;
  XmsWrite(handle_, platform::AddressOf(cache_ + slot * rowBytes_), RowOffset(row), rowBytes_);
  slotRow_[slot] = 0;
}

void XmsPageSink::FillRow(int32_t row, uint8_t character, uint8_t attribute) {
  uint8_t* cells = Row(row);
  for (uint32_t i = 0; i < rowBytes_; i += 2) {
    cells[i] = character;
    cells[i + 1] = attribute;
  }
}

void XmsPageSink::FillCells(uint16_t column, int32_t row, uint16_t count, uint8_t character,
                            uint8_t attribute) {
  uint8_t* cells = Row(row) + (uint32_t{column} - 1) * 2;
  for (uint32_t i = 0; i < uint32_t{count} * 2; i += 2) {
    cells[i] = character;
    cells[i + 1] = attribute;
  }
}

void XmsPageSink::FillPage(int32_t /*rows: always the whole page*/, uint8_t character,
                           uint8_t attribute) {
  // Nothing cached or written so far survives the fill: drop it all.
  slotRow_.fill(0);
  ForgetReached();
  blank_[0] = character;
  blank_[1] = attribute;
  blankKnown_ = true;
}

void XmsPageSink::Finish() {
  for (uint32_t slot = 0; slot < slotCount_; ++slot) WriteBack(slot);
  if (!blankKnown_) return;

  // Runs of rows that no text reached, blank, a cache full at a time.
  FillCache(cache_, slotCount_ * rowBytes_);
  int32_t row = 1;
  while (row <= bufferRows_) {
    if (Reached(row)) {
      ++row;
      continue;
    }
    int32_t end = row;
    while (end <= bufferRows_ && end - row < static_cast<int32_t>(slotCount_) && !Reached(end))
      ++end;
    XmsWrite(handle_, platform::AddressOf(cache_), RowOffset(row),
             static_cast<uint32_t>(end - row) * rowBytes_);
    row = end;
  }
  // The block now holds the whole page: later writes start from it.
  blankKnown_ = false;
  ForgetReached();
}

}  // namespace zirconia
