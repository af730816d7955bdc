// PCBoard colour and clear codes through the ANSI interpreter, and the
// pieces of the viewer that need no machine: the choice of view and the
// cell drawing of the 160-column road.
#include <gtest/gtest.h>

#include <string>

#include "ansi/page_sink.h"
#include "textart/art_bytes.h"
#include "textart/text_art.h"
#include "textart/text_art_view.h"
#include "textart/wide_view.h"

namespace zirconia {
namespace {

// Feeds `text` in pieces of `piece` bytes to an interpreter of a 10-row page.
struct PcBoardPage {
  zctest::PageSink page{80, 10};
  AnsiInterpreter ansi{page, 80, 10};

  void Feed(const std::string& text, std::size_t piece) {
    ansi.ClearPage();
    PcBoardFilter filter(ansi);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size(); at += piece)
      if (!filter.Feed(bytes + at, std::min(piece, text.size() - at))) return;
    filter.Finish();
  }
};

TEST(PcBoardText, ColourCodesClearAndAnsiWhateverThePieces) {
  const std::string text = "ab@X1Fcd@x4eE\x1b[1;32mG@CLS@@X07h@Xq@X1@\r\n@C@CL\x1b[0;35m@X2Fz@";
  for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4096}}) {
    SCOPED_TRACE(piece);
    PcBoardPage run;
    run.Feed(text, piece);
    // Everything before @CLS@ is gone; the cursor went home.
    EXPECT_EQ(run.page.Text(1, 1, 8), "h@Xq@X1@");
    EXPECT_EQ(run.page.Attr(1, 1), 0x07);
    EXPECT_EQ(run.page.Text(2, 1, 6), "@C@CLz");
    EXPECT_EQ(run.page.Attr(5, 2), 0x07);
    EXPECT_EQ(run.page.Attr(6, 2), 0x2F);    // @X after an ANSI colour
    EXPECT_EQ(run.page.Text(2, 7, 1), "@");  // an unfinished code at the end is text
    EXPECT_EQ(run.ansi.highWater, 2);
  }
  PcBoardPage before;
  before.Feed("ab@X1Fcd@x4eE\x1b[1;32mG", 1);
  EXPECT_EQ(before.page.Text(1, 1, 6), "abcdEG");
  EXPECT_EQ(before.page.Attr(2, 1), 0x07);
  EXPECT_EQ(before.page.Attr(3, 1), 0x1F);
  EXPECT_EQ(before.page.Attr(5, 1), 0x4E);
  EXPECT_EQ(before.page.Attr(6, 1), 0x4A);  // SGR works on the @X colour
}

TEST(PcBoardText, PositionAndClearToRowEndWhateverThePieces) {
  struct Case {
    const char* text;
    const char* row1;  // the first 12 cells
  };
  const Case cases[] = {
      {"ab@POS:6@cd", "ab   cd     "},
      {"abcdef@POS:2@X", "aXcdef      "},
      {"a@POS:0@b", "b           "},  // before the first column: the first
      {"abcdef\r@CLREOL@", "            "},
      {"abcdef\x1b[3D@CLREOL@x", "abcx        "},  // from the cursor
      {"a@POS:@b@POS:1234@c", "a@POS:@b@POS"},     // not a position: text
      {"@USER@ @pos:3@ @CLREOL", "@USER@ @pos:"},  // other macros stay as text
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
      PcBoardPage run;
      run.Feed(c.text, piece);
      EXPECT_EQ(run.page.Text(1, 1, 12), c.row1) << c.text << " in pieces of " << piece;
    }
  }
  PcBoardPage far;
  far.Feed("@POS:200@z", 1);
  EXPECT_EQ(far.page.Char(80, 1), 'z');
  PcBoardPage coloured;
  coloured.Feed("abcdef@X1F\x1b[4D@CLREOL@", 2);
  EXPECT_EQ(coloured.page.Attr(3, 1), 0x1F);
  EXPECT_EQ(coloured.page.Text(1, 1, 3), "ab ");
}

TEST(PcBoardText, CodesInsideEscapeSequencesAndAfterCtrlZAreNotCodes) {
  PcBoardPage run;
  run.Feed("\x1b@X1Fa\x1a@X2Fb", 1);
  // ESC '@' is a two-byte escape sequence: the '@' is not a code's.
  EXPECT_EQ(run.page.Text(1, 1, 7), "X1Fa   ");
  EXPECT_EQ(run.page.Attr(4, 1), 0x07);
}

TEST(BinView, ModeSettingDecidesColumnsAndCellHeight) {
  struct Case {
    BinMode mode;
    uint16_t width;
    uint8_t fontHeight;
    bool available;
    BinView view;
  };
  const Case cases[] = {
      {BinMode::Text25, 160, 16, true, {false, 16}},
      {BinMode::Text50, 160, 16, true, {false, 8}},
      {BinMode::Wide25, 80, 16, true, {true, 16}},
      {BinMode::Wide50, 160, 0, true, {true, 8}},
      {BinMode::Auto, 80, 16, true, {false, 16}},
      {BinMode::Auto, 81, 16, true, {true, 16}},
      {BinMode::Auto, 160, 8, true, {true, 8}},
      {BinMode::Auto, 40, 6, true, {false, 8}},
      {BinMode::Auto, 160, 0, false, {false, 16}},
      {BinMode::Wide50, 160, 16, false, {false, 8}},
      // Cells as tall as the file's font.
      {BinMode::Auto, 80, 14, true, {false, 14}},
      {BinMode::Auto, 160, 14, true, {true, 14}},
      {BinMode::Auto, 80, 32, true, {false, 32}},
      {BinMode::Auto, 80, 12, false, {false, 12}},
      {BinMode::Text25, 80, 14, true, {false, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.width << " " << int(c.fontHeight));
    EXPECT_EQ(ChooseBinView(c.mode, c.width, c.fontHeight, c.available), c.view);
  }
}

TEST(WideCells, GlyphSetsAndColoursOfOneScanLine) {
  CellFont font;
  font.height = 2;
  font.glyphs = 512;
  font.bitmaps.assign(512 * 2, 0);
  font.bitmaps['A' * 2 + 1] = 0xF0;          // first set: left half on line 1
  font.bitmaps[(256 + 'A') * 2 + 1] = 0x0F;  // second set: right half
  const uint8_t cells[] = {'A', 0x1C, 'A', 0xC4};
  uint8_t pixels[16] = {};
  DrawCellLine(font, false, cells, 2, 1, pixels);
  // Attribute 1Ch: bit 3 picks the second set, foreground 4 of 8 colours.
  const uint8_t first[8] = {1, 1, 1, 1, 4, 4, 4, 4};
  // Attribute C4h without iCE: background 4 (blink bit dropped), first set.
  const uint8_t second[8] = {4, 4, 4, 4, 4, 4, 4, 4};
  EXPECT_TRUE(std::equal(first, first + 8, pixels));
  EXPECT_TRUE(std::equal(second, second + 8, pixels + 8));
  font.glyphs = 256;
  DrawCellLine(font, true, cells + 2, 1, 1, pixels);
  const uint8_t ice[8] = {4, 4, 4, 4, 12, 12, 12, 12};  // bright background 12
  EXPECT_TRUE(std::equal(ice, ice + 8, pixels));
}

}  // namespace
}  // namespace zirconia
