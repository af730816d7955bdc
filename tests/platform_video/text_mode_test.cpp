// Text modes through the BIOS and the renderer: mode set, 50 rows, cursor,
// preset row scan, the ninth dot column and blinking.
#include "platform/bios/video_bios.h"
#include "platform/fonts/rom_fonts.h"
#include "video_fixture.h"

namespace videotest {
namespace {

using platform::Crtc;
using platform::MemRead;
using platform::PortIn;
using platform::PortOut;

uint8_t Bda(uint16_t offset) {
  return MemRead(platform::FarPtr{offset, 0x40});
}

class TextModeTest : public VideoTest {
 protected:
  void SetCrtc(uint8_t index, uint8_t value) {
    PortOut(0x3D4, index);
    PortOut(0x3D5, value);
  }
  // True when scan line y of the screen shows foreground at dot x.
  bool Lit(const platform::RgbImage& image, int x, int y, uint32_t background) {
    return image.At(x, y) != background;
  }
};

TEST_F(TextModeTest, ModeSetClearsOrKeepsTheScreen) {
  PutCell(3, 4, 'X', 0x1E);
  Int10(0x0083);  // bit 7: keep memory
  EXPECT_EQ(platform::TextMemory()[(3 * 80 + 4) * 2], 'X');
  Int10(0x0003);
  EXPECT_EQ(platform::TextMemory()[(3 * 80 + 4) * 2], 0x20);
  EXPECT_EQ(platform::TextMemory()[(3 * 80 + 4) * 2 + 1], 0x07);
  EXPECT_EQ(platform::TextMemory()[0x7FFE], 0x20);  // the whole 32 KB
}

TEST_F(TextModeTest, ModeSetResetsGeometryCursorAndPalette) {
  Int10(0x1112);
  Int10(0x0100, 0, 0x2000);  // hide the cursor
  vga().dac().SetColor(1, platform::DacColor{63, 0, 0});
  Int10(0x0003);
  EXPECT_EQ(Bda(0x49), 0x03);
  EXPECT_EQ(Bda(0x4A), 80);
  EXPECT_EQ(Bda(0x84), 24);
  EXPECT_EQ(Bda(0x85), 16);
  EXPECT_EQ(vga().crtc().CellHeight(), 16);
  EXPECT_EQ(vga().crtc().Offset(), 40);
  EXPECT_FALSE(vga().crtc().CursorDisabled());
  EXPECT_EQ(vga().crtc().CursorStartLine(), 13);
  EXPECT_EQ(vga().crtc().CursorEndLine(), 14);
  EXPECT_EQ(TextColour(1), 0x0000AAu);
  platform::Registers shape = Int10(0x0300);
  EXPECT_EQ(shape.cx, 0x0607);
}

TEST_F(TextModeTest, Font8x8LoadGivesFiftyRows) {
  Int10(0x0003);
  Int10(0x1112, 0x0000);
  EXPECT_EQ(vga().TextRows(), 50);
  EXPECT_EQ(vga().crtc().CellHeight(), 8);
  EXPECT_EQ(Bda(0x84), 49);
  EXPECT_EQ(Bda(0x85), 8);
  EXPECT_EQ(vga().crtc().CursorStartLine(), 6);
  EXPECT_EQ(vga().crtc().CursorEndLine(), 7);
  // Row 49 is drawn on the last eight scan lines with the 8x8 shapes.
  PutCell(49, 0, 0xDB, 0x0F);
  platform::RgbImage image = Render();
  EXPECT_EQ(image.height, 400);
  EXPECT_EQ(image.At(3, 392), 0xFFFFFFu);
  EXPECT_EQ(image.At(3, 399), 0xFFFFFFu);
  EXPECT_EQ(image.At(3, 391), 0x000000u);
}

TEST_F(TextModeTest, FontAddressPointsAtReadableRomBitmaps) {
  platform::Registers regs = Int10(0x1130, 0x0300);
  platform::FarPtr font{regs.bp, regs.es};
  EXPECT_GE(font.segment, 0xC000);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(
        MemRead(platform::FarPtr{static_cast<uint16_t>(font.offset + 'A' * 8 + i), font.segment}),
        platform::kRomFont8x8['A' * 8 + i]);
  // ROM: writes do not stick.
  platform::MemWrite(font, 0x5A);
  EXPECT_EQ(MemRead(font), platform::kRomFont8x8[0]);
}

TEST_F(TextModeTest, RenderShowsCellsInTheirColours) {
  PutCell(0, 0, 0xFE, 0x4E);  // small square, yellow on red
  PutCell(0, 1, 0xDB, 0x4E);  // full block
  platform::RgbImage image = Render();
  ASSERT_EQ(image.width, 720);
  EXPECT_EQ(image.At(0, 0), 0xAA0000u);
  EXPECT_EQ(image.At(3, 8), 0xFFFF55u);
  EXPECT_EQ(image.At(9, 0), 0xFFFF55u);
  EXPECT_EQ(image.At(16, 15), 0xFFFF55u);
}

TEST_F(TextModeTest, CellWidthFollowsTheSequencerClockingMode) {
  PutCell(0, 1, 0xDB, 0x0F);
  PutCell(0, 2, 0xC4, 0x0F);  // line graphics: the ninth dot repeats the eighth
  auto setClocking = [](uint8_t value) {
    PortOut(0x3C4, 0x01);
    PortOut(0x3C5, value);
  };
  setClocking(0x01);
  platform::RgbImage eight = Render();
  ASSERT_EQ(eight.width, 640);
  EXPECT_EQ(eight.At(7, 0), 0u);
  EXPECT_EQ(eight.At(8, 0), 0xFFFFFFu);  // column 1 starts at dot 8
  EXPECT_EQ(eight.At(15, 15), 0xFFFFFFu);
  setClocking(0x00);
  platform::RgbImage nine = Render();
  ASSERT_EQ(nine.width, 720);
  EXPECT_EQ(nine.At(8, 0), 0u);
  EXPECT_EQ(nine.At(17, 15), 0xFFFFFFu);
  int line = -1;
  for (int y = 0; y < 16 && line < 0; ++y)
    if (nine.At(18, y) != 0) line = y;
  ASSERT_GE(line, 0);
  EXPECT_EQ(nine.At(26, line), 0xFFFFFFu);
  // Without the attribute controller's line-graphics bit it is background.
  PortIn(0x3DA);
  PortOut(0x3C0, 0x30);
  PortOut(0x3C0, 0x08);
  EXPECT_EQ(Render().At(26, line), 0u);
  // 40 columns: every dot doubled.
  Int10(0x0001);
  setClocking(0x01);
  PutCell(0, 1, 0xDB, 0x0F);
  platform::RgbImage wide = Render();
  ASSERT_EQ(wide.width, 640);
  EXPECT_EQ(wide.At(15, 0), 0u);
  EXPECT_EQ(wide.At(16, 0), 0xFFFFFFu);
  EXPECT_EQ(wide.At(31, 0), 0xFFFFFFu);
}

class EightDotTextModeTest : public VideoTest {
 protected:
  EightDotTextModeTest() : VideoTest(platform::MachineConfig{.textDots = 8}) {}
};

TEST_F(EightDotTextModeTest, TextModeSetsProgramEightDotCells) {
  EXPECT_EQ(Render().width, 640);
  Int10(0x0013);
  EXPECT_EQ(vga().sequencer().Register(platform::Sequencer::kClockingMode) & 1, 1);  // graphics
  Int10(0x0003);
  EXPECT_EQ(Render().width, 640);
  Int10(0x1112);
  EXPECT_EQ(Render().width, 640);
}

TEST_F(TextModeTest, NinthColumnRepeatsLineGraphicsOnly) {
  PutCell(0, 0, 0xC4, 0x07);  // horizontal line: continues through dot 9
  PutCell(0, 1, 0xB3, 0x07);  // vertical line (below C0h): dot 9 blank
  PutCell(0, 2, 0xDF, 0x07);  // upper half block, last of the range
  PutCell(0, 3, 0xE0, 0x07);  // alpha, first after it
  platform::RgbImage image = Render();
  int lineRow = -1;
  for (int y = 0; y < 16 && lineRow < 0; ++y)
    if (image.At(0, y) != 0) lineRow = y;
  ASSERT_GE(lineRow, 0);
  EXPECT_NE(image.At(8, lineRow), 0u);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(image.At(9 + 8, y), 0u) << y;
  EXPECT_NE(image.At(18 + 8, 0), 0u);
  for (int y = 0; y < 16; ++y) EXPECT_EQ(image.At(27 + 8, y), 0u) << y;
}

TEST_F(TextModeTest, PresetRowScanMovesThePageUp) {
  // Row 0 all white blocks, row 25 (below the screen) too.
  for (int c = 0; c < 80; ++c) {
    PutCell(0, c, 0xDB, 0x0F);
    PutCell(25, c, 0xDB, 0x0C);
  }
  SetCrtc(Crtc::kPresetRowScan, 0xE5);  // bits 5-7 are not part of the scan
  EXPECT_EQ(vga().crtc().PresetRowScan(), 5);
  platform::RgbImage image = Shown(8);    // cursor off phase
  EXPECT_EQ(image.At(0, 10), 0xFFFFFFu);  // row 0's line 15
  EXPECT_EQ(image.At(0, 11), 0x000000u);  // row 1
  EXPECT_EQ(image.At(0, 394), 0x000000u);
  EXPECT_EQ(image.At(0, 395), 0xFF5555u);  // top of row 25
  EXPECT_EQ(image.At(0, 399), 0xFF5555u);
}

TEST_F(TextModeTest, PixelPanningMovesThePictureLeftByUpToACell) {
  Int10(0x0100, 0, 0x2000);
  PutCell(0, 0, 0xDB, 0x0E);
  PutCell(0, 80, 0xDB, 0x0C);  // the 81st cell of a 160-cell row
  SetCrtc(Crtc::kOffset, 80);
  auto setPanning = [](uint8_t value) {
    PortIn(0x3DA);
    PortOut(0x3C0, 0x33);  // index 13h, video on
    PortOut(0x3C0, value);
  };
  // 9-dot cells: 8 is no shift, 0-7 shift by 1-8.
  struct Case {
    uint8_t value;
    int shift;
  };
  for (Case c : {Case{0x08, 0}, Case{0x00, 1}, Case{0x03, 4}, Case{0x07, 8}}) {
    SCOPED_TRACE(int{c.value});
    setPanning(c.value);
    platform::RgbImage image = Shown();
    ASSERT_EQ(image.width, 720);
    // The full block fills all nine dots of cell 0; 9 - shift of them show.
    int lit = 0;
    while (lit < 720 && image.At(lit, 5) == 0xFFFF55u) ++lit;
    EXPECT_EQ(lit, 9 - c.shift);
    // The right edge shows the 81st cell's first dots.
    EXPECT_EQ(image.At(719, 5), c.shift > 0 ? 0xFF5555u : 0u);
    EXPECT_EQ(image.At(720 - c.shift - 1, 5), 0u);  // the 80th cell's ninth dot
  }
  // 8-dot cells: 0-7 shift by as many.
  PortOut(0x3C4, 0x01);
  PortOut(0x3C5, 0x01);
  setPanning(0x03);
  platform::RgbImage eight = Shown();
  ASSERT_EQ(eight.width, 640);
  EXPECT_EQ(eight.At(4, 5), 0xFFFF55u);
  EXPECT_EQ(eight.At(5, 5), 0u);
  EXPECT_EQ(eight.At(637, 5), 0xFF5555u);
  EXPECT_EQ(eight.At(636, 5), 0u);
  // A mode set puts the register back to no shift.
  Int10(0x0003);
  EXPECT_EQ(vga().attribute().Register(platform::AttributeController::kPanning), 0x08);
}

TEST_F(TextModeTest, LineCompareSplitsTheScreenBelowIt) {
  Int10(0x0100, 0, 0x2000);
  PutCell(0, 0, 0xDB, 0x0E);   // address 0: the split screen's first row
  PutCell(10, 0, 0xDB, 0x0C);  // where the top window starts
  SetCrtc(Crtc::kStartLow, 0);
  SetCrtc(Crtc::kStartHigh, 0);
  SetCrtc(Crtc::kStartLow, 10 * 80 & 0xFF);
  SetCrtc(Crtc::kStartHigh, 10 * 80 >> 8);
  EXPECT_EQ(vga().crtc().LineCompare(), 0x3FF);  // the mode set's: no split
  SetCrtc(Crtc::kPresetRowScan, 4);
  // Line compare 199 (bits 8 and 9 in the overflow and maximum scan line
  // registers cleared): lines 200-399 show from address 0, at row scan 0.
  SetCrtc(0x18, 199);
  SetCrtc(Crtc::kOverflow, 0x0F);
  SetCrtc(Crtc::kMaxScanLine, 0x0F);
  EXPECT_EQ(vga().crtc().LineCompare(), 199);
  platform::RgbImage image = Shown();
  EXPECT_EQ(image.At(0, 0), 0xFF5555u);  // row 10, from its line 4
  EXPECT_EQ(image.At(0, 11), 0xFF5555u);
  EXPECT_EQ(image.At(0, 12), 0u);
  EXPECT_EQ(image.At(0, 199), 0u);
  EXPECT_EQ(image.At(0, 200), 0xFFFF55u);
  EXPECT_EQ(image.At(0, 215), 0xFFFF55u);
  EXPECT_EQ(image.At(0, 216), 0u);
  // Panning moves both windows unless mode control bit 5 keeps the split still.
  PortIn(0x3DA);
  PortOut(0x3C0, 0x33);
  PortOut(0x3C0, 0x03);  // four dots
  image = Shown();
  EXPECT_EQ(image.At(5, 5), 0u);
  EXPECT_EQ(image.At(5, 205), 0u);
  PortOut(0x3C0, 0x30);
  PortOut(0x3C0, 0x2C);
  image = Shown();
  EXPECT_EQ(image.At(5, 5), 0u);
  EXPECT_EQ(image.At(5, 205), 0xFFFF55u);
  SetCrtc(Crtc::kOverflow, 0x1F);
  SetCrtc(Crtc::kMaxScanLine, 0x4F);
  EXPECT_EQ(vga().crtc().LineCompare(), 0x3C7);
}

TEST_F(TextModeTest, StartAddressAndOffsetPlaceTheRows) {
  PutCell(1, 0, 0xDB, 0x0E);     // row 1 at the 160-byte pitch
  PutCell(2, 40, 0xDB, 0x0D);    // with a 40-cell pitch: row 4, column 0
  SetCrtc(Crtc::kStartLow, 80);  // the display starts one row down
  EXPECT_EQ(Shown(8).At(0, 0), 0xFFFF55u);
  EXPECT_EQ(vga().TextCell(0, 0), 0x0EDB);
  SetCrtc(Crtc::kStartLow, 0);
  SetCrtc(Crtc::kOffset, 20);
  LetAFramePass();
  EXPECT_EQ(vga().TextCell(5, 0), 0x0DDB);
  EXPECT_EQ(Shown(8).At(0, 5 * 16), 0xFF55FFu);
}

TEST_F(TextModeTest, CursorFollowsItsRegistersAndBlinks) {
  PutCell(2, 5, ' ', 0x0A);
  Int10(0x0200, 0, 0, 0x0205);  // row 2, column 5
  EXPECT_EQ(vga().crtc().CursorLocation(), 2 * 80 + 5);
  const int x = 5 * 9;
  platform::RgbImage on = Render(0);
  EXPECT_EQ(on.At(x, 2 * 16 + 13), 0x55FF55u);  // underline in the cell's colour
  EXPECT_EQ(on.At(x + 8, 2 * 16 + 14), 0x55FF55u);
  EXPECT_EQ(on.At(x, 2 * 16 + 12), 0u);
  EXPECT_EQ(on.At(x, 2 * 16 + 15), 0u);
  EXPECT_EQ(Render(8).At(x, 2 * 16 + 13), 0u);  // off phase
  EXPECT_EQ(Render(16).At(x, 2 * 16 + 13), 0x55FF55u);
  // A block cursor written straight into the CRTC, then hidden by bit 5.
  SetCrtc(Crtc::kCursorStart, 0x00);
  SetCrtc(Crtc::kCursorEnd, 0x0F);
  EXPECT_EQ(Render(0).At(x, 2 * 16), 0x55FF55u);
  Int10(0x0100, 0, 0x2000);
  EXPECT_EQ(Render(0).At(x, 2 * 16 + 13), 0u);
  platform::Registers position = Int10(0x0300);
  EXPECT_EQ(position.dx, 0x0205);
}

TEST_F(TextModeTest, BlinkingCharactersToggleEvery16Frames) {
  PutCell(0, 0, 0xDB, 0x9F);  // blinking white on blue
  EXPECT_EQ(Render(0).At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(Render(15).At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(Render(16).At(0, 0), 0x0000AAu);
  EXPECT_EQ(Render(32).At(0, 0), 0xFFFFFFu);
  // With blink off (INT 10h 1003h BL=0) bit 7 brightens the background.
  Int10(0x1003, 0x0000);
  PutCell(0, 1, ' ', 0x9F);
  EXPECT_EQ(Render(16).At(9, 0), 0x5555FFu);
  EXPECT_EQ(Render(16).At(0, 0), 0xFFFFFFu);  // and nothing blinks
  // BL=1 and a mode set turn blink back on; so does the mode control
  // register written straight through 3C0h.
  Int10(0x1003, 0x0001);
  EXPECT_EQ(Render(16).At(9, 0), 0x0000AAu);
  Int10(0x1003, 0x0000);
  Int10(0x0083);
  EXPECT_TRUE(vga().attribute().BlinkEnabled());
  EXPECT_EQ(Render(16).At(0, 0), 0x0000AAu);
  PortIn(0x3DA);
  PortOut(0x3C0, 0x30);  // index 10h, video on
  PortOut(0x3C0, 0x04);  // line graphics, blink off
  EXPECT_EQ(Render(16).At(9, 0), 0x5555FFu);
}

TEST_F(TextModeTest, BlinkSwitchTakesOnlyZeroAndOneAndKeepsTheDataArea) {
  EXPECT_EQ(Bda(0x65), 0x29);  // mode 3's mode select value, blink on
  const struct {
    uint8_t bl;
    bool blink;
  } cases[] = {{0, false}, {2, false}, {1, true}, {0x80, true}, {0xFF, true}, {0, false}};
  for (const auto& c : cases) {
    Int10(0x1003, c.bl);
    EXPECT_EQ(vga().attribute().BlinkEnabled(), c.blink) << int{c.bl};
    EXPECT_EQ((Bda(0x65) & 0x20) != 0, c.blink) << int{c.bl};
    EXPECT_EQ(Bda(0x65) & ~0x20, 0x09) << int{c.bl};
  }
}

TEST_F(TextModeTest, FontLoadsEndTheDisplayWhereTheirRowsEnd) {
  const struct {
    uint16_t ax;
    int height;
    int rows;
  } cases[] = {{0x1111, 14, 28}, {0x1112, 8, 50}, {0x1114, 16, 25}, {0x1111, 14, 28}};
  for (const auto& c : cases) {
    Int10(c.ax);
    SCOPED_TRACE(std::to_string(c.ax));
    EXPECT_EQ(vga().crtc().DisplayLines(), c.rows * c.height);
    EXPECT_EQ(vga().TextRows(), c.rows);
    EXPECT_EQ(Bda(0x84), c.rows - 1);
    EXPECT_EQ(Bda(0x85), c.height);
  }
  // 28 rows of 14 lines: 392 lines shown, bit 8 of the end in 07h bit 1;
  // below them the border, not a 29th row.
  EXPECT_EQ(vga().crtc().Register(0x12), 391 & 0xFF);
  EXPECT_EQ(vga().crtc().Register(Crtc::kOverflow) & 0x42, 0x02);
  PutCell(27, 0, 0xDB, 0x0F);
  PutCell(28, 0, 0xDB, 0x0F);
  platform::RgbImage image = Render(8);
  EXPECT_EQ(image.At(0, 391), 0xFFFFFFu);
  EXPECT_EQ(image.At(0, 392), 0u);
  // The mode set puts the 400 lines back.
  Int10(0x0003);
  EXPECT_EQ(vga().crtc().DisplayLines(), 400);
}

TEST_F(TextModeTest, PelMaskAppliesToTextColours) {
  PutCell(0, 0, 0xDB, 0x0F);  // white: DAC register 3Fh
  EXPECT_EQ(Render().At(0, 0), 0xFFFFFFu);
  PortOut(0x3C6, 0x07);  // 3Fh & 07h: register 7, light grey
  EXPECT_EQ(Render().At(0, 0), 0xAAAAAAu);
  PortOut(0x3C6, 0xFF);
  EXPECT_EQ(Render().At(0, 0), 0xFFFFFFu);
}

TEST_F(TextModeTest, TeletypeWritesScrollsAndMovesTheCursor) {
  Int10(0x0003);
  Int10(0x0200, 0, 0, 0x1800);  // bottom row, column 0
  PutCell(24, 0, ' ', 0x1F);
  for (char c : std::string("AB\r\nC")) Int10(static_cast<uint16_t>(0x0E00 | uint8_t(c)));
  // "AB" went to row 24, then the line feed scrolled it up to row 23.
  EXPECT_EQ(platform::TextMemory()[(23 * 80) * 2], 'A');
  EXPECT_EQ(platform::TextMemory()[(23 * 80 + 1) * 2], 'B');
  EXPECT_EQ(platform::TextMemory()[(24 * 80) * 2], 'C');
  EXPECT_EQ(platform::TextMemory()[(24 * 80 + 1) * 2 + 1], 0x1F);  // new line's attribute
  EXPECT_EQ(Int10(0x0300).dx, 0x1801);
  Int10(0x0E08);  // backspace
  EXPECT_EQ(Int10(0x0300).dx, 0x1800);
}

}  // namespace
}  // namespace videotest
