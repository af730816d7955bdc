// The XMS page.
#include "textart/page_store.h"

#include <algorithm>
#include <cstring>

#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr int32_t kScreenRowsKept = 51;  // 50 rows and the one read below them
constexpr int64_t kLargestBlockKb = 0xFFFF;

}  // namespace

uint16_t StoredWidth(uint16_t artWidth) {
  const uint32_t even = (uint32_t{artWidth} + 1) & ~1u;
  return static_cast<uint16_t>(std::clamp<uint32_t>(even, kMinPageWidth, kMaxPageWidth));
}

XmsPage::~XmsPage() {
  cells_.reset();  // its heap blocks go before the page's block
}

bool XmsPage::Allocate(uint16_t artWidth, int32_t rows) {
  pageWidth = StoredWidth(artWidth);
  if (rows < 1) return false;
  storedRows = std::max(rows, kScreenRowsKept - 1) + 1;
  // Whole kilobytes, rounded up: a page that fills free memory exactly fits.
  const int64_t blockKb = (int64_t{storedRows} * pageWidth * 2 + 1023) / 1024;
  if (blockKb > kLargestBlockKb || blockKb > XmsLargestFreeKb()) return false;
  if (!block_.Allocate(static_cast<uint16_t>(blockKb))) return false;
  cells_ = std::make_unique<XmsPageSink>(block_.handle(), pageWidth, storedRows);
  cells_->FillPage(storedRows, kBlankCharacter, kBlankAttribute);
  return true;
}

void XmsPage::Free() {
  cells_.reset();
  block_.Free();
  colours_.Free();
}

bool XmsPage::BeginPage(const PageInfo& pageInfo) {
  info = pageInfo;
  if (!Allocate(info.width, info.height)) return false;
  if (!info.dacColours.empty()) {
    // The rows the decoder writes; without room for them the page keeps
    // its text colours only.
    const int64_t blockKb = (int64_t{info.height} * pageWidth * 2 + 1023) / 1024;
    if (blockKb > kLargestBlockKb || blockKb > XmsLargestFreeKb() ||
        !colours_.Allocate(static_cast<uint16_t>(blockKb)))
      info.dacColours.clear();
  }
  return true;
}

void XmsPage::PutRow(int32_t row, const uint8_t* cells) {
  if (row < 0 || row >= storedRows) return;
  // The rest of the row stays blank from the page's fill.
  const auto shown = static_cast<uint16_t>(std::min<uint32_t>(info.width, pageWidth));
  if (shown > 0) cells_->PutCellPairs(1, row + 1, cells, shown);
}

void XmsPage::PutColourRow(int32_t row, const uint8_t* colours) {
  if (colours_.handle() == 0 || row < 0 || row >= info.height) return;
  const auto bytes = static_cast<uint32_t>(std::min<uint32_t>(info.width, pageWidth) * 2u);
  const platform::HeapBlock buffer(bytes);
  std::memcpy(buffer.bytes(), colours, bytes);
  XmsWrite(colours_.handle(), platform::AddressOf(buffer.bytes()),
           static_cast<uint32_t>(row) * pageWidth * 2u, bytes);
}

void XmsPage::Finish() {
  if (cells_) cells_->Finish();
}

}  // namespace zirconia
