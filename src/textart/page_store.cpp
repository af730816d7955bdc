// The XMS page.
#include "textart/page_store.h"

#include <algorithm>
#include <cstring>

#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr int32_t kScreenRowsKept = 51;  // 50 rows and the one read below them
constexpr int64_t kLargestBlockKb = 0xFFFF;
constexpr std::size_t kRowBufferBytes = std::size_t{kMaxPageWidth} * 2;

}  // namespace

uint16_t StoredWidth(uint16_t artWidth) {
  const uint32_t even = (uint32_t{artWidth} + 1) & ~1u;
  return static_cast<uint16_t>(std::clamp<uint32_t>(even, kMinPageWidth, kMaxPageWidth));
}

XmsPage::XmsPage() : row_(kRowBufferBytes), cell_(2) {}

bool XmsPage::Allocate(uint16_t artWidth, int32_t rows) {
  pageWidth = StoredWidth(artWidth);
  if (rows < 1) return false;
  storedRows = std::max(rows, kScreenRowsKept - 1) + 1;
  const int64_t blockKb = int64_t{storedRows} * pageWidth * 2 / 1024 + 1;
  if (blockKb > kLargestBlockKb || blockKb > XmsLargestFreeKb()) return false;
  return block_.Allocate(static_cast<uint16_t>(blockKb));
}

void XmsPage::BlankFrom(int32_t row) {
  for (int32_t r = std::max(row, 0); r < storedRows; ++r)
    FillRow(r + 1, kBlankCharacter, kBlankAttribute);
}

bool XmsPage::BeginPage(const PageInfo& pageInfo) {
  info = pageInfo;
  return Allocate(info.width, info.height);
}

void XmsPage::PutRow(int32_t row, const uint8_t* cells) {
  if (row < 0 || row >= storedRows) return;
  const std::size_t shown = std::min<std::size_t>(info.width, pageWidth) * 2;
  std::memcpy(row_.bytes(), cells, shown);
  for (std::size_t i = shown; i < std::size_t{pageWidth} * 2; i += 2) {
    row_.bytes()[i] = kBlankCharacter;
    row_.bytes()[i + 1] = kBlankAttribute;
  }
  XmsWrite(block_.handle(), platform::AddressOf(row_.bytes()), RowOffset(row),
           uint32_t{pageWidth} * 2);
}

void XmsPage::PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) {
  if (row < 1 || row > storedRows || column < 1 || column > pageWidth) return;
  cell_.bytes()[0] = character;
  cell_.bytes()[1] = attribute;
  XmsWrite(block_.handle(), platform::AddressOf(cell_.bytes()),
           RowOffset(row - 1) + (column - 1u) * 2, 2);
}

void XmsPage::FillRow(int32_t row, uint8_t character, uint8_t attribute) {
  if (row < 1 || row > storedRows) return;
  for (std::size_t i = 0; i < std::size_t{pageWidth} * 2; i += 2) {
    row_.bytes()[i] = character;
    row_.bytes()[i + 1] = attribute;
  }
  XmsWrite(block_.handle(), platform::AddressOf(row_.bytes()), RowOffset(row - 1),
           uint32_t{pageWidth} * 2);
}

}  // namespace zirconia
