// The DAC's ports and the palettes a mode set loads.
#include "platform/vga/dac.h"

#include "video_fixture.h"

namespace videotest {
namespace {

using platform::DacColor;
using platform::PortIn;
using platform::PortOut;

class DacTest : public VideoTest {};

TEST_F(DacTest, WritesAdvanceAfterBlueAndKeepSixBits) {
  PortOut(0x3C8, 0xFE);
  // Two whole entries, then a third that wraps to register 0; levels above
  // 63 lose their top bits.
  const uint8_t bytes[] = {1, 2, 3, 0x41, 0x82, 0xFF, 10, 20, 30};
  for (uint8_t b : bytes) PortOut(0x3C9, b);
  EXPECT_EQ(vga().dac().Color(0xFE), (DacColor{1, 2, 3}));
  EXPECT_EQ(vga().dac().Color(0xFF), (DacColor{0x01, 0x02, 0x3F}));
  EXPECT_EQ(vga().dac().Color(0x00), (DacColor{10, 20, 30}));
  EXPECT_EQ(PortIn(0x3C8), 0x01);
}

TEST_F(DacTest, ReadsAdvanceAfterBlueFromTheReadIndex) {
  vga().dac().SetColor(7, DacColor{11, 12, 13});
  vga().dac().SetColor(8, DacColor{21, 22, 23});
  PortOut(0x3C7, 7);
  uint8_t read[6];
  for (uint8_t& r : read) r = PortIn(0x3C9);
  EXPECT_EQ((std::vector<uint8_t>(read, read + 6)), (std::vector<uint8_t>{11, 12, 13, 21, 22, 23}));
  EXPECT_EQ(PortIn(0x3C7), 0x03);  // the DAC is in read state
}

TEST_F(DacTest, AnIndexWriteRestartsTheComponentCount) {
  PortOut(0x3C8, 5);
  PortOut(0x3C9, 40);  // red only, then a new index
  PortOut(0x3C8, 6);
  PortOut(0x3C9, 1);
  PortOut(0x3C9, 2);
  PortOut(0x3C9, 3);
  EXPECT_EQ(vga().dac().Color(6), (DacColor{1, 2, 3}));
  EXPECT_NE(vga().dac().Color(5).red, 40);
}

TEST_F(DacTest, TextModeColoursGoThroughTheAttributePalette) {
  Int10(0x0003);
  const uint8_t expectedIndex[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga().attribute().DacIndex(i), expectedIndex[i]) << i;
  EXPECT_EQ(TextColour(0x1), 0x0000AAu);  // blue
  EXPECT_EQ(TextColour(0x6), 0xAA5500u);  // brown
  EXPECT_EQ(TextColour(0x7), 0xAAAAAAu);
  EXPECT_EQ(TextColour(0x8), 0x555555u);
  EXPECT_EQ(TextColour(0xE), 0xFFFF55u);  // yellow
  EXPECT_EQ(TextColour(0xF), 0xFFFFFFu);
}

TEST_F(DacTest, Mode13hLoadsTheDefault256ColourTable) {
  Int10(0x0013);
  const platform::Dac& dac = vga().dac();
  EXPECT_EQ(dac.Color(6), (DacColor{42, 21, 0}));
  EXPECT_EQ(dac.Color(12), (DacColor{63, 21, 21}));
  EXPECT_EQ(dac.Color(16), (DacColor{0, 0, 0}));  // grey ramp
  EXPECT_EQ(dac.Color(24), (DacColor{28, 28, 28}));
  EXPECT_EQ(dac.Color(31), (DacColor{63, 63, 63}));
  EXPECT_EQ(dac.Color(32), (DacColor{0, 0, 63}));    // hues start at blue
  EXPECT_EQ(dac.Color(36), (DacColor{63, 0, 63}));   // magenta
  EXPECT_EQ(dac.Color(40), (DacColor{63, 0, 0}));    // red
  EXPECT_EQ(dac.Color(44), (DacColor{63, 63, 0}));   // yellow
  EXPECT_EQ(dac.Color(48), (DacColor{0, 63, 0}));    // green
  EXPECT_EQ(dac.Color(52), (DacColor{0, 63, 63}));   // cyan
  EXPECT_EQ(dac.Color(55), (DacColor{0, 16, 63}));   // last before blue again
  EXPECT_EQ(dac.Color(56), (DacColor{31, 31, 63}));  // less saturated ramp
  EXPECT_EQ(dac.Color(104), (DacColor{0, 0, 28}));   // darker ramps
  EXPECT_EQ(dac.Color(176), (DacColor{0, 0, 16}));
  EXPECT_EQ(dac.Color(247), (DacColor{11, 12, 16}));  // the ramp ends just short of blue
  EXPECT_EQ(dac.Color(248), (DacColor{0, 0, 0}));
}

TEST_F(DacTest, ReadDacBlockFillsTheBuffer) {
  vga().dac().SetColor(9, DacColor{5, 6, 7});
  vga().dac().SetColor(10, DacColor{8, 9, 10});
  auto* buffer = static_cast<uint8_t*>(platform::HeapTake(6));
  platform::FarPtr at = platform::AddressOf(buffer);
  platform::Registers regs;
  regs.ax = 0x1017;
  regs.bx = 9;
  regs.cx = 2;
  regs.es = at.segment;
  regs.dx = at.offset;
  Int10(regs);
  EXPECT_EQ((std::vector<uint8_t>(buffer, buffer + 6)), (std::vector<uint8_t>{5, 6, 7, 8, 9, 10}));
  platform::HeapGive(buffer, 6);
}

}  // namespace
}  // namespace videotest
