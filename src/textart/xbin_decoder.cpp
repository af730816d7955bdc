// XBIN: "XBIN" 1Ah, width and height words, font height, flags; then the
// optional 16-colour palette, the optional font of 256 or 512 glyphs, and
// the cells, raw or run-length coded with runs that go on across rows.
#include <cstring>

#include "textart/page_reader.h"

namespace zirconia {
namespace {

constexpr uint32_t kHeaderBytes = 11;
constexpr uint32_t kPaletteBytes = 48;
constexpr uint8_t kFlagPalette = 0x01;
constexpr uint8_t kFlagFont = 0x02;
constexpr uint8_t kFlagCompress = 0x04;
constexpr uint8_t kFlagNonBlink = 0x08;
constexpr uint8_t kFlag512 = 0x10;
constexpr uint8_t kMaxFontHeight = 32;

// Each run begins with a byte: bits 7-6 the kind, bits 5-0 the length - 1.
enum class RunKind : uint8_t {
  Plain = 0,      // that many (character, attribute) pairs
  Character = 1,  // one character, then that many attributes
  Attribute = 2,  // one attribute, then that many characters
  Cell = 3,       // one (character, attribute) pair, repeated
};

void DecodeRuns(SourceReader& reader, RowBuilder& rows) {
  uint8_t head = 0;
  while (!rows.Full() && reader.Byte(head)) {
    const uint32_t length = (head & 0x3F) + 1u;
    uint8_t character = 0;
    uint8_t attribute = 0;
    switch (static_cast<RunKind>(head >> 6)) {
      case RunKind::Plain:
        for (uint32_t i = 0; i < length; ++i) {
          if (!reader.Byte(character) || !reader.Byte(attribute)) return;
          rows.Put(character, attribute);
        }
        break;
      case RunKind::Character:
        if (!reader.Byte(character)) return;
        for (uint32_t i = 0; i < length; ++i) {
          if (!reader.Byte(attribute)) return;
          rows.Put(character, attribute);
        }
        break;
      case RunKind::Attribute:
        if (!reader.Byte(attribute)) return;
        for (uint32_t i = 0; i < length; ++i) {
          if (!reader.Byte(character)) return;
          rows.Put(character, attribute);
        }
        break;
      case RunKind::Cell:
        if (!reader.Byte(character) || !reader.Byte(attribute)) return;
        rows.Repeat(character, attribute, length);
        break;
    }
  }
}

}  // namespace

DecodeResult DecodeXBin(ByteSource& source, PageSink& sink) {
  const SauceTail sauce = ReadSauceTail(source);
  SourceReader reader(source, 0, sauce.dataEnd);
  std::array<uint8_t, kHeaderBytes> header{};
  if (!reader.Bytes(header.data(), kHeaderBytes) || std::memcmp(header.data(), "XBIN\x1A", 5) != 0)
    return {TextArtStatus::BadHeader, 0};
  PageInfo info;
  info.width = static_cast<uint16_t>(header[5] | header[6] << 8);
  info.height = header[7] | header[8] << 8;
  // A font height of 0 with a font is the usual 16 lines.
  const uint8_t fontHeight = header[9] == 0 && (header[10] & kFlagFont) ? 16 : header[9];
  const uint8_t flags = header[10];
  if (info.width == 0 || info.height == 0) return {TextArtStatus::EmptyPage, 0};
  info.iceColours = (flags & kFlagNonBlink) || (sauce.present && (sauce.flags & 1));

  // A palette or font cut short is left out: the default one shows.
  if (flags & kFlagPalette) {
    std::array<uint8_t, kPaletteBytes> levels{};
    if (reader.Bytes(levels.data(), kPaletteBytes)) {
      info.hasPalette = true;
      for (std::size_t i = 0; i < 16; ++i)
        info.palette[i] = DeviceColour{static_cast<uint8_t>(levels[i * 3] & 0x3F),
                                       static_cast<uint8_t>(levels[i * 3 + 1] & 0x3F),
                                       static_cast<uint8_t>(levels[i * 3 + 2] & 0x3F)};
    }
  }
  if (flags & kFlagFont) {
    const uint16_t glyphs = (flags & kFlag512) ? 512 : 256;
    std::vector<uint8_t> font(std::size_t{glyphs} * fontHeight);
    if (reader.Bytes(font.data(), static_cast<uint32_t>(font.size())) && fontHeight > 0 &&
        fontHeight <= kMaxFontHeight) {
      info.fontHeight = fontHeight;
      info.fontGlyphs = glyphs;
      info.font = std::move(font);
      info.cellDots = 8;  // its own glyphs are drawn 8 dots wide
    }
  }

  if (!sink.BeginPage(info)) return {TextArtStatus::Refused, 0};
  RowBuilder rows(sink, info.width, info.height);
  if (flags & kFlagCompress) {
    DecodeRuns(reader, rows);
  } else {
    uint8_t character = 0;
    uint8_t attribute = 0;
    while (!rows.Full() && reader.Byte(character) && reader.Byte(attribute))
      rows.Put(character, attribute);
  }
  return Finished(rows, info.height);
}

}  // namespace zirconia
