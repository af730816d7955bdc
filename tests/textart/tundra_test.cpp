// TundraDraw pages on hand-made files: the header, the cursor and colour
// codes, wrapping, the SAUCE data behind the page, files cut inside a code,
// and the two ways the colours reach the screen.
#include <gtest/gtest.h>

#include <string>

#include "textart/art_bytes.h"
#include "textart/tundra_decoder.h"

namespace zirconia {
namespace {

using zctest::Bytes;

// Builds a file: the header, then codes and characters.
struct TundraFile {
  Bytes bytes;

  TundraFile() {
    const std::string header = "\x18TUNDRA24";
    bytes.assign(header.begin(), header.end());
  }

  static void Number(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<uint8_t>(value >> shift));
  }
  TundraFile& Text(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  TundraFile& At(uint32_t row, uint32_t column) {
    bytes.push_back(1);
    Number(bytes, row);
    Number(bytes, column);
    return *this;
  }
  TundraFile& Fore(char character, uint32_t rgb) {
    bytes.push_back(2);
    bytes.push_back(static_cast<uint8_t>(character));
    Number(bytes, rgb);
    return *this;
  }
  TundraFile& Back(char character, uint32_t rgb) {
    bytes.push_back(4);
    bytes.push_back(static_cast<uint8_t>(character));
    Number(bytes, rgb);
    return *this;
  }
  TundraFile& Both(char character, uint32_t fore, uint32_t back) {
    bytes.push_back(6);
    bytes.push_back(static_cast<uint8_t>(character));
    Number(bytes, fore);
    Number(bytes, back);
    return *this;
  }
};

TextArtStatus Read(const Bytes& bytes, TundraPage& page) {
  MemorySource source(bytes);
  return ReadTundraPage(source, page);
}

const TundraCell& CellAt(const TundraPage& page, int32_t row, uint32_t column) {
  return page.cells.at(static_cast<std::size_t>(row) * kTundraWidth + column);
}

TEST(TundraDecoder, CodesDrawWhereTheCursorIs) {
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t row;  // where the probe cell is
    uint32_t column;
    TundraCell cell;
    int32_t rows;  // of the page
  };
  const Case cases[] = {
      {"plain text in the default colours",
       TundraFile().Text("ab").bytes,
       0,
       1,
       {'b', 0xAAAAAA, 0},
       1},
      {"a foreground, then the character",
       TundraFile().Fore('x', 0x123456).Text("y").bytes,
       0,
       1,
       {'y', 0x123456, 0},
       1},
      {"a background", TundraFile().Back('x', 0xFF8000).bytes, 0, 0, {'x', 0xAAAAAA, 0xFF8000}, 1},
      {"both, foreground first",
       TundraFile().Both('q', 0x010203, 0xA0B0C0).bytes,
       0,
       0,
       {'q', 0x010203, 0xA0B0C0},
       1},
      {"a position: row, then column",
       TundraFile().At(2, 5).Text("z").bytes,
       2,
       5,
       {'z', 0xAAAAAA, 0},
       3},
      {"a column past the page: the last one",
       TundraFile().At(0, 1000).Text("z").bytes,
       0,
       79,
       {'z', 0xAAAAAA, 0},
       1},
      {"the 81st character wraps",
       TundraFile().Text(std::string(80, '.') + "w").bytes,
       1,
       0,
       {'w', 0xAAAAAA, 0},
       2},
      {"control bytes other than the codes are characters",
       TundraFile().Text("\x1a\x03\x05\x1b").bytes,
       0,
       3,
       {0x1B, 0xAAAAAA, 0},
       1},
      {"the colour's top byte is not a colour",
       TundraFile().Fore('c', 0xFF00FF00).bytes,
       0,
       0,
       {'c', 0xFF00FF00, 0},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TundraPage page;
    EXPECT_EQ(Read(c.bytes, page), TextArtStatus::Ok);
    ASSERT_EQ(page.rows, c.rows);
    ASSERT_EQ(page.cells.size(), std::size_t{kTundraWidth} * page.rows);
    const TundraCell& cell = CellAt(page, c.row, c.column);
    EXPECT_EQ(cell.character, c.cell.character);
    EXPECT_EQ(cell.foreground & 0xFFFFFF, c.cell.foreground & 0xFFFFFF);
    EXPECT_EQ(cell.background, c.cell.background);
  }
  // Cells nothing drew are blanks.
  TundraPage page;
  Read(TundraFile().At(1, 3).Text("z").bytes, page);
  EXPECT_EQ(CellAt(page, 0, 0).character, ' ');
  EXPECT_EQ(CellAt(page, 1, 2).background, 0u);
}

TEST(TundraDecoder, HeaderEndAndSauce) {
  struct Case {
    const char* what;
    Bytes bytes;
    TextArtStatus status;
    int32_t rows;
  };
  Bytes wrongVersion = TundraFile().Text("a").bytes;
  wrongVersion[0] = 23;
  Bytes withSauce = TundraFile().Text("ab").bytes;
  zctest::Append(withSauce, zctest::SauceTail(1, 0, 0, 11, 2));
  // A record right after a colour whose last byte is 1Ah (no end-of-file byte).
  Bytes colourEndingIn1A = TundraFile().Fore('a', 0x00001A).bytes;
  Bytes record = zctest::SauceTail(1, 0, 0, 15);
  colourEndingIn1A.insert(colourEndingIn1A.end(), record.begin() + 1, record.end());
  const Case cases[] = {
      {"not the signature", Bytes{24, 'T', 'U', 'N', 'D', 'R', 'A', '2', '5', 'a'},
       TextArtStatus::BadHeader, 0},
      {"another version", wrongVersion, TextArtStatus::BadHeader, 0},
      {"cut inside the header", Bytes{24, 'T', 'U', 'N'}, TextArtStatus::BadHeader, 0},
      {"nothing after the header", TundraFile().bytes, TextArtStatus::EmptyPage, 0},
      {"cut inside a position",
       [] {
         Bytes b = TundraFile().Text("a").bytes;
         b.insert(b.end(), {1, 0, 0, 0});
         return b;
       }(),
       TextArtStatus::Truncated, 1},
      {"cut inside a colour",
       [] {
         Bytes b = TundraFile().Text("a").bytes;
         b.insert(b.end(), {6, 'x', 0, 1, 2, 3, 0});
         return b;
       }(),
       TextArtStatus::Truncated, 1},
      {"a far row is dropped", TundraFile().Text("a").At(kTundraMaxRows, 0).Text("b").bytes,
       TextArtStatus::Ok, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TundraPage page;
    EXPECT_EQ(Read(c.bytes, page), c.status);
    EXPECT_EQ(page.rows, c.rows);
  }
  // The record, its comments and the end-of-file byte before them are not
  // cells; a colour byte of 1Ah is a colour.
  TundraPage page;
  EXPECT_EQ(Read(withSauce, page), TextArtStatus::Ok);
  EXPECT_EQ(CellAt(page, 0, 1).character, 'b');
  EXPECT_EQ(CellAt(page, 0, 2).character, ' ');
  EXPECT_EQ(Read(colourEndingIn1A, page), TextArtStatus::Ok);
  EXPECT_EQ(CellAt(page, 0, 0).foreground, 0x1Au);
}

TEST(TundraDecoder, TextColoursAreTheNearestOfSixteen) {
  const Bytes file = TundraFile()
                         .Both('a', 0xAAAAAA, 0x000000)
                         .Both('b', 0xFF5555, 0x0000AA)
                         .Both('c', 0x102030, 0x55FFFF)  // a bright background
                         .Both('d', 0xF0F0F0, 0xA05000)
                         .bytes;
  MemorySource source(file);
  zctest::RecordingSink sink;
  const DecodeResult result = DecodeTundra(source, sink);
  EXPECT_EQ(result.status, TextArtStatus::Ok);
  ASSERT_EQ(result.rows, 1);
  EXPECT_EQ(sink.info.width, 80);
  EXPECT_TRUE(sink.info.iceColours);
  EXPECT_EQ(sink.Cell(0, 0), std::make_pair(uint8_t('a'), uint8_t(0x07)));
  EXPECT_EQ(sink.Cell(0, 1), std::make_pair(uint8_t('b'), uint8_t(0x1C)));
  EXPECT_EQ(sink.Cell(0, 2), std::make_pair(uint8_t('c'), uint8_t(0xB0)));
  EXPECT_EQ(sink.Cell(0, 3), std::make_pair(uint8_t('d'), uint8_t(0x6F)));
  EXPECT_EQ(sink.Cell(0, 4), std::make_pair(uint8_t(' '), uint8_t(0x07)));
  // And, for the 160-column view, every colour exact as DAC entries.
  ASSERT_EQ(sink.colourRows.size(), 1u);
  const Bytes& colours = sink.colourRows[0];
  auto entry = [&](std::size_t at) { return sink.info.dacColours.at(colours.at(at)); };
  EXPECT_EQ(entry(2), (DeviceColour{63, 21, 21}));  // b's foreground
  EXPECT_EQ(entry(3), (DeviceColour{0, 0, 42}));    // b's background
  EXPECT_EQ(entry(4), (DeviceColour{4, 8, 12}));    // c's foreground
  EXPECT_EQ(entry(7), (DeviceColour{40, 20, 0}));   // d's background
  EXPECT_EQ(entry(9), (DeviceColour{0, 0, 0}));     // a blank's background
  EXPECT_LE(sink.info.dacColours.size(), kTundraDacEntries);
}

TEST(TundraDecoder, DacColoursAreExactUntilTheEntriesRunOut) {
  // Five colours: grey and black of the blanks, and three drawn ones, the
  // orange twice as often as the near-orange.
  TundraFile file;
  file.Both('a', 0xFF8000, 0x000000).Both('b', 0xFF8000, 0x000000).Both('c', 0xFC8404, 0x000000);
  file.Both('d', 0x00FF00, 0x000000);
  TundraPage page;
  ASSERT_EQ(Read(file.bytes, page), TextArtStatus::Ok);

  const TundraDacColours exact = MapTundraToDac(page, 240);
  ASSERT_EQ(exact.palette.size(), 5u);
  auto entryColour = [](const TundraDacColours& dac, uint8_t entry) {
    return dac.palette.at(entry);
  };
  EXPECT_EQ(entryColour(exact, exact.foreground[0]), (DeviceColour{63, 32, 0}));
  EXPECT_EQ(entryColour(exact, exact.foreground[2]), (DeviceColour{63, 33, 1}));
  EXPECT_EQ(entryColour(exact, exact.foreground[3]), (DeviceColour{0, 63, 0}));
  EXPECT_EQ(entryColour(exact, exact.foreground[4]), (DeviceColour{42, 42, 42}));
  EXPECT_EQ(entryColour(exact, exact.background[0]), (DeviceColour{0, 0, 0}));
  EXPECT_EQ(exact.foreground.size(), page.cells.size());

  // Four entries: the least used colour, the near-orange, takes the orange's.
  const TundraDacColours four = MapTundraToDac(page, 4);
  ASSERT_EQ(four.palette.size(), 4u);
  EXPECT_EQ(four.foreground[2], four.foreground[0]);
  EXPECT_EQ(entryColour(four, four.foreground[3]), (DeviceColour{0, 63, 0}));
  // One entry: everything is the most used colour, black.
  const TundraDacColours one = MapTundraToDac(page, 1);
  ASSERT_EQ(one.palette.size(), 1u);
  EXPECT_EQ(one.palette[0], (DeviceColour{0, 0, 0}));
}

}  // namespace
}  // namespace zirconia
