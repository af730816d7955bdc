// BIN, ADF and IDF: cells in text-memory order, raw (BIN, ADF) or with the
// IDF run-length code, and the palette and font that ADF and IDF carry.
#include <algorithm>
#include <cstring>

#include "sauce/sauce.h"
#include "textart/page_reader.h"

namespace zirconia {
namespace {

constexpr uint8_t kEndOfFile = 0x1A;
constexpr uint16_t kAdfWidth = 80;
constexpr uint32_t kRomShapedFontBytes = 256 * 16;  // ADF and IDF: 8x16, 256 glyphs
constexpr uint32_t kPaletteBytes = 48;

// Rows for `cells` cells of `width`, or -1 when it does not fit 32 bits.
int32_t RowsFor(uint64_t cells, uint16_t width) {
  const uint64_t rows = (cells + width - 1) / width;
  return rows > INT32_MAX ? -1 : static_cast<int32_t>(rows);
}

void SetPalette(PageInfo& info, const uint8_t* levels, const std::array<uint8_t, 16>& entries) {
  info.hasPalette = true;
  for (std::size_t i = 0; i < 16; ++i) {
    const uint8_t* rgb = levels + std::size_t{entries[i]} * 3;
    info.palette[i] =
        DeviceColour{static_cast<uint8_t>(rgb[0] & 0x3F), static_cast<uint8_t>(rgb[1] & 0x3F),
                     static_cast<uint8_t>(rgb[2] & 0x3F)};
  }
}

constexpr std::array<uint8_t, 16> kInOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// A file's own font is drawn 8 dots wide, as the tools that made it draw it.
void SetRomShapedFont(PageInfo& info, std::vector<uint8_t> font) {
  info.fontHeight = 16;
  info.fontGlyphs = 256;
  info.font = std::move(font);
  info.cellDots = 8;
}

// Raw cells from `start` to `end` into a page of `width`.
DecodeResult RawCells(ByteSource& source, PageSink& sink, PageInfo& info, uint32_t start,
                      uint32_t end) {
  const uint64_t cells = end > start ? (end - start) / 2 : 0;
  info.height = RowsFor(cells, info.width);
  if (info.height == 0) return {TextArtStatus::EmptyPage, 0};
  if (info.height < 0 || !sink.BeginPage(info)) return {TextArtStatus::Refused, 0};
  RowBuilder rows(sink, info.width, info.height);
  SourceReader reader(source, start, start + static_cast<uint32_t>(cells * 2));
  uint8_t character = 0;
  uint8_t attribute = 0;
  while (!rows.Full() && reader.Byte(character) && reader.Byte(attribute))
    rows.Put(character, attribute);
  return Finished(rows, info.height);
}

}  // namespace

DecodeResult DecodeBin(ByteSource& source, PageSink& sink) {
  return DecodeBinOfWidth(source, sink, kDefaultBinWidth);
}

DecodeResult DecodeBinOfWidth(ByteSource& source, PageSink& sink, uint16_t width) {
  constexpr uint8_t kBinaryText = 5;
  const SauceTail sauce = ReadSauceTail(source);
  PageInfo info;
  info.widthGiven = sauce.present && sauce.dataType == kBinaryText && sauce.fileType > 0;
  info.width =
      info.widthGiven ? static_cast<uint16_t>(sauce.fileType * 2) : std::max<uint16_t>(width, 1);
  info.iceColours = sauce.present && (sauce.flags & 1);
  // Letter spacing as an ANSI piece's record asks for it.
  const LetterSpacing spacing =
      sauce.present ? SauceLetterSpacing(sauce.flags) : LetterSpacing::Legacy;
  info.cellDots = spacing == LetterSpacing::EightDots  ? 8
                  : spacing == LetterSpacing::NineDots ? 9
                                                       : 0;
  return RawCells(source, sink, info, 0, sauce.dataEnd);
}

DecodeResult DecodeAdf(ByteSource& source, PageSink& sink) {
  // Version byte, 64 palette entries of which the 16 EGA colours show,
  // the 8x16 font, then 80-column cells.
  constexpr uint32_t kPaletteStart = 1;
  constexpr uint32_t kAdfPaletteBytes = 64 * 3;
  constexpr uint32_t kFontStart = kPaletteStart + kAdfPaletteBytes;
  constexpr uint32_t kCellStart = kFontStart + kRomShapedFontBytes;
  const SauceTail sauce = ReadSauceTail(source);
  if (sauce.dataEnd < 1) return {TextArtStatus::BadHeader, 0};
  PageInfo info;
  info.width = kAdfWidth;
  info.iceColours = true;  // its attributes are always bright backgrounds
  SourceReader reader(source, kPaletteStart, sauce.dataEnd);
  std::array<uint8_t, kAdfPaletteBytes> levels{};
  if (reader.Bytes(levels.data(), kAdfPaletteBytes))
    SetPalette(info, levels.data(), kTextColourRegisters);
  std::vector<uint8_t> font(kRomShapedFontBytes);
  if (reader.Bytes(font.data(), kRomShapedFontBytes)) SetRomShapedFont(info, std::move(font));
  return RawCells(source, sink, info, kCellStart, sauce.dataEnd);
}

DecodeResult DecodeIdf(ByteSource& source, PageSink& sink) {
  // Header: 04h "1.4", then the page's extent x1, y1, x2, y2. Cells follow;
  // the pair 01h 00h starts a run: a count word, then the cell to repeat.
  // The font and the 16-colour palette close the file.
  constexpr uint32_t kHeaderBytes = 12;
  constexpr uint32_t kTailBytes = kRomShapedFontBytes + kPaletteBytes;
  const SauceTail sauce = ReadSauceTail(source);
  std::array<uint8_t, kHeaderBytes> header{};
  if (sauce.dataEnd < kHeaderBytes ||
      source.ReadAt(0, header.data(), kHeaderBytes) != kHeaderBytes || header[0] != 0x04 ||
      header[1] != '1' || header[2] != '.')
    return {TextArtStatus::BadHeader, 0};
  auto word = [&](std::size_t at) { return int32_t{header[at]} | int32_t{header[at + 1]} << 8; };
  const int32_t width = word(8) - word(4) + 1;
  if (width <= 0) return {TextArtStatus::EmptyPage, 0};
  if (width > UINT16_MAX) return {TextArtStatus::BadHeader, 0};

  PageInfo info;
  info.width = static_cast<uint16_t>(width);
  info.iceColours = true;
  uint32_t end = sauce.dataEnd;
  uint8_t last = 0;
  if ((end - kHeaderBytes) % 2 == 1 && source.ReadAt(end - 1, &last, 1) == 1 && last == kEndOfFile)
    --end;
  uint32_t cellEnd = end;
  if (end >= kHeaderBytes + kTailBytes) {
    cellEnd = end - kTailBytes;
    SourceReader tail(source, cellEnd, end);
    std::vector<uint8_t> font(kRomShapedFontBytes);
    std::array<uint8_t, kPaletteBytes> levels{};
    if (tail.Bytes(font.data(), kRomShapedFontBytes)) SetRomShapedFont(info, std::move(font));
    if (tail.Bytes(levels.data(), kPaletteBytes)) SetPalette(info, levels.data(), kInOrder);
  }

  // One pass to learn the height, one to hand on the rows.
  auto walk = [&](auto&& put) {
    SourceReader reader(source, kHeaderBytes, cellEnd);
    uint8_t character = 0;
    uint8_t attribute = 0;
    while (reader.Byte(character) && reader.Byte(attribute)) {
      if (character == 0x01 && attribute == 0x00) {
        uint16_t count = 0;
        if (!reader.Word(count) || !reader.Byte(character) || !reader.Byte(attribute)) break;
        if (!put(character, attribute, count)) break;
      } else if (!put(character, attribute, 1)) {
        break;
      }
    }
  };
  uint64_t cells = 0;
  walk([&](uint8_t, uint8_t, uint32_t count) {
    cells += count;
    return true;
  });
  info.height = RowsFor(cells, info.width);
  if (info.height == 0) return {TextArtStatus::EmptyPage, 0};
  if (info.height < 0 || !sink.BeginPage(info)) return {TextArtStatus::Refused, 0};
  RowBuilder rows(sink, info.width, info.height);
  walk([&](uint8_t character, uint8_t attribute, uint32_t count) {
    rows.Repeat(character, attribute, count);
    return !rows.Full();
  });
  return Finished(rows, info.height);
}

}  // namespace zirconia
