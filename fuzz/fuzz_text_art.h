// Shared by the text-art fuzz targets: a sink that checks everything a
// decoder hands over against the page it announced, and refuses pages too
// large for a fuzzing run as the viewer refuses pages too large for memory.
#pragma once

#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "textart/text_art.h"
#include "textart/two_set_colours.h"
#include "textart/wide_view.h"

namespace fuzzart {

constexpr int64_t kMaxCells = int64_t{1} << 22;

class CheckingSink final : public zirconia::PageSink {
 public:
  bool BeginPage(const zirconia::PageInfo& info) override {
    if (begun_ || info.width == 0 || info.height <= 0) std::abort();
    if (info.fontHeight > 0 &&
        (info.fontHeight > 32 || (info.fontGlyphs != 256 && info.fontGlyphs != 512) ||
         info.font.size() != std::size_t{info.fontGlyphs} * info.fontHeight))
      std::abort();
    for (const zirconia::DeviceColour& colour : info.palette)
      if (colour.red > 63 || colour.green > 63 || colour.blue > 63) std::abort();
    begun_ = true;
    info_ = info;
    return int64_t{info.width} * info.height <= kMaxCells;
  }
  void PutRow(int32_t row, const uint8_t* cells) override {
    if (!begun_ || row != rows_ || row >= info_.height) std::abort();
    ++rows_;
    checksum_ += cells[0] + cells[std::size_t{info_.width} * 2 - 1];
    for (std::size_t i = 1; i < std::size_t{info_.width} * 2; i += 2) used_.set(cells[i]);
  }
  // Only after its row's cells, naming entries the page has.
  void PutColourRow(int32_t row, const uint8_t* colours) override {
    if (!begun_ || row != rows_ - 1 || info_.dacColours.empty()) std::abort();
    for (std::size_t i = 0; i < std::size_t{info_.width} * 2; ++i)
      if (colours[i] >= info_.dacColours.size()) std::abort();
  }

  // The result must agree with what came; then the font goes through the
  // fitting and cell drawing the viewer does.
  void Check(const zirconia::DecodeResult& result) const {
    if (result.rows != rows_) std::abort();
    if (zirconia::Shown(result) && !begun_) std::abort();
    if (!begun_ || info_.fontHeight == 0) return;
    zirconia::CellFont font;
    font.height = 8;
    font.glyphs = info_.fontGlyphs;
    font.bitmaps = zirconia::FitFont(info_.font, info_.fontGlyphs, info_.fontHeight, 8);
    const uint8_t cells[] = {0xFF, 0xFF};
    const uint8_t colours[] = {0xFF, 0x10};
    uint8_t pixels[8];
    zirconia::DrawCellLine(font, info_.iceColours, cells, 1, 7, pixels, colours, true);
    // 512 glyphs with bright backgrounds in text: every attribute the page
    // used keeps its glyph set and shows its own colours.
    if (info_.fontGlyphs != 512) return;
    const zirconia::TwoSetColours plan = zirconia::PlanTwoSetColours(used_, info_.palette);
    for (std::size_t a = 0; a < 256; ++a) {
      const uint8_t now = plan.attribute[a];
      if ((now & 0x0F) != (a & 0x0F)) std::abort();
      if (used_[a] && plan.entryColour[now & 0x0F] != (a & 0x07)) std::abort();
    }
  }

 private:
  bool begun_ = false;
  zirconia::PageInfo info_;
  int32_t rows_ = 0;
  uint32_t checksum_ = 0;
  std::bitset<256> used_;  // the attributes of the cells
};

inline int Decode(zirconia::DecodeResult (*decoder)(zirconia::ByteSource&, zirconia::PageSink&),
                  const uint8_t* data, size_t size) {
  zirconia::MemorySource source(std::span<const uint8_t>(data, size));
  CheckingSink sink;
  sink.Check(decoder(source, sink));
  return 0;
}

}  // namespace fuzzart
