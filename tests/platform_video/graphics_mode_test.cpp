// Graphics modes: the BIOS pixel services in every mode of the graphics
// device's table, the planar path through the Graphics Controller, and what
// the renderer makes of each memory layout.
#include <iomanip>

#include "platform/bios/video_bios.h"
#include "platform/fonts/rom_fonts.h"
#include "video_fixture.h"

namespace videotest {
namespace {

using platform::FarPtr;
using platform::MemRead;
using platform::MemWrite;
using platform::PortOut;

struct ModeCase {
  uint16_t mode;
  int width;
  int height;
  std::vector<uint8_t> colours;  // written and read back
};
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << "mode " << std::hex << std::uppercase << std::setfill('0') << std::setw(2) << c.mode
      << "h " << std::dec << c.width << "x" << c.height;
}

platform::MachineConfig AllVbeModes() {
  platform::MachineConfig config;
  config.vesaModes = {0x100, 0x101, 0x103, 0x105, 0x107};
  return config;
}

class PixelRoundTripTest : public VideoTest, public ::testing::WithParamInterface<ModeCase> {
 protected:
  PixelRoundTripTest() : VideoTest(AllVbeModes()) {}
  void SetMode(uint16_t mode) {
    if (mode < 0x100) {
      Int10(mode & 0xFF);
    } else {
      ASSERT_EQ(Int10(0x4F02, mode).ax, 0x004F);
    }
  }
};

TEST_P(PixelRoundTripTest, WrittenPixelsReadBackAndShow) {
  const ModeCase& c = GetParam();
  SetMode(c.mode);
  ASSERT_EQ(vga().Mode().width, c.width);
  ASSERT_EQ(vga().Mode().height, c.height);
  // Points at both edges, on even and odd rows, inside one byte and across.
  const std::pair<int, int> points[] = {{0, 0},
                                        {1, 1},
                                        {c.width - 1, 0},
                                        {c.width / 2 + 3, c.height / 2 + 1},
                                        {5, c.height - 1},
                                        {c.width - 1, c.height - 1}};
  std::size_t n = 0;
  for (auto [x, y] : points) {
    uint8_t colour = c.colours[n++ % c.colours.size()];
    Int10(static_cast<uint16_t>(0x0C00 | colour), 0, static_cast<uint16_t>(x),
          static_cast<uint16_t>(y));
  }
  platform::RgbImage image = Render();
  ASSERT_EQ(image.width, c.width);
  ASSERT_EQ(image.height, c.height);
  n = 0;
  for (auto [x, y] : points) {
    uint8_t colour = c.colours[n++ % c.colours.size()];
    platform::Registers read = Int10(0x0D00, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    EXPECT_EQ(read.al(), colour) << "at " << x << "," << y;
    // The renderer agrees with the BIOS about where the pixel lives.
    uint8_t dacIndex = vga().Mode().bits == 8 ? colour : vga().attribute().DacIndex(colour);
    EXPECT_EQ(image.At(x, y), platform::DacToRgb(vga().dac().Color(dacIndex))) << x << "," << y;
  }
  // Neighbours stay 0.
  EXPECT_EQ(Int10(0x0D00, 0, 2, 1).al(), 0);
  // Outside the screen: nothing written, 0 read.
  Int10(0x0C01, 0, static_cast<uint16_t>(c.width), 0);
  EXPECT_EQ(Int10(0x0D00, 0, static_cast<uint16_t>(c.width), 0).al(), 0);
}

const std::vector<uint8_t> k16 = {0x0F, 0x01, 0x0A, 0x05, 0x0C, 0x09};
const std::vector<uint8_t> k256 = {0xFF, 0x01, 0x80, 0x7E, 0x33, 0xC4};

INSTANTIATE_TEST_SUITE_P(
    ModeTable, PixelRoundTripTest,
    ::testing::Values(ModeCase{0x04, 320, 200, {3, 1, 2, 3, 2, 1}}, ModeCase{0x06, 640, 200, {1}},
                      ModeCase{0x0D, 320, 200, k16}, ModeCase{0x0E, 640, 200, k16},
                      ModeCase{0x0F, 640, 350, {5, 1, 4, 5, 1, 4}}, ModeCase{0x10, 640, 350, k16},
                      ModeCase{0x11, 640, 480, {1}}, ModeCase{0x12, 640, 480, k16},
                      ModeCase{0x13, 320, 200, k256}, ModeCase{0x100, 640, 400, k256},
                      ModeCase{0x101, 640, 480, k256}, ModeCase{0x103, 800, 600, k256},
                      ModeCase{0x105, 1024, 768, k256}, ModeCase{0x107, 1280, 1024, k256},
                      ModeCase{0x2E, 640, 480, k256}, ModeCase{0x29, 800, 600, k16},
                      ModeCase{0x30, 800, 600, k256}, ModeCase{0x37, 1024, 768, k16},
                      ModeCase{0x38, 1024, 768, k256}, ModeCase{0x3D, 1280, 1024, k16}),
    [](const ::testing::TestParamInfo<ModeCase>& info) {
      char name[16];
      std::snprintf(name, sizeof name, "Mode%03X", info.param.mode);
      return std::string(name);
    });

class PlanarTest : public VideoTest {
 protected:
  void Gc(uint8_t index, uint8_t value) {
    PortOut(0x3CE, index);
    PortOut(0x3CF, value);
  }
  uint8_t PixelAt(int x, int y) {
    return Int10(0x0D00, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y)).al();
  }
};

TEST_F(PlanarTest, WriteMode2WithLatchesChangesOnlyTheMaskedPixel) {
  Int10(0x0012);
  for (int x = 0; x < 8; ++x) Int10(0x0C06, 0, static_cast<uint16_t>(x), 0);  // a byte of colour 6
  Gc(0x05, 0x02);                                                             // write mode 2
  Gc(0x03, 0x00);  // no rotation, replace
  Gc(0x08, 0x20);  // bit mask: pixel 2
  FarPtr byte{0, 0xA000};
  (void)MemRead(byte);   // load the latches
  MemWrite(byte, 0xF9);  // colour 9 (only the low four bits count)
  EXPECT_EQ(PixelAt(1, 0), 6);
  EXPECT_EQ(PixelAt(2, 0), 9);
  EXPECT_EQ(PixelAt(3, 0), 6);
  // Without the latch read, the other bits take stale latches instead.
  Gc(0x08, 0x01);
  FarPtr other{80, 0xA000};  // row 1, still blank
  MemWrite(other, 0x0C);
  EXPECT_EQ(PixelAt(7, 1), 0x0C);
  EXPECT_EQ(PixelAt(6, 1), 6);  // latches of row 0 leaked in, as on the hardware
}

TEST_F(PlanarTest, ReadMapSelectPicksThePlane) {
  Int10(0x0012);
  Int10(0x0C05, 0, 0, 0);  // planes 0 and 2
  for (int plane = 0; plane < 4; ++plane) {
    Gc(0x04, static_cast<uint8_t>(plane));
    EXPECT_EQ(MemRead(FarPtr{0, 0xA000}), (plane == 0 || plane == 2) ? 0x80 : 0x00) << plane;
  }
}

TEST_F(PlanarTest, MapMaskAndLogicalFunctionApplyInWriteMode0) {
  Int10(0x0012);
  PortOut(0x3C4, 0x02);
  PortOut(0x3C5, 0x02);  // plane 1 only
  MemWrite(FarPtr{1, 0xA000}, 0xF0);
  EXPECT_EQ(vga().planes()[1][1], 0xF0);
  EXPECT_EQ(vga().planes()[0][1], 0x00);
  Gc(0x03, 0x18);  // XOR with the latches
  (void)MemRead(FarPtr{1, 0xA000});
  MemWrite(FarPtr{1, 0xA000}, 0xFF);
  EXPECT_EQ(vga().planes()[1][1], 0x0F);
}

TEST_F(PlanarTest, RenderedColoursFollowTheAttributePalette) {
  Int10(0x0012);
  Int10(0x0C03, 0, 10, 10);
  EXPECT_EQ(Render().At(10, 10), 0x00AAAAu);
  Int10(0x1000, 0x3C03);  // palette register 3 -> DAC 3Ch
  EXPECT_EQ(Render().At(10, 10), 0xFF5555u);
}

TEST_F(PlanarTest, XorBitTogglesPixels) {
  Int10(0x0012);
  Int10(0x0C05, 0, 4, 4);
  Int10(0x0C83, 0, 4, 4);  // 5 xor 3
  EXPECT_EQ(PixelAt(4, 4), 6);
}

TEST_F(VideoTest, Mode13hIsLinearThroughTheDac) {
  Int10(0x0013);
  MemWrite(FarPtr{199 * 320 + 319, 0xA000}, 0x21);
  vga().dac().SetColor(0x21, platform::DacColor{63, 32, 1});
  platform::RgbImage image = Render();
  EXPECT_EQ(image.At(319, 199), 0xFF8204u);
  EXPECT_EQ(Int10(0x0D00, 0, 319, 199).al(), 0x21);
}

TEST_F(VideoTest, GraphicsTeletypeDrawsTheRomFont) {
  Int10(0x0013);
  Int10(0x0200, 0, 0, 0x0102);  // row 1, column 2
  Int10(0x0EDB, 0x000E);        // full block in colour 14
  for (int y = 8; y < 16; ++y)
    for (int x = 16; x < 24; ++x) ASSERT_EQ(Int10(0x0D00, 0, uint16_t(x), uint16_t(y)).al(), 14);
  EXPECT_EQ(Int10(0x0D00, 0, 24, 8).al(), 0);
  EXPECT_EQ(Int10(0x0300).dx, 0x0103);
}

TEST_F(VideoTest, GraphicsCharactersAreTallOnTallScreens) {
  // 8x16 on 480 lines, 8x14 on 350, 8x8 on 200: the row count, the cell
  // height, INT 43h and the glyph the teletype draws (in colour 15).
  const struct {
    uint8_t mode;
    int rows;
    int height;
    const uint8_t* font;
  } cases[] = {
      {0x12, 30, 16, platform::kRomFont8x16.data()},
      {0x10, 25, 14, platform::kRomFont8x14.data()},
      {0x0D, 25, 8, platform::kRomFont8x8.data()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.mode});
    Int10(c.mode);
    EXPECT_EQ(MemRead(FarPtr{0x84, 0x40}), c.rows - 1);
    EXPECT_EQ(MemRead(FarPtr{0x85, 0x40}), c.height);
    const FarPtr table = platform::GetInterruptVector(0x43);
    EXPECT_EQ(
        MemRead(FarPtr{static_cast<uint16_t>(table.offset + 'M' * c.height + 4), table.segment}),
        c.font['M' * c.height + 4]);
    Int10(0x0200, 0, 0, 0x0100);  // row 1, column 0
    Int10(0x0E4D, 0x000F);        // 'M'
    for (int line = 0; line < c.height; ++line) {
      uint8_t dots = 0;
      for (int x = 0; x < 8; ++x)
        if (Int10(0x0D00, 0, uint16_t(x), uint16_t(c.height + line)).al() == 15)
          dots |= static_cast<uint8_t>(0x80 >> x);
      EXPECT_EQ(dots, c.font['M' * c.height + line]) << line;
    }
    // The last row scrolls up at a line feed there.
    Int10(0x0200, 0, 0, static_cast<uint16_t>((c.rows - 1) << 8));
    Int10(0x0E0A);
    EXPECT_EQ(Int10(0x0300).dx >> 8, c.rows - 1);
  }
}

TEST_F(VideoTest, ModeDescriptionNamesTheMode) {
  EXPECT_EQ(platform::ModeDescription(vga()), "text mode 03h 80x25");
  Int10(0x1112);
  EXPECT_EQ(platform::ModeDescription(vga()), "text mode 03h 80x50");
  Int10(0x0013);
  EXPECT_EQ(platform::ModeDescription(vga()), "graphics mode 13h 320x200x256");
  ASSERT_EQ(Int10(0x4F02, 0x101).ax, 0x004F);
  EXPECT_EQ(platform::ModeDescription(vga()), "graphics mode 101h 640x480x256");
}

}  // namespace
}  // namespace videotest
