// The built-in screens: the encoder round trip from the art sources, the
// compiled-in images, and the cells the program relies on.
#include "shell/screens.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../../tools/crunch_screen/screen_art.h"
#include "platform/pc.h"
#include "support/machine_test.h"
#include "textscreen/crunch.h"

namespace {

using namespace zirconia;

// The tests check the built-in screens on three levels: art text parsed into a grid, the grid
// crunched into bytes, and those bytes expanded into emulated text memory. LoadArt and Crunch
// supply the first two, Draw does the last, and At reads cells back for comparison. Text memory is
// shared by all drawing in a test, so it is filled with a marker that shows which cells an image
// left alone. The layout tests draw the compiled-in images and pin the fields and labels the
// program depends on. On a parse failure LoadArt records it and returns an empty grid.
screenart::Grid LoadArt(const std::string& name) {
  std::ifstream file(std::string(ZC_SOURCE_DIR) + "/src/shell/art/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  std::string error;
  auto grid = screenart::ParseArt(text.str(), error);
  EXPECT_TRUE(grid.has_value()) << name << ": " << error;
  return grid.value_or(screenart::Grid{});
}

class Screens : public zctest::MachineTest {
 protected:
  static constexpr uint8_t kMarker = 0xFA;
  // The base class is constructed first, so the emulated text memory is there to be filled.
  Screens() { Clear(); }
  static void Clear() {
    for (int i = 0; i < 0x4000; ++i) {
      // The marker is not a space, so ExpectBlank passes only where an image really drew blanks.
      platform::TextMemory()[i * 2] = kMarker;
      platform::TextMemory()[i * 2 + 1] = 0x5B;
    }
  }
  static screenart::Cell At(int column, int row) {
    // Columns and rows count from 1. A row is 80 cells of two bytes, character then attribute, so
    // column 15 of row 22 is at 21 x 160 + 28 = 3388.
    const uint8_t* cell = platform::TextMemory() + (row - 1) * 160 + (column - 1) * 2;
    return screenart::Cell{cell[0], cell[1]};
  }
  static void Draw(std::span<const uint8_t> image) {
    // The length is passed in 16 bits, so an image must stay below 64 KB.
    UncrunchScreen(image.data(), 0, static_cast<uint16_t>(image.size()));
  }
  static void ExpectText(int column, int row, const std::string& text, uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      screenart::Cell cell = At(column + static_cast<int>(i), row);
      // Compares bytes, not Unicode text, so characters outside ASCII must be given as code page
      // 437 values. The cast keeps those above 7Fh from comparing as negative numbers.
      EXPECT_EQ(cell.character, static_cast<uint8_t>(text[i]))
          << "row " << row << " col " << column + i;
      EXPECT_EQ(cell.attribute, attribute) << "row " << row << " col " << column + i;
    }
  }
  // Both ends are included. The attribute is not checked, so a blank field may have any colour.
  static void ExpectBlank(int first, int last, int row) {
    for (int c = first; c <= last; ++c) EXPECT_EQ(At(c, row).character, ' ') << row << "," << c;
  }
};

TEST_F(Screens, EncoderRoundTripAndCompiledImages) {
  const std::pair<const char*, std::span<const uint8_t>> screens[] = {
      {"main_screen.txt", MainScreen()}, {"help_screen.txt", HelpScreen()}};
  for (auto [file, compiled] : screens) {
    SCOPED_TRACE(file);
    screenart::Grid grid = LoadArt(file);
    std::vector<uint8_t> bytes = screenart::Crunch(grid);
    // Without this the second screen would be checked over the remains of the first, and the
    // marker row below it might be gone.
    Clear();
    // EXPECT lets the round trip below run even when the compiled image is out of date; that part
    // draws the bytes just crunched.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), compiled.begin(), compiled.end()))
        << "the compiled image is not the art file's";
    Draw(bytes);
    for (int r = 0; r < grid.height; ++r)
      for (int c = 0; c < grid.width; ++c)
        ASSERT_EQ(At(c + 1, r + 1), grid.At(c, r)) << "row " << r + 1 << " col " << c + 1;
    // Nothing beyond the image's own rows.
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(At(c, grid.height + 1).character, kMarker)
          << "row " << grid.height + 1 << " col " << c;
  }
}

TEST_F(Screens, EncoderHandlesCodesRunsAndBlink) {
  screenart::Grid grid;
  grid.width = 80;
  grid.height = 3;
  for (int i = 0; i < 240; ++i) {
    // The run of 90 crosses the end of the first row at cell 80. The codes after it cycle from 0
    // to 39 and so include values below 20h.
    uint8_t character = i < 90 ? 0xDB : static_cast<uint8_t>(i % 40);  // long run, then low codes
    // The colour changes at cell 100, not at 90 with the character, and then at every cell: 100 %
    // 7 = 2 gives 26h, and 101 gives 39h. The highest product is 72h, so bit 7, the blink bit,
    // stays clear until cell 200.
    uint8_t attribute = static_cast<uint8_t>(i < 100 ? 0x1E : (i % 7) * 0x13);
    if (i >= 200) character = ' ', attribute = 0x8C;  // a blinking space run
    grid.cells.push_back(screenart::Cell{character, attribute});
  }
  Draw(screenart::Crunch(grid));
  for (int i = 0; i < 240; ++i) ASSERT_EQ(At(i % 80 + 1, i / 80 + 1), grid.cells[i]) << i;
}

TEST_F(Screens, ArtParserRejectsBadSources) {
  // Each source departs from a valid two-by-one picture in one way, so a rejection points to that
  // rule.
  const char* bad[] = {
      "size 2 1\ncolour a 07\ntext\n|ab|\ncolours\n|aa|\n|aa|\n",  // too many colour rows
      "size 2 1\ncolour a 07\ntext\n|abc|\ncolours\n|aa|\n",       // row too wide
      "size 2 1\ncolour a 07\ntext\n|ab|\ncolours\n|ab|\n",        // unknown colour key
      "size 2 1\ncolour a 07\ntext\n|a\u20AC|\ncolours\n|aa|\n",   // no CP437 glyph
  };
  for (const char* source : bad) {
    std::string error;
    EXPECT_FALSE(screenart::ParseArt(source, error).has_value()) << source;
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  // The glyphs are several bytes long in UTF-8 but count as one cell each, and become codes B0h
  // and 01h.
  auto grid = screenart::ParseArt("size 2 1\ncolour a 4F\ntext\n|░☺|\ncolours\n|aa|\n", error);
  ASSERT_TRUE(grid.has_value()) << error;
  EXPECT_EQ(grid->At(0, 0), (screenart::Cell{0xB0, 0x4F}));
  EXPECT_EQ(grid->At(1, 0), (screenart::Cell{0x01, 0x4F}));
}

TEST_F(Screens, MainScreenLayout) {
  Draw(MainScreen());
  ExpectBlank(3, 20, 1);  // search field
  ExpectText(5, 22, "activity", 0x0C);
  EXPECT_EQ(At(15, 22), (screenart::Cell{0xDF, 0x04}));  // activity light
  // The six list rows. The blank ranges are the name, title and author columns the selector writes
  // into, and columns 47 and 64 separate them.
  for (int r = 17; r <= 22; ++r) {
    ExpectBlank(35, 46, r);
    ExpectBlank(48, 63, r);
    ExpectBlank(65, 79, r);
    EXPECT_NE(At(47, r).character, ' ') << r;  // the artwork's stripes
    EXPECT_NE(At(64, r).character, ' ') << r;
  }
  ExpectText(7, 24, "mode;", 0x0C);
  // Columns 13 to 27, 42 to 50 and 65 to 74 receive the setting values, so the artwork must leave
  // them blank.
  ExpectBlank(13, 27, 24);
  ExpectText(32, 24, "ansimode;", 0x0C);
  ExpectBlank(42, 50, 24);
  ExpectText(55, 24, "bin mode;", 0x0C);
  ExpectBlank(65, 74, 24);
  ExpectText(7, 25, "press f1 for options..", 0x20);
  ExpectText(55, 25, "ice mode;", 0x0C);
  ExpectBlank(65, 74, 25);
}

TEST_F(Screens, HelpScreenLayout) {
  Draw(HelpScreen());
  ExpectText(55, 5, "c r e d i t s", 0x2F);
  ExpectText(8, 14, "c o m m a n d   h e l p", 0x2F);
  // The heading sits inside its box: the border's left side stays whole.
  ExpectText(45, 13, "g r e e t s  &  c o m m e n t s", 0x2F);
  // B3h is the vertical line character, expected unbroken down all ten rows.
  for (int r = 13; r <= 22; ++r) EXPECT_EQ(At(42, r), (screenart::Cell{0xB3, 0x02})) << r;
  ExpectBlank(43, 44, 13);
  // The save keys below the others.
  ExpectText(53, 21, "s", 0x0F);
  ExpectText(58, 21, "save", 0x08);
  ExpectText(53, 22, "p", 0x0F);
  ExpectText(58, 22, "save", 0x08);
  struct Line {
    int row;
    const char* alt;
    const char* key;
    const char* text;
  };
  const Line lines[] = {
      {16, nullptr, "<\xD9", "== select file to view"}, {17, nullptr, "f1", "== this help screen"},
      {18, "alt", "f2", "== change screen mode"},       {19, "alt", "f3", "== change bin mode"},
      {20, "alt", "f4", "== fast/slow ansi load"},      {22, "alt", "f5", "== ice colours/blink"}};
  for (const Line& line : lines) {
    // Rows without an Alt key have a null `alt`, and nothing is checked in column 5 for them.
    if (line.alt) ExpectText(5, line.row, line.alt, 0x07);
    ExpectText(9, line.row, line.key, 0x0F);
    ExpectText(14, line.row, line.text, 0x08);
  }
  // BIN viewing exists: no "not implemented" mark is left.
  EXPECT_EQ(At(32, 19).character, ' ');
  // Key names end in column 10, so three-letter ones start in column 8 and cannot go through the
  // table above, which expects column 9.
  ExpectText(8, 21, "esc", 0x0F);
  ExpectText(14, 21, "== back to dos", 0x08);
  ExpectText(8, 15, "tab", 0x0F);
  ExpectText(14, 15, "== full sauce record", 0x08);
  // The credits name the project and its team.
  std::string credits;
  // Joins the right half of rows 6 to 10 into one string, so the names may stand anywhere in that
  // area.
  for (int r = 6; r <= 10; ++r)
    for (int c = 41; c <= 80; ++c) credits += static_cast<char>(At(c, r).character);
  EXPECT_NE(credits.find("ZiRCoNiA"), std::string::npos);
  EXPECT_NE(credits.find("the ZiRCoNiA team"), std::string::npos);
}

}  // namespace
