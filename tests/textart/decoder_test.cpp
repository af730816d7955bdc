// The text-art decoders on hand-made files: header fields, run-length codes
// that run across rows, fonts, palettes, SAUCE records behind the art, and
// files cut short or with impossible headers.
#include <gtest/gtest.h>

#include "textart/art_bytes.h"
#include "textart/text_art.h"

namespace zirconia {
namespace {

using zctest::Bytes;
using zctest::RecordingSink;

DecodeResult Decode(DecodeResult (*decoder)(ByteSource&, PageSink&), const Bytes& file,
                    RecordingSink& sink) {
  MemorySource source(file);
  return decoder(source, sink);
}

TEST(BinDecoder, WidthComesFromTheSauceFileTypeOfBinaryTextElse160) {
  struct Case {
    const char* what;
    bool sauce;
    uint8_t dataType, fileType;
    uint16_t width;
  };
  const Case cases[] = {
      {"no record", false, 0, 0, 160},
      {"binary text, 40 pairs", true, 5, 40, 80},
      {"binary text, 100 pairs", true, 5, 100, 200},
      {"binary text, file type 0", true, 5, 0, 160},
      {"character data record", true, 1, 40, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = zctest::NumberedCells(c.width * 2);
    if (c.sauce) zctest::Append(file, zctest::SauceTail(c.dataType, c.fileType, 0, file.size()));
    RecordingSink sink;
    const DecodeResult result = Decode(DecodeBin, file, sink);
    EXPECT_EQ(result.status, TextArtStatus::Ok);
    EXPECT_EQ(sink.info.width, c.width);
    EXPECT_EQ(result.rows, 2);
  }
}

TEST(TextArtDecoders, CellWidthFromLetterSpacingOrTheFilesOwnFont) {
  struct Case {
    const char* what;
    DecodeResult (*decoder)(ByteSource&, PageSink&);
    Bytes file;
    uint8_t cellDots;  // 0: the mode's own
  };
  auto bin = [](uint8_t flags) {
    Bytes file = zctest::NumberedCells(160);
    zctest::Append(file, zctest::SauceTail(5, 80, flags, file.size()));
    return file;
  };
  const Bytes font16 = zctest::CountingFont(256, 16);
  const Case cases[] = {
      {"BIN, legacy spacing", DecodeBin, bin(0x00), 0},
      {"BIN, 8 dots", DecodeBin, bin(0x02), 8},
      {"BIN, 9 dots", DecodeBin, bin(0x04), 9},
      {"BIN, invalid spacing", DecodeBin, bin(0x06), 0},
      {"XBIN with a font", DecodeXBin,
       zctest::XBinFile({80, 1, 16, 0x02}, {}, font16, zctest::NumberedCells(80)), 8},
      {"XBIN without one", DecodeXBin,
       zctest::XBinFile({80, 1, 16, 0x00}, {}, {}, zctest::NumberedCells(80)), 0},
      {"ADF", DecodeAdf,
       zctest::AdfFile(zctest::RampPalette(64), font16, zctest::NumberedCells(80)), 8},
      {"IDF with a font", DecodeIdf,
       zctest::IdfFile(79, zctest::NumberedCells(80), font16, zctest::RampPalette(16)), 8},
      {"IDF too short for one", DecodeIdf, zctest::IdfFile(79, zctest::NumberedCells(80), {}, {}),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingSink sink;
    EXPECT_TRUE(Shown(Decode(c.decoder, c.file, sink)));
    EXPECT_EQ(sink.info.cellDots, c.cellDots);
  }
}

TEST(BinDecoder, AWidthWithoutARecordIsTheCallersChoice) {
  const Bytes cells = zctest::NumberedCells(160);
  RecordingSink eighty;
  MemorySource source(cells);
  EXPECT_EQ(DecodeBinOfWidth(source, eighty, 80).rows, 2);
  EXPECT_EQ(eighty.info.width, 80);
  EXPECT_FALSE(eighty.info.widthGiven);
  // A record's width holds whatever the caller asks.
  Bytes withRecord = cells;
  zctest::Append(withRecord, zctest::SauceTail(5, 80, 0, cells.size()));
  RecordingSink given;
  MemorySource recorded(withRecord);
  EXPECT_EQ(DecodeBinOfWidth(recorded, given, 80).rows, 1);
  EXPECT_EQ(given.info.width, 160);
  EXPECT_TRUE(given.info.widthGiven);
}

TEST(BinDecoder, HeightFollowsFromTheSizeAndTheLastRowIsPadded) {
  // 2 rows of 80 and 3 cells, an end-of-file byte and a record with comments.
  Bytes file = zctest::NumberedCells(163);
  zctest::Append(file, zctest::SauceTail(5, 40, 1, file.size(), 2));
  RecordingSink sink;
  const DecodeResult result = Decode(DecodeBin, file, sink);
  EXPECT_EQ(result.status, TextArtStatus::Ok);
  ASSERT_EQ(result.rows, 3);
  EXPECT_EQ(sink.info.height, 3);
  EXPECT_TRUE(sink.info.iceColours);
  EXPECT_EQ(sink.Cell(1, 79), std::make_pair(uint8_t('a' + 159 % 26), uint8_t(159)));
  EXPECT_EQ(sink.Cell(2, 2), std::make_pair(uint8_t('a' + 162 % 26), uint8_t(162)));
  EXPECT_EQ(sink.Cell(2, 3), std::make_pair(uint8_t(' '), uint8_t(0x07)));
  EXPECT_EQ(sink.Cell(2, 79), std::make_pair(uint8_t(' '), uint8_t(0x07)));
}

TEST(BinDecoder, EmptyFilesAndRefusedPagesShowNothing) {
  RecordingSink sink;
  EXPECT_EQ(Decode(DecodeBin, {}, sink).status, TextArtStatus::EmptyPage);
  EXPECT_EQ(Decode(DecodeBin, {'x'}, sink).status, TextArtStatus::EmptyPage);
  EXPECT_EQ(sink.beginCalls, 0);
  RecordingSink refusing;
  refusing.refuse = true;
  EXPECT_EQ(Decode(DecodeBin, zctest::NumberedCells(10), refusing).status, TextArtStatus::Refused);
  EXPECT_TRUE(refusing.rows.empty());
}

TEST(XBinDecoder, HeaderFieldsPaletteAndFont) {
  struct Case {
    const char* what;
    zctest::XBinHeader header;
    bool palette, font;
    uint16_t glyphs;
  };
  const Case cases[] = {
      {"bare", {40, 2, 16, 0x00}, false, false, 0},
      {"palette", {40, 2, 16, 0x01}, true, false, 0},
      {"8-line font", {40, 2, 8, 0x02}, false, true, 256},
      {"512 glyphs of 14 lines, non-blink", {40, 2, 14, 0x1A}, false, true, 512},
      {"all, compressed", {40, 2, 16, 0x0F}, true, true, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes palette = c.palette ? zctest::RampPalette(16) : Bytes{};
    const Bytes font = c.font ? zctest::CountingFont(c.glyphs, c.header.fontHeight) : Bytes{};
    Bytes cells;
    if (c.header.flags & 0x04) {
      cells = {0xC0 | 63, 'q', 0x1F, 0xC0 | 15, 'r', 0x2E};  // 64 + 16 cells
    } else {
      cells = zctest::NumberedCells(80);
    }
    RecordingSink sink;
    const DecodeResult result =
        Decode(DecodeXBin, zctest::XBinFile(c.header, palette, font, cells), sink);
    EXPECT_EQ(result.status, TextArtStatus::Ok);
    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(sink.info.width, 40);
    EXPECT_EQ(sink.info.height, 2);
    EXPECT_EQ(sink.info.iceColours, (c.header.flags & 0x08) != 0);
    EXPECT_EQ(sink.info.hasPalette, c.palette);
    if (c.palette) {
      EXPECT_EQ(sink.info.palette[5].red, 5);
      EXPECT_EQ(sink.info.palette[5].green, 10);
      EXPECT_EQ(sink.info.palette[5].blue, 58);
    }
    EXPECT_EQ(sink.info.fontHeight, c.font ? c.header.fontHeight : 0);
    EXPECT_EQ(sink.info.fontGlyphs, c.glyphs);
    EXPECT_EQ(sink.info.font, font);
  }
}

TEST(XBinDecoder, RunsOfEachKindGoOnAcrossRows) {
  // A page 3 cells wide: each run is longer than what is left of its row.
  const Bytes runs = {
      0x00 | 1, 'a',  0x01, 'b',  0x02,       // two plain pairs
      0x40 | 2, 'c',  0x03, 0x04, 0x05,       // one character, three attributes
      0x80 | 3, 0x06, 'd',  'e',  'f',  'g',  // one attribute, four characters
      0xC0 | 4, 'h',  0x07,                   // one cell five times
  };
  RecordingSink sink;
  const DecodeResult result =
      Decode(DecodeXBin, zctest::XBinFile({3, 5, 16, 0x04}, {}, {}, runs), sink);
  EXPECT_EQ(result.status, TextArtStatus::Ok);
  ASSERT_EQ(result.rows, 5);
  const std::vector<std::pair<uint8_t, uint8_t>> expected = {
      {'a', 1}, {'b', 2}, {'c', 3}, {'c', 4}, {'c', 5}, {'d', 6}, {'e', 6}, {'f', 6},
      {'g', 6}, {'h', 7}, {'h', 7}, {'h', 7}, {'h', 7}, {'h', 7}, {' ', 7}};
  for (std::size_t k = 0; k < 14; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(sink.Cell(k / 3, k % 3), expected[k]);
  }
  EXPECT_EQ(sink.Cell(4, 2), std::make_pair(uint8_t(' '), uint8_t(0x07)));
}

TEST(XBinDecoder, FilesCutShortShowWhatIsThere) {
  struct Case {
    const char* what;
    Bytes file;
    TextArtStatus status;
    int32_t rows;
    bool palette, font;
  };
  const Bytes palette = zctest::RampPalette(16);
  const Bytes font = zctest::CountingFont(256, 8);
  const Case cases[] = {
      {"header cut short", Bytes{'X', 'B', 'I', 'N', 0x1A, 80, 0}, TextArtStatus::BadHeader, 0,
       false, false},
      {"wrong magic", zctest::XBinFile({80, 1, 16, 0}, {}, {}, {}), TextArtStatus::BadHeader, 0,
       false, false},
      {"width 0", zctest::XBinFile({0, 5, 16, 0}, {}, {}, {}), TextArtStatus::EmptyPage, 0, false,
       false},
      {"height 0", zctest::XBinFile({80, 0, 16, 0}, {}, {}, {}), TextArtStatus::EmptyPage, 0, false,
       false},
      {"palette cut short", zctest::XBinFile({80, 1, 16, 1}, Bytes(47, 1), {}, {}),
       TextArtStatus::Truncated, 0, false, false},
      {"font cut short", zctest::XBinFile({80, 1, 8, 3}, palette, Bytes(2047, 1), {}),
       TextArtStatus::Truncated, 0, true, false},
      {"font height 0 is 16",
       zctest::XBinFile({80, 1, 0, 2}, {}, zctest::CountingFont(256, 16),
                        zctest::NumberedCells(80)),
       TextArtStatus::Ok, 1, false, true},
      {"font height 0 without the font flag",
       zctest::XBinFile({80, 1, 0, 0}, {}, {}, zctest::NumberedCells(80)), TextArtStatus::Ok, 1,
       false, false},
      {"3 of 10 rows and a half",
       zctest::XBinFile({80, 10, 8, 2}, {}, font, zctest::NumberedCells(280)),
       TextArtStatus::Truncated, 4, false, true},
      {"a run cut short", zctest::XBinFile({80, 2, 16, 4}, {}, {}, Bytes{0x3F, 'a', 1, 'b'}),
       TextArtStatus::Truncated, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = c.file;
    if (std::string(c.what) == "wrong magic") file[4] = 0x1B;
    RecordingSink sink;
    const DecodeResult result = Decode(DecodeXBin, file, sink);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.rows, c.rows);
    EXPECT_EQ(sink.info.hasPalette, c.palette);
    EXPECT_EQ(sink.info.fontHeight > 0, c.font);
  }
}

TEST(AdfDecoder, EgaPaletteEntriesFontAndEightyColumns) {
  const Bytes palette = zctest::RampPalette(64);
  const Bytes font = zctest::CountingFont(256, 16);
  Bytes file = zctest::AdfFile(palette, font, zctest::NumberedCells(170));
  zctest::Append(file, zctest::SauceTail(1, 0, 0, file.size()));
  RecordingSink sink;
  const DecodeResult result = Decode(DecodeAdf, file, sink);
  EXPECT_EQ(result.status, TextArtStatus::Ok);
  EXPECT_EQ(result.rows, 3);
  EXPECT_EQ(sink.info.width, 80);
  EXPECT_TRUE(sink.info.iceColours);
  ASSERT_TRUE(sink.info.hasPalette);
  // Colour 6 is entry 20, colours 8-15 entries 56-63.
  EXPECT_EQ(sink.info.palette[6].red, 20);
  EXPECT_EQ(sink.info.palette[7].red, 7);
  EXPECT_EQ(sink.info.palette[8].red, 56);
  EXPECT_EQ(sink.info.palette[15].blue, 0);
  EXPECT_EQ(sink.info.fontHeight, 16);
  EXPECT_EQ(sink.info.font, font);
  EXPECT_EQ(sink.Cell(2, 9), std::make_pair(uint8_t('a' + 169 % 26), uint8_t(169)));
  EXPECT_EQ(sink.Cell(2, 10), std::make_pair(uint8_t(' '), uint8_t(0x07)));
}

TEST(AdfDecoder, FontOrPaletteCutShortLeavesThemOut) {
  RecordingSink sink;
  EXPECT_EQ(
      Decode(DecodeAdf, zctest::AdfFile(zctest::RampPalette(64), Bytes(100, 0), {}), sink).status,
      TextArtStatus::EmptyPage);
  EXPECT_TRUE(sink.info.hasPalette == false && sink.beginCalls == 0);
  EXPECT_EQ(Decode(DecodeAdf, {}, sink).status, TextArtStatus::BadHeader);
}

TEST(IdfDecoder, RunsAcrossRowsAndTheFontAndPaletteAtTheEnd) {
  // 4 columns: a run of 6 cells covers row 0 and half of row 1.
  Bytes cells = {'a', 0x11, 0x01, 0x00, 6, 0, 'b', 0x22, 'c', 0x33};
  const Bytes font = zctest::CountingFont(256, 16);
  const Bytes palette = zctest::RampPalette(16);
  Bytes file = zctest::IdfFile(3, cells, font, palette);
  zctest::Append(file, zctest::SauceTail(1, 0, 0, file.size()));
  RecordingSink sink;
  const DecodeResult result = Decode(DecodeIdf, file, sink);
  EXPECT_EQ(result.status, TextArtStatus::Ok);
  ASSERT_EQ(result.rows, 2);
  EXPECT_EQ(sink.info.width, 4);
  EXPECT_EQ(sink.info.font, font);
  ASSERT_TRUE(sink.info.hasPalette);
  EXPECT_EQ(sink.info.palette[9].green, 18);
  const std::vector<std::pair<uint8_t, uint8_t>> expected = {{'a', 0x11}, {'b', 0x22}, {'b', 0x22},
                                                             {'b', 0x22}, {'b', 0x22}, {'b', 0x22},
                                                             {'b', 0x22}, {'c', 0x33}};
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(sink.Cell(k / 4, k % 4), expected[k]);
}

TEST(IdfDecoder, BadHeadersAndShortFiles) {
  RecordingSink sink;
  Bytes wrongId = zctest::IdfFile(79, zctest::NumberedCells(80), {}, {});
  wrongId[0] = 0x05;
  EXPECT_EQ(Decode(DecodeIdf, wrongId, sink).status, TextArtStatus::BadHeader);
  Bytes narrow = zctest::IdfFile(0, zctest::NumberedCells(4), {}, {});
  narrow[4] = 2;  // x1 = 2 beyond x2 = 0
  EXPECT_EQ(Decode(DecodeIdf, narrow, sink).status, TextArtStatus::EmptyPage);
  EXPECT_EQ(Decode(DecodeIdf, zctest::IdfFile(79, {}, {}, {}), sink).status,
            TextArtStatus::EmptyPage);
  // Too short for a font and palette: all of it is cells, the ROM font stays.
  RecordingSink shortSink;
  const DecodeResult result =
      Decode(DecodeIdf, zctest::IdfFile(79, zctest::NumberedCells(100), {}, {}), shortSink);
  EXPECT_EQ(result.status, TextArtStatus::Ok);
  EXPECT_EQ(result.rows, 2);
  EXPECT_EQ(shortSink.info.fontHeight, 0);
  EXPECT_FALSE(shortSink.info.hasPalette);
  // A run whose count is cut off ends the cells there.
  RecordingSink cut;
  EXPECT_EQ(Decode(DecodeIdf, zctest::IdfFile(79, {'a', 7, 0x01, 0x00, 9}, {}, {}), cut).rows, 1);
}

TEST(IdfDecoder, HugeRunsAreRefusedBySizeNotDecodedForever) {
  // 65535-cell runs over a 1-column page would need more rows than a sink
  // holds: the decoder learns the height first and the sink refuses it.
  Bytes cells;
  for (int i = 0; i < 1000; ++i) zctest::Append(cells, {0x01, 0x00, 0xFF, 0xFF, 'x', 7});
  RecordingSink sink;
  sink.refuse = true;
  const Bytes file =
      zctest::IdfFile(0, cells, zctest::CountingFont(256, 16), zctest::RampPalette(16));
  EXPECT_EQ(Decode(DecodeIdf, file, sink).status, TextArtStatus::Refused);
  EXPECT_EQ(sink.info.height, 65535000);
}

TEST(FitFont, RepeatsOrDropsLines) {
  const Bytes font = zctest::CountingFont(2, 8);  // glyph 1: lines 1..8
  EXPECT_EQ(FitFont(font, 2, 8, 16)[16 + 3], 1 + 1);
  EXPECT_EQ(FitFont(font, 2, 8, 8), font);
  const Bytes tall = zctest::CountingFont(1, 16);
  EXPECT_EQ(FitFont(tall, 1, 16, 8), (Bytes{0, 2, 4, 6, 8, 10, 12, 14}));
  EXPECT_EQ(FitFont(Bytes(3, 0xFF), 1, 16, 8), Bytes(8, 0));  // too short: blank glyphs
}

}  // namespace
}  // namespace zirconia
