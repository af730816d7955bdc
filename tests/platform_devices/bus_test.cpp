// The machine's port bus and its memories as a program finds them at
// power-on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/pc.h"
#include "platform/vga/vga.h"
#include "support/machine_test.h"

namespace {

class BusTest : public zctest::MachineTest {
 protected:
  // No heap: the test reads all of conventional memory, and the free heap
  // arena is out of bounds under the sanitizers.
  BusTest() : MachineTest(NoHeap(), Start::PoweredOn) {}
  static platform::MachineConfig NoHeap() {
    platform::MachineConfig config;
    config.heapBytes = 0;
    return config;
  }
};

TEST_F(BusTest, PortsWithoutAHandlerReadFFAndIgnoreWrites) {
  using platform::PortIn;
  using platform::PortOut;
  PortOut(0x3C8, 0x21);
  PortOut(0x7C8, 0x55);  // above the 10 decoded bits: its own, empty port
  EXPECT_EQ(PortIn(0x3C8), 0x21);
  EXPECT_EQ(PortIn(0x7C8), 0xFF);
  EXPECT_EQ(PortIn(0x0000), 0xFF);
  EXPECT_EQ(PortIn(0xFFFF), 0xFF);
  EXPECT_EQ(PortIn(0x3C2), 0xFF);  // misc output: write-only at 3C2h
}

TEST_F(BusTest, ARegisteredPortReachesItsLatestHandler) {
  uint8_t written = 0;
  machine_.RegisterPort(0xFFFF, {[] { return uint8_t{1}; }, [&](uint8_t v) { written = v; }});
  EXPECT_EQ(platform::PortIn(0xFFFF), 1);
  platform::PortOut(0xFFFF, 9);
  EXPECT_EQ(written, 9);
  machine_.RegisterPort(0xFFFF, {[] { return uint8_t{2}; }, nullptr});
  EXPECT_EQ(platform::PortIn(0xFFFF), 2);
  platform::PortOut(0xFFFF, 7);  // the new handler has no write side
  EXPECT_EQ(written, 9);
  EXPECT_EQ(platform::PortIn(0x3C8), 0x00);  // the others keep theirs
}

TEST_F(BusTest, VideoAndConventionalMemoryReadZeroUntilWritten) {
  platform::Vga& vga = machine_.vga();
  vga.LinearMemory()[platform::kLinearMemoryBytes - 1] = 0xAB;
  vga.planes()[3][0xFFFF] = 0xCD;
  machine_.Write8(0x9FFFF, 0xEF);
  const uint8_t* linear = vga.LinearMemory();
  EXPECT_TRUE(std::all_of(linear, linear + platform::kLinearMemoryBytes - 1,
                          [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(linear[platform::kLinearMemoryBytes - 1], 0xAB);
  // Plane 2 holds the character generator the text mode set loaded.
  for (int plane : {0, 1, 3}) {
    const auto& bytes = vga.planes()[plane];
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), plane == 3 ? 0xFFFF : 0x10000) << plane;
  }
  // Conventional memory above the BIOS data area, as DOS hands it over.
  const uint8_t* ram = machine_.Ram();
  EXPECT_TRUE(std::all_of(ram + 0x600, ram + 0x9FFFF, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(machine_.Read8(0x9FFFF), 0xEF);
}

}  // namespace
