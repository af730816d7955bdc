// Opening and closing modes, the viewport, the palette and the error report
// of the graphics device.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "graphics_fixture.h"

namespace {

using zirconia::DeviceColour;
using zirconia::FindMode;
using zirconia::GraphicsDevice;

constexpr DeviceColour kWhite{63, 63, 63};

class DeviceTest : public zctest::GraphicsTest {};

TEST_F(DeviceTest, OpensFromTextModeAndGivesItBack) {
  GraphicsDevice device;
  device.Init(FindMode(0x13), true);
  EXPECT_EQ(device.SavedMode, 3);
  EXPECT_EQ(CurrentMode(), 0x13);
  EXPECT_EQ(device.MaxX(), 319);
  EXPECT_EQ(device.MaxY(), 199);
  EXPECT_EQ(device.ColourMask, 255);
  EXPECT_EQ(Dac(255), kWhite);
  EXPECT_FALSE(device.Font.IsNull());
  EXPECT_EQ(device.CharWidth, 8);

  TakeCalls();
  device.Done();
  std::vector<platform::Registers> calls = TakeCalls();
  EXPECT_EQ(CurrentMode(), 3);
  ASSERT_TRUE(SetsAMode(calls));
  bool clearingSet = false;
  for (const auto& regs : calls) clearingSet |= regs.ax == 0x0003;
  EXPECT_TRUE(clearingSet) << "mode 3 set again with video memory cleared";

  // Closed: a second Done changes nothing, nor does one on a fresh device.
  device.Done();
  GraphicsDevice fresh;
  fresh.Done();
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(DeviceTest, DoneInTheSavedModeSetsNoMode) {
  GraphicsDevice device;
  device.Init(FindMode(0x13), true);
  SetBiosMode(3);
  TakeCalls();
  device.Done();
  EXPECT_FALSE(SetsAMode(TakeCalls()));
}

TEST_F(DeviceTest, InitInTheCurrentModeKeepsOrClearsTheScreen) {
  for (bool clear : {false, true}) {
    SetBiosMode(0x13);
    platform::MemFill(Window(0), 0x21, 64000);
    SetDac(255, DeviceColour{1, 2, 3});
    TakeCalls();
    GraphicsDevice device;
    device.Init(FindMode(0x13), clear);
    EXPECT_FALSE(SetsAMode(TakeCalls())) << clear;
    uint8_t expected = clear ? 0 : 0x21;
    EXPECT_EQ(platform::MemRead(Window(0)), expected) << clear;
    EXPECT_EQ(platform::MemRead(Window(63999)), expected) << clear;
    EXPECT_EQ(device.ViewX2, 319);
    EXPECT_EQ(device.ViewY2, 199);
    EXPECT_EQ(Dac(255), kWhite) << clear;
  }
}

TEST_F(DeviceTest, VbeModeTakesItsGranularity) {
  GraphicsDevice device;
  device.Init(FindMode(0x105), true);
  EXPECT_EQ(CurrentMode(), 0x105);
  EXPECT_EQ(device.Granularity, 64);
  device.Done();
  EXPECT_EQ(CurrentMode(), 3);
  EXPECT_EQ(device.Granularity, 64) << "a BIOS mode set keeps it";
}

TEST_F(DeviceTest, ViewportBounds) {
  struct Case {
    int16_t x1, y1, x2, y2;
    bool valid;
  };
  const Case cases[] = {
      {0, 0, 319, 199, true},   {0, 0, 320, 199, false},  {0, 0, 319, 200, false},
      {7, 9, 7, 9, true},       {8, 0, 7, 199, false},    {0, 9, 319, 8, false},
      {-1, 0, 319, 199, false}, {0, -1, 319, 199, false}, {0, 0, -1, 199, false},
  };
  GraphicsDevice device;
  device.Init(FindMode(0x13), true);
  for (const Case& c : cases) {
    std::optional<int> end = EndCodeOf([&] { device.SetViewport(c.x1, c.y1, c.x2, c.y2); });
    EXPECT_EQ(end.has_value(), !c.valid) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    if (c.valid) {
      EXPECT_EQ(device.ViewMaxX(), c.x2 - c.x1);
    }
  }
}

TEST_F(DeviceTest, RowsAreRelativeToTheViewport) {
  GraphicsDevice device;
  device.Init(FindMode(0x13), true);
  device.SetViewport(100, 50, 109, 59);
  device.BackColour = 0x33;
  device.ClearViewport();
  EXPECT_EQ(platform::MemRead(Window(50 * 320 + 100)), 0x33);
  EXPECT_EQ(platform::MemRead(Window(59 * 320 + 109)), 0x33);
  EXPECT_EQ(platform::MemRead(Window(50 * 320 + 99)), 0);
  EXPECT_EQ(platform::MemRead(Window(60 * 320 + 100)), 0);
  const uint8_t row[3] = {7, 8, 9};
  device.PutRow(0, 8, 3, row);  // the viewport's last two columns
  EXPECT_EQ(platform::MemRead(Window(50 * 320 + 108)), 7);
  EXPECT_EQ(platform::MemRead(Window(50 * 320 + 109)), 8);
  EXPECT_EQ(platform::MemRead(Window(50 * 320 + 110)), 0);
}

TEST_F(DeviceTest, PaletteOfAnEgaModeGoesToItsMappedRegisters) {
  GraphicsDevice device;
  device.Init(FindMode(0x12), true);
  std::vector<DeviceColour> table(256);
  for (int i = 0; i < 256; ++i)
    table[i] = DeviceColour{uint8_t(i % 64), uint8_t((i + 21) % 64), uint8_t((i + 42) % 64)};
  const DeviceColour marker{5, 6, 7};
  SetDac(0x06, marker);
  SetDac(0x10, marker);
  device.SetPalette(table.data(), 255);
  const uint8_t mapped[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                              0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Dac(mapped[i]), table[i]) << "colour " << i;
  EXPECT_EQ(Dac(0x06), marker);
  EXPECT_EQ(Dac(0x10), marker);

  device.SetPaletteEntry(16, DeviceColour{1, 1, 1});  // no colour 16 in this mode
  EXPECT_EQ(Dac(0x10), marker);
  DeviceColour read{9, 9, 9};
  device.GetPaletteEntry(6, read);
  EXPECT_EQ(read, table[6]);
}

TEST_F(DeviceTest, PaletteOfThe256ColourMode) {
  GraphicsDevice device;
  device.Init(FindMode(0x13), true);
  ASSERT_EQ(Dac(255), kWhite);
  std::vector<DeviceColour> table(256);
  for (int i = 0; i < 256; ++i)
    table[i] = DeviceColour{uint8_t(i % 61), uint8_t(i % 59), uint8_t(i % 53)};
  device.SetPalette(table.data(), 255);
  EXPECT_EQ(Dac(255), table[255]);
  EXPECT_EQ(Dac(100), table[100]);
  device.SetPaletteEntry(256, DeviceColour{4, 5, 6});  // only the low byte counts
  EXPECT_EQ(Dac(0), (DeviceColour{4, 5, 6}));
  // A shorter table is loaded only as far as its last entry.
  std::vector<DeviceColour> few(4, DeviceColour{33, 34, 35});
  device.SetPalette(few.data(), 3);
  EXPECT_EQ(Dac(3), few[3]);
  EXPECT_EQ(Dac(4), table[4]);
}

// Each error shows its one line through the BIOS and ends with exit code 0.
struct ErrorCase {
  const char* name;
  std::function<void(GraphicsDevice&)> action;
  const char* message;
};
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class ErrorReportTest : public zctest::GraphicsTest,
                        public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorReportTest, ShowsTheLineAndEnds) {
  GraphicsDevice device;
  EXPECT_EQ(EndCodeOf([&] { GetParam().action(device); }), 0);
  EXPECT_EQ(teletype_, GetParam().message);
  EXPECT_TRUE(ScreenShows(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Errors, ErrorReportTest,
                         ::testing::Values(
                             // Mode 3 is current, so no mode set: the text screen shows the line.
                             ErrorCase{"width_zero",
                                       [](GraphicsDevice& d) {
                                         d.Init(zirconia::ModeEntry{3, 0, 25, 4}, false);
                                       },
                                       "Graphics : 202 : Invalid viewport"},
                             ErrorCase{"null_font", [](GraphicsDevice& d) { d.SetFont({}, 8, 8); },
                                       "Graphics : 205 : Invalid font"},
                             ErrorCase{"no_cell_height",
                                       [](GraphicsDevice& d) {
                                         d.SetFont(platform::FarPtr{0, 0xC000}, 8, 0);
                                       },
                                       "Graphics : 204 : Invalid character size"},
                             ErrorCase{"negative_code",
                                       [](GraphicsDevice& d) { d.Error("Graphics", -7, "Odd"); },
                                       "Graphics : -7 : Odd"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mode set's register values: the BIOS keeps video memory with bit 7 of
// AL, VBE with bit 15 of BX, and VBE asks for the mode's information first.
TEST_F(DeviceTest, ModeSetKeepsVideoMemoryOnlyWhenNotClearing) {
  struct Case {
    uint16_t mode;
    bool clear;
    uint16_t ax, bx;  // the mode-set call: INT 10h 00h, or 4F02h
  };
  const Case cases[] = {
      {0x13, true, 0x0013, 0},
      {0x13, false, 0x0093, 0},
      {0x101, true, 0x4F02, 0x0101},
      {0x101, false, 0x4F02, 0x8101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.mode << (c.clear ? " clear" : " keep"));
    SetBiosMode(3);
    GraphicsDevice device;
    TakeCalls();
    device.Init(FindMode(c.mode), c.clear);
    std::vector<platform::Registers> calls = TakeCalls();
    auto set = std::find_if(calls.begin(), calls.end(), [](const platform::Registers& regs) {
      return regs.ah() == 0x00 || regs.ax == 0x4F02;
    });
    ASSERT_NE(set, calls.end());
    EXPECT_EQ(set->ax, c.ax);
    if (c.mode >= 0x100) {
      EXPECT_EQ(set->bx, c.bx);
      ASSERT_NE(set, calls.begin());
      EXPECT_EQ(std::prev(set)->ax, 0x4F01);
      EXPECT_EQ(std::prev(set)->cx, c.mode);
    }
    EXPECT_EQ(CurrentMode(), c.mode);
    device.Done();
  }
}

// Which VBE statuses end the program: AL other than 4Fh is error 200, AH 01h
// error 201, any other AH succeeds; of the two window calls of a banked row
// only window B's status counts.
struct VbeStatusCase {
  const char* shows;
  uint16_t function;   // the VBE call whose answer is changed
  int window;          // for 4F05h: BL of the call, else -1
  uint16_t status;     // the AX it answers
  const char* report;  // what the screen shows, "" when the program goes on
};

TEST_F(DeviceTest, VbeStatusRules) {
  const VbeStatusCase cases[] = {
      {"current mode with status 02h", 0x4F03, -1, 0x024F, ""},
      {"current mode with status 03h", 0x4F03, -1, 0x034F, ""},
      {"current mode failed", 0x4F03, -1, 0x014F, "Graphics : 201 : Vesa error!"},
      {"current mode not supported", 0x4F03, -1, 0x0000, "Graphics : 200 : Vesa not supported!"},
      {"AL is looked at before AH", 0x4F03, -1, 0x0100, "Graphics : 200 : Vesa not supported!"},
      {"mode information failed", 0x4F01, -1, 0x014F, "Graphics : 201 : Vesa error!"},
      {"mode set failed", 0x4F02, -1, 0x014F, "Graphics : 201 : Vesa error!"},
      {"mode set not supported", 0x4F02, -1, 0x0002, "Graphics : 200 : Vesa not supported!"},
      {"window A refused: not examined", 0x4F05, 0, 0x014F, ""},
      {"window A not supported: not examined", 0x4F05, 0, 0x0000, ""},
      {"window B refused", 0x4F05, 1, 0x014F, "Graphics : 201 : Vesa error!"},
      {"window B not supported", 0x4F05, 1, 0x0005, "Graphics : 200 : Vesa not supported!"},
      {"window B with status 02h", 0x4F05, 1, 0x024F, ""},
  };
  const std::vector<uint8_t> row(640, 0x4D);
  for (const VbeStatusCase& c : cases) {
    SCOPED_TRACE(c.shows);
    SetBiosMode(3);
    teletype_.clear();
    answer_ = [&](const platform::Registers& asked, platform::Registers& answer) {
      if (asked.ax == c.function && (c.window < 0 || asked.bl() == c.window)) answer.ax = c.status;
    };
    GraphicsDevice device;
    std::optional<int> end = EndCodeOf([&] {
      device.Init(FindMode(0x101), true);
      device.PutRow(102, 0, 640, row.data());  // crosses the window's end: two SetBanks
    });
    answer_ = nullptr;
    EXPECT_EQ(teletype_, c.report);
    EXPECT_EQ(end.has_value(), *c.report != '\0');
    if (!end) {
      EXPECT_EQ(FrameByte(102 * 640, 64), 0x4D);
      EXPECT_EQ(FrameByte(102 * 640 + 639, 64), 0x4D);
    }
  }
}

class NoVesaTest : public zctest::GraphicsTest {
 protected:
  static platform::MachineConfig Config() {
    platform::MachineConfig config;
    config.vesa = false;
    return config;
  }
  NoVesaTest() : GraphicsTest(Config()) {}
};

TEST_F(NoVesaTest, InitEndsBeforeAnyModeIsSet) {
  GraphicsDevice device;
  EXPECT_EQ(EndCodeOf([&] { device.Init(FindMode(0x13), true); }), 0);
  EXPECT_EQ(teletype_, "Graphics : 200 : Vesa not supported!");
  EXPECT_TRUE(ScreenShows("Graphics : 200 : Vesa not supported!"));
  EXPECT_FALSE(SetsAMode(TakeCalls()));
}

class MissingVbeModeTest : public zctest::GraphicsTest {
 protected:
  static platform::MachineConfig Config() {
    platform::MachineConfig config;
    config.vesaModes = {0x100, 0x101};
    return config;
  }
  MissingVbeModeTest() : GraphicsTest(Config()) {}
};

TEST_F(MissingVbeModeTest, RefusedModeIsAVesaError) {
  GraphicsDevice device;
  EXPECT_EQ(EndCodeOf([&] { device.Init(FindMode(0x105), true); }), 0);
  EXPECT_EQ(teletype_, "Graphics : 201 : Vesa error!");
  EXPECT_TRUE(ScreenShows("Graphics : 201 : Vesa error!"));
}

}  // namespace
