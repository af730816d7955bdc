// Banked rows of the 256-colour VBE modes: where each row lands in the frame
// buffer, which window positions it asks for, and that nothing is written
// outside the 64 KB window.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "graphics_fixture.h"

namespace {

using zctest::BankRecordingDevice;

struct BankedCase {
  const char* name;
  uint16_t granularityKb;
  uint16_t mode;
  int16_t y, x, count;
  std::vector<uint16_t> banks;  // the positions SetBank was asked for, in order
  uint16_t firstWindowOffset;   // where the row's first byte shows in the window
};
void PrintTo(const BankedCase& c, std::ostream* os) {
  *os << c.name;
}

const BankedCase kBankedCases[] = {
    {"row_101_one_copy", 64, 0x101, 101, 0, 640, {0}, 101 * 640},
    // 256 bytes before the window's end, 384 after it.
    {"row_102_crosses", 64, 0x101, 102, 0, 640, {0, 1}, 0xFF00},
    // Starts within the last Width bytes: the window moves on although the
    // whole run fits before its end.
    {"row_102_short_run", 64, 0x101, 102, 0, 100, {0, 1}, 0xFF00},
    {"last_row_1280", 64, 0x107, 1023, 0, 1280, {19, 20}, 0x10000 - 1280},
    {"last_row_1024_at_4k", 4, 0x105, 767, 0, 1024, {191}, 0x0C00},
    {"last_row_1280_at_4k", 4, 0x107, 1023, 0, 1280, {319}, 0x0B00},
    {"mid_row_800_at_4k", 4, 0x103, 333, 17, 700, {65}, (333 * 800 + 17) % 4096},
    {"row_of_640x400", 64, 0x100, 399, 0, 640, {3}, (399 * 640) % 65536},
};

class BankedRowTest : public zctest::GraphicsTest,
                      public ::testing::WithParamInterface<BankedCase> {
 protected:
  BankedRowTest() : GraphicsTest(zctest::Granularity(GetParam().granularityKb)) {}
};

TEST_P(BankedRowTest, RowLandsAtItsFrameBufferOffset) {
  const BankedCase& c = GetParam();
  BankRecordingDevice device;
  device.Init(zirconia::FindMode(c.mode), true);
  ASSERT_EQ(device.Granularity, c.granularityKb);

  std::vector<uint8_t> row(c.count);
  for (int i = 0; i < c.count; ++i) row[i] = static_cast<uint8_t>(i * 7 + 3);
  device.banks.clear();
  device.PutRow(c.y, c.x, c.count, row.data());
  EXPECT_EQ(device.banks, c.banks);
  EXPECT_EQ(WindowPosition(), c.banks.back());
  EXPECT_EQ(device.GetBank(), c.banks.back());

  // The frame buffer holds the row and nothing beside it.
  uint32_t start = uint32_t(c.y) * device.Width + c.x;
  for (int i = 0; i < c.count; ++i)
    ASSERT_EQ(FrameByte(start + i, c.granularityKb), row[i]) << "pixel " << i;
  EXPECT_EQ(FrameByte(start - 1, c.granularityKb), 0);
  EXPECT_EQ(FrameByte(start + c.count, c.granularityKb), 0);

  // Seen through the window at the row's first position.
  SetWindow(c.banks.front());
  EXPECT_EQ(platform::MemRead(Window(c.firstWindowOffset)), row[0]);

  // GetRow takes the same road back.
  std::vector<uint8_t> back(c.count, 0xEE);
  device.banks.clear();
  device.GetRow(c.y, c.x, c.count, back.data());
  EXPECT_EQ(back, row);
  EXPECT_EQ(device.banks, c.banks);
}

INSTANTIATE_TEST_SUITE_P(Cases, BankedRowTest, ::testing::ValuesIn(kBankedCases),
                         [](const auto& info) { return std::string(info.param.name); });

class BankedGuardTest : public zctest::GraphicsTest {};

// Without a granularity from a VBE mode set (or with one larger than the
// window) the window is stepped 64 KB at a time, which is what a 64 KB
// adapter shows; nothing lands outside the window.
TEST_F(BankedGuardTest, GranularityOutsideTheWindowIsSteppedAs64K) {
  for (uint16_t granularity : {0, 128, 65535}) {
    BankRecordingDevice device;
    device.Init(zirconia::FindMode(0x101), true);
    device.SetGranularity(granularity);
    std::vector<uint8_t> row(640);
    std::iota(row.begin(), row.end(), uint8_t{1});
    device.PutRow(102, 0, 640, row.data());
    EXPECT_EQ(device.banks, (std::vector<uint16_t>{0, 1})) << granularity;
    for (int i = 0; i < 640; ++i) ASSERT_EQ(FrameByte(102 * 640 + i, 64), row[i]) << granularity;
    device.Done();
  }
}

// The 8-bit modes opened through the BIOS get no granularity from a VBE
// mode set; their rows still land where a 64 KB window puts them.
TEST_F(BankedGuardTest, BiosOpenedModeWithoutGranularity) {
  BankRecordingDevice device;
  device.Init(zirconia::FindMode(0x2E), true);
  ASSERT_EQ(CurrentMode(), 0x2E);
  ASSERT_EQ(device.Granularity, 0);
  std::vector<uint8_t> row(640);
  std::iota(row.begin(), row.end(), uint8_t{5});
  device.PutRow(479, 0, 640, row.data());
  EXPECT_EQ(device.banks, (std::vector<uint16_t>{4}));
  for (int i = 0; i < 640; ++i) ASSERT_EQ(FrameByte(479 * 640 + i, 64), row[i]);
}

// A hand-made entry that claims more pixels per row than the linear mode has
// cannot spill over the window's end into the memory above it.
TEST_F(BankedGuardTest, LinearRowNeverPassesTheWindowEnd) {
  const uint32_t above = 0xB0000;
  machine_.Ram()[above] = 0x5A;
  zirconia::GraphicsDevice device;
  device.Init(zirconia::ModeEntry{0x13, 1280, 200, 8}, true);
  std::vector<uint8_t> row(1280, 0x77);
  device.PutRow(199, 0, 1280, row.data());
  EXPECT_EQ(machine_.Ram()[above], 0x5A);
  EXPECT_EQ(platform::MemRead(Window(63999)), 0x77);
}

// An adapter whose window B cannot be positioned fails the first banked row.
class WindowBRefusedTest : public zctest::GraphicsTest {
 protected:
  static platform::MachineConfig Config() {
    platform::MachineConfig config;
    config.vesaWindowB = false;
    return config;
  }
  WindowBRefusedTest() : GraphicsTest(Config()) {}
};

TEST_F(WindowBRefusedTest, FirstBankedRowEndsTheProgram) {
  zirconia::GraphicsDevice device;
  ASSERT_EQ(EndCodeOf([&] { device.Init(zirconia::FindMode(0x101), true); }), std::nullopt);
  std::vector<uint8_t> row(640, 9);
  EXPECT_EQ(EndCodeOf([&] { device.PutRow(0, 0, 640, row.data()); }), 0);
  EXPECT_EQ(teletype_, "Graphics : 201 : Vesa error!");
}

}  // namespace
