// Text drawn from font memory (plane 2) as a VGA draws it: the ROM font a
// mode set loads, INT 10h 11h user and ROM loads of any height into any
// block, the character map select register (512 characters), and a font
// written by a program straight through the planes.
#include <vector>

#include "platform/fonts/rom_fonts.h"
#include "video_fixture.h"

namespace videotest {
namespace {

using platform::FarPtr;
using platform::PortOut;

constexpr FarPtr kTable{0x0000, 0x3000};  // where the tests put their font tables

// A glyph line no two nearby lines share, so a line shown from the wrong
// place is seen.
uint8_t Pattern(int code, int line) {
  return static_cast<uint8_t>(line * 37 + code * 11 + 5);
}

class FontMemoryTest : public VideoTest {
 protected:
  // No heap: the font tables lie where its arena would be, and the free
  // arena is out of bounds under the sanitizers.
  FontMemoryTest() : VideoTest(NoHeap()) {}
  static platform::MachineConfig NoHeap() {
    platform::MachineConfig config;
    config.heapBytes = 0;
    return config;
  }

  // INT 10h AH=11h with a table of `count` glyphs of `height` lines from
  // `first` on, each line Pattern(code, line).
  void LoadUserFont(uint8_t function, int first, int count, int height, uint8_t block) {
    std::vector<uint8_t> table;
    for (int c = 0; c < count; ++c)
      for (int line = 0; line < height; ++line) table.push_back(Pattern(first + c, line));
    platform::MemCopyIn(kTable, table.data(), table.size());
    platform::Registers regs;
    regs.ax = static_cast<uint16_t>(0x1100 | function);
    regs.bx = static_cast<uint16_t>(height << 8 | block);
    regs.cx = static_cast<uint16_t>(count);
    regs.dx = static_cast<uint16_t>(first);
    regs.es = kTable.segment;
    regs.bp = kTable.offset;
    Int10(regs);
  }
  // The eight dots of the cell at (row, column), scan line `line`, as a
  // glyph byte: bit 7 the leftmost, set where the foreground shows.
  uint8_t Dots(const platform::RgbImage& image, int row, int column, int line, int height) {
    uint8_t bits = 0;
    int y = row * height + line;
    for (int d = 0; d < 8; ++d)
      if (image.At(column * 9 + d, y) != 0) bits |= static_cast<uint8_t>(0x80 >> d);
    return bits;
  }
  void SetSequencer(uint8_t index, uint8_t value) {
    PortOut(0x3C4, index);
    PortOut(0x3C5, value);
  }
  void SetGraphics(uint8_t index, uint8_t value) {
    PortOut(0x3CE, index);
    PortOut(0x3CF, value);
  }
};

TEST_F(FontMemoryTest, TextModeSetsLoadTheRomFontIntoPlaneTwo) {
  const uint8_t* plane = vga().planes()[2].data();
  for (int line = 0; line < 16; ++line)
    EXPECT_EQ(plane['A' * 32 + line], platform::kRomFont8x16['A' * 16 + line]) << line;
  Int10(0x1112);
  for (int line = 0; line < 8; ++line)
    EXPECT_EQ(plane['A' * 32 + line], platform::kRomFont8x8['A' * 8 + line]) << line;
  // The picture comes from there: a glyph changed in plane 2 shows at once.
  Int10(0x0003);
  Int10(0x0100, 0, 0x2000);
  PutCell(0, 0, 'A', 0x07);
  vga().planes()[2]['A' * 32 + 3] = 0x81;
  EXPECT_EQ(Dots(Render(), 0, 0, 3, 16), 0x81);
}

TEST_F(FontMemoryTest, UserFontsOfAnyHeightSetTheCellAndAreDrawnLineForLine) {
  for (int height : {1, 5, 14, 19, 32}) {
    SCOPED_TRACE(height);
    Int10(0x0003);
    Int10(0x0100, 0, 0x2000);  // no cursor
    LoadUserFont(0x10, 'A', 2, height, 0);
    EXPECT_EQ(vga().crtc().CellHeight(), height);
    EXPECT_EQ(MemRead(FarPtr{0x85, 0x40}), height);
    EXPECT_EQ(MemRead(FarPtr{0x84, 0x40}), static_cast<uint8_t>(400 / height - 1));
    PutCell(0, 0, 'A', 0x07);
    PutCell(1, 1, 'B', 0x07);
    PutCell(1, 2, 'C', 0x07);  // not loaded: the ROM 'C' line for line
    platform::RgbImage image = Render();
    for (int line = 0; line < height; ++line) {
      EXPECT_EQ(Dots(image, 0, 0, line, height), Pattern('A', line)) << line;
      if (height + line < 400) {
        EXPECT_EQ(Dots(image, 1, 1, line, height), Pattern('B', line)) << line;
        uint8_t rom = line < 16 ? platform::kRomFont8x16['C' * 16 + line] : 0;
        EXPECT_EQ(Dots(image, 1, 2, line, height), rom) << line;
      }
    }
  }
}

TEST_F(FontMemoryTest, LoadsWithoutRecalculationKeepTheCellAndBadHeightsAreRefused) {
  Int10(0x0100, 0, 0x2000);
  LoadUserFont(0x00, 'A', 1, 6, 0);
  EXPECT_EQ(vga().crtc().CellHeight(), 16);
  PutCell(0, 0, 'A', 0x07);
  platform::RgbImage image = Render();
  for (int line = 0; line < 6; ++line) EXPECT_EQ(Dots(image, 0, 0, line, 16), Pattern('A', line));
  // Lines 6-15 keep what the ROM font left there.
  EXPECT_EQ(Dots(image, 0, 0, 9, 16), platform::kRomFont8x16['A' * 16 + 9]);
  for (int height : {0, 33}) {
    LoadUserFont(0x10, 'A', 1, height, 0);
    EXPECT_EQ(vga().crtc().CellHeight(), 16) << height;
  }
  // The ROM sets: 1111h gives 14-line cells in the 8x14 shapes, 1101h
  // loads them only.
  Int10(0x1111);
  EXPECT_EQ(vga().crtc().CellHeight(), 14);
  EXPECT_EQ(MemRead(FarPtr{0x84, 0x40}), 27);
  image = Render();
  for (int line = 0; line < 14; ++line)
    EXPECT_EQ(Dots(image, 0, 0, line, 14), platform::kRomFont8x14['A' * 14 + line]) << line;
  Int10(0x1114);
  Int10(0x1102);
  EXPECT_EQ(vga().crtc().CellHeight(), 16);
  EXPECT_EQ(Dots(Render(), 0, 0, 2, 16), platform::kRomFont8x8['A' * 8 + 2]);
}

TEST_F(FontMemoryTest, CharacterMapSelectGivesAttributeBitThreeASecondFont) {
  Int10(0x0100, 0, 0x2000);
  PutCell(0, 0, 'A', 0x0F);  // attribute bit 3 set: map A
  PutCell(0, 1, 'A', 0x07);  // clear: map B
  struct Case {
    uint8_t block;      // where the second font goes
    uint8_t mapSelect;  // INT 10h 1103h BL
  };
  // Map A in bits 5, 3-2: block 1 is 04h, block 4 is 20h, block 7 is 2Ch.
  for (Case c : {Case{1, 0x04}, Case{4, 0x20}, Case{7, 0x2C}}) {
    SCOPED_TRACE(int{c.block});
    LoadUserFont(0x00, 'A', 1, 16, c.block);
    Int10(0x1103, c.mapSelect);
    platform::RgbImage image = Render();
    for (int line = 0; line < 16; ++line) {
      EXPECT_EQ(Dots(image, 0, 0, line, 16), Pattern('A', line)) << line;
      EXPECT_EQ(Dots(image, 0, 1, line, 16), platform::kRomFont8x16['A' * 16 + line]) << line;
    }
    // Map B in bits 4, 1-0 takes the same block for the other attributes.
    SetSequencer(0x03, static_cast<uint8_t>((c.block & 3) | (c.block & 4) << 2));
    image = Render();
    EXPECT_EQ(Dots(image, 0, 0, 4, 16), platform::kRomFont8x16['A' * 16 + 4]);
    EXPECT_EQ(Dots(image, 0, 1, 4, 16), Pattern('A', 4));
    Int10(0x1103, 0x00);
  }
  // A mode set goes back to one font.
  Int10(0x1103, 0x04);
  Int10(0x0003);
  EXPECT_EQ(vga().sequencer().Register(platform::Sequencer::kCharacterMapSelect), 0);
}

TEST_F(FontMemoryTest, AProgramWritesAFontThroughThePlanes) {
  Int10(0x0100, 0, 0x2000);
  PutCell(0, 0, 'A', 0x07);
  // Plane 2 at A000h, sequential addressing, as font loaders set it.
  SetSequencer(0x02, 0x04);
  SetSequencer(0x04, 0x07);
  SetGraphics(0x04, 0x02);
  SetGraphics(0x05, 0x00);
  SetGraphics(0x06, 0x04);
  for (int line = 0; line < 16; ++line)
    platform::MemWrite(FarPtr{static_cast<uint16_t>('A' * 32 + line), 0xA000}, Pattern('A', line));
  EXPECT_EQ(platform::MemRead(FarPtr{'A' * 32 + 3, 0xA000}), Pattern('A', 3));
  // Back to text addressing: B800h again, nothing at A000h.
  SetSequencer(0x02, 0x03);
  SetSequencer(0x04, 0x03);
  SetGraphics(0x04, 0x00);
  SetGraphics(0x05, 0x10);
  SetGraphics(0x06, 0x0E);
  EXPECT_EQ(platform::MemRead(FarPtr{'A' * 32 + 3, 0xA000}), 0xFF);
  platform::RgbImage image = Render();
  for (int line = 0; line < 16; ++line)
    EXPECT_EQ(Dots(image, 0, 0, line, 16), Pattern('A', line)) << line;
}

}  // namespace
}  // namespace videotest
