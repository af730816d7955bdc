// The VESA BIOS Extension: controller and mode information, mode set,
// current mode, window control, the direct-colour modes with their linear
// frame buffer, scan line length and display start, the functions it does
// not offer, and the adapter without VBE.
#include "platform/bios/video_bios.h"
#include "platform/vga/input_status.h"
#include "video_fixture.h"

namespace videotest {
namespace {

using platform::FarPtr;
using platform::MemRead;
using platform::MemRead16;
using platform::MemWrite;

platform::MachineConfig Config(std::vector<uint16_t> modes, uint16_t granularityKb = 64,
                               bool windowB = true, bool vesa = true) {
  platform::MachineConfig config;
  config.vesaModes = std::move(modes);
  config.granularityKb = granularityKb;
  config.vesaWindowB = windowB;
  config.vesa = vesa;
  return config;
}

// A 512-byte buffer in conventional memory for the information blocks.
class VbeTest : public VideoTest {
 protected:
  explicit VbeTest(platform::MachineConfig config = {}) : VideoTest(std::move(config)) {
    buffer_ = static_cast<uint8_t*>(platform::HeapTake(512));
    std::fill(buffer_, buffer_ + 512, 0xCC);
    at_ = platform::AddressOf(buffer_);
  }
  ~VbeTest() override { platform::HeapGive(buffer_, 512); }

  platform::Registers Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    platform::Registers regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    regs.es = at_.segment;
    regs.di = at_.offset;
    return Int10(regs);
  }
  uint16_t Word(int offset) const {
    return static_cast<uint16_t>(buffer_[offset] | buffer_[offset + 1] << 8);
  }
  uint32_t Dword(int offset) const { return Word(offset) | uint32_t{Word(offset + 2)} << 16; }
  std::vector<uint16_t> ModeList() {
    FarPtr list{Word(14), Word(16)};
    std::vector<uint16_t> modes;
    for (int i = 0; i < 300; ++i) {
      uint16_t mode = MemRead16(FarPtr{static_cast<uint16_t>(list.offset + 2 * i), list.segment});
      modes.push_back(mode);
      if (mode == 0xFFFF) break;
    }
    return modes;
  }

  uint8_t* buffer_ = nullptr;
  FarPtr at_;
};

class VbeListTest : public VbeTest {
 protected:
  VbeListTest() : VbeTest(Config({0x101, 0x103})) {}
};

TEST_F(VbeListTest, ControllerInfoNamesVersionAndModeList) {
  platform::Registers regs = Call(0x4F00);
  EXPECT_EQ(regs.ax, 0x004F);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer_), 4), "VESA");
  EXPECT_EQ(Word(4), 0x0200);
  EXPECT_EQ(ModeList(), (std::vector<uint16_t>{0x101, 0x103, 0xFFFF}));
  EXPECT_EQ(buffer_[256], 0xCC);  // a 1.x caller's 256 bytes only
}

TEST_F(VbeListTest, ModeInfoMarksListedModesAndCarriesTheWindowLayout) {
  platform::Registers regs = Call(0x4F01, 0, 0x101);
  EXPECT_EQ(regs.ax, 0x004F);
  EXPECT_EQ(Word(0) & 1, 1);   // supported
  EXPECT_EQ(Word(4), 64);      // granularity KB
  EXPECT_EQ(Word(6), 64);      // window size KB
  EXPECT_EQ(Word(8), 0xA000);  // window A segment
  EXPECT_EQ(Word(16), 640);    // bytes per scan line
  EXPECT_EQ(Word(18), 640);
  EXPECT_EQ(Word(20), 480);
  EXPECT_EQ(buffer_[25], 8);  // bits per pixel
  // A mode the adapter knows but the list does not offer: not supported.
  regs = Call(0x4F01, 0, 0x105);
  EXPECT_EQ(regs.ax, 0x004F);
  EXPECT_EQ(Word(0) & 1, 0);
  EXPECT_EQ(Word(18), 1024);
  // A number the adapter does not know at all fails.
  EXPECT_EQ(Call(0x4F01, 0, 0x1FF).ax, 0x014F);
}

TEST_F(VbeListTest, SetModeAcceptsListedModesOnly) {
  EXPECT_EQ(Call(0x4F02, 0x105).ax, 0x014F);
  EXPECT_EQ(Call(0x4F03).bx, 0x0003);  // still the text mode
  EXPECT_EQ(Call(0x4F02, 0x103).ax, 0x004F);
  EXPECT_EQ(vga().Mode().width, 800);
  platform::Registers regs = Call(0x4F03);
  EXPECT_EQ(regs.ax, 0x004F);
  EXPECT_EQ(regs.bx, 0x0103);
  // A BIOS mode set afterwards is what 4F03h reports next.
  Int10(0x0013);
  EXPECT_EQ(Call(0x4F03).bx, 0x0013);
}

TEST_F(VbeListTest, SetModeKeepsMemoryWithBit15) {
  ASSERT_EQ(Call(0x4F02, 0x101).ax, 0x004F);
  vga().LinearMemory()[1000] = 0x5A;
  ASSERT_EQ(Call(0x4F02, 0x8101).ax, 0x004F);
  EXPECT_EQ(vga().LinearMemory()[1000], 0x5A);
  ASSERT_EQ(Call(0x4F02, 0x0101).ax, 0x004F);
  EXPECT_EQ(vga().LinearMemory()[1000], 0x00);
}

class VbeGranularityTest : public VbeTest {
 protected:
  VbeGranularityTest() : VbeTest(Config({0x100, 0x101, 0x103, 0x105, 0x107}, 4)) {}
};

TEST_F(VbeGranularityTest, WindowPositionIsInGranularityUnits) {
  Call(0x4F01, 0, 0x105);
  EXPECT_EQ(Word(4), 4);
  ASSERT_EQ(Call(0x4F02, 0x105).ax, 0x004F);
  // Row 767 of 1024x768 starts at 767 * 1024 = position 191 x 4 KB + 0C00h.
  EXPECT_EQ(Call(0x4F05, 0x0000, 0, 191).ax, 0x004F);
  EXPECT_EQ(Call(0x4F05, 0x0001, 0, 191).ax, 0x004F);
  MemWrite(FarPtr{0x0C00, 0xA000}, 0x77);
  EXPECT_EQ(vga().LinearMemory()[767 * 1024], 0x77);
  EXPECT_EQ(MemRead(FarPtr{0x0C00, 0xA000}), 0x77);
  platform::Registers regs = Call(0x4F05, 0x0100);
  EXPECT_EQ(regs.ax, 0x004F);
  EXPECT_EQ(regs.dx, 191);
}

TEST_F(VbeListTest, WindowsAReadsAndBWrites) {
  ASSERT_EQ(Call(0x4F02, 0x101).ax, 0x004F);
  vga().LinearMemory()[0x10000] = 0x42;
  Call(0x4F05, 0x0000, 0, 1);  // A at 64 KB
  Call(0x4F05, 0x0001, 0, 0);  // B at 0
  EXPECT_EQ(MemRead(FarPtr{0, 0xA000}), 0x42);
  MemWrite(FarPtr{0, 0xA000}, 0x24);
  EXPECT_EQ(vga().LinearMemory()[0], 0x24);
  EXPECT_EQ(vga().LinearMemory()[0x10000], 0x42);
  EXPECT_EQ(Call(0x4F05, 0x0101).dx, 0);
  // Windows start inside video memory only (16 MB).
  EXPECT_EQ(Call(0x4F05, 0x0000, 0, 255).ax, 0x004F);
  EXPECT_EQ(Call(0x4F05, 0x0000, 0, 256).ax, 0x014F);
}

TEST_F(VbeListTest, WindowControlNeedsABankedMode) {
  EXPECT_EQ(Call(0x4F05, 0x0000, 0, 1).ax, 0x034F);  // text mode
}

class VbeNoWindowBTest : public VbeTest {
 protected:
  VbeNoWindowBTest() : VbeTest(Config({0x101}, 64, false)) {}
};

TEST_F(VbeNoWindowBTest, WindowBIsRefusedAndAServesBoth) {
  Call(0x4F01, 0, 0x101);
  EXPECT_EQ(buffer_[3], 0);  // no window B
  EXPECT_EQ(Word(10), 0);
  ASSERT_EQ(Call(0x4F02, 0x101).ax, 0x004F);
  EXPECT_EQ(Call(0x4F05, 0x0001, 0, 1).ax, 0x014F);
  EXPECT_EQ(Call(0x4F05, 0x0101).ax, 0x014F);
  EXPECT_EQ(Call(0x4F05, 0x0000, 0, 2).ax, 0x004F);
  MemWrite(FarPtr{5, 0xA000}, 0x99);
  EXPECT_EQ(vga().LinearMemory()[0x20005], 0x99);
  EXPECT_EQ(MemRead(FarPtr{5, 0xA000}), 0x99);
}

class VbeOffTest : public VbeTest {
 protected:
  VbeOffTest() : VbeTest(Config({0x101}, 64, true, false)) {}
};

TEST_F(VbeOffTest, EveryVbeCallLeavesAlUnchanged) {
  for (uint16_t ax : {0x4F00, 0x4F01, 0x4F02, 0x4F03, 0x4F05, 0x4F10}) {
    platform::Registers regs = Call(ax, 0x101, 0x101);
    EXPECT_EQ(regs.ax, ax) << std::hex << ax;
  }
  EXPECT_EQ(buffer_[0], 0xCC);
  EXPECT_EQ(vga().Mode().number, 0x03);
}

// --- Direct colour, linear frame buffer, 4F06h and 4F07h ----------------------

constexpr uint32_t kVideoMemory = 16 * 1024 * 1024;

struct DirectModeCase {
  uint16_t mode;
  uint16_t width, height;
  uint8_t bits;
  uint16_t bytesPerLine;
  std::array<uint8_t, 8> masks;  // red, green, blue, reserved: size, position
  uint8_t extraPages;            // NumberOfImagePages: 16 MB over a page, less one
};
void PrintTo(const DirectModeCase& c, std::ostream* os) {
  *os << std::hex << c.mode << "h";
}

constexpr std::array<uint8_t, 8> k555 = {5, 10, 5, 5, 5, 0, 1, 15};
constexpr std::array<uint8_t, 8> k565 = {5, 11, 6, 5, 5, 0, 0, 0};
constexpr std::array<uint8_t, 8> k888 = {8, 16, 8, 8, 8, 0, 0, 0};
constexpr std::array<uint8_t, 8> k8888 = {8, 16, 8, 8, 8, 0, 8, 24};

class DirectModeInfoTest : public VbeTest, public ::testing::WithParamInterface<DirectModeCase> {};

// Offsets as the VBE 2.0 ModeInfoBlock defines them.
TEST_P(DirectModeInfoTest, FollowsTheVbe2Layout) {
  const DirectModeCase& c = GetParam();
  ASSERT_EQ(Call(0x4F01, 0, c.mode).ax, 0x004F);
  // Supported, colour graphics with the linear frame buffer; no BIOS text.
  EXPECT_EQ(Word(0), 0x009B);
  EXPECT_EQ(Word(16), c.bytesPerLine);   // BytesPerScanLine
  EXPECT_EQ(Word(18), c.width);          // XResolution
  EXPECT_EQ(Word(20), c.height);         // YResolution
  EXPECT_EQ(buffer_[24], 1);             // NumberOfPlanes
  EXPECT_EQ(buffer_[25], c.bits);        // BitsPerPixel
  EXPECT_EQ(buffer_[27], 0x06);          // MemoryModel: direct colour
  EXPECT_EQ(buffer_[29], c.extraPages);  // NumberOfImagePages
  EXPECT_EQ(buffer_[30], 1);
  EXPECT_EQ((std::array<uint8_t, 8>{buffer_[31], buffer_[32], buffer_[33], buffer_[34], buffer_[35],
                                    buffer_[36], buffer_[37], buffer_[38]}),
            c.masks);
  EXPECT_EQ(buffer_[39], c.masks[6] > 0 ? 0x02 : 0x00);       // reserved field usable
  EXPECT_EQ(Dword(40), platform::kLinearFrameBufferAddress);  // PhysBasePtr
  const uint32_t page = uint32_t{c.bytesPerLine} * c.height;
  EXPECT_EQ(Dword(44), page);                         // OffScreenMemOffset
  EXPECT_EQ(Word(48), (kVideoMemory - page) / 1024);  // OffScreenMemSize, KB
  EXPECT_EQ(buffer_[50], 0x00);                       // the reserved rest of the block
  EXPECT_EQ(buffer_[255], 0x00);
  EXPECT_EQ(buffer_[256], 0xCC);  // 256 bytes only
}

INSTANTIATE_TEST_SUITE_P(Modes, DirectModeInfoTest,
                         ::testing::Values(DirectModeCase{0x110, 640, 480, 15, 1280, k555, 26},
                                           DirectModeCase{0x111, 640, 480, 16, 1280, k565, 26},
                                           DirectModeCase{0x112, 640, 480, 24, 1920, k888, 17},
                                           DirectModeCase{0x113, 800, 600, 15, 1600, k555, 16},
                                           DirectModeCase{0x114, 800, 600, 16, 1600, k565, 16},
                                           DirectModeCase{0x115, 800, 600, 24, 2400, k888, 10},
                                           DirectModeCase{0x116, 1024, 768, 15, 2048, k555, 9},
                                           DirectModeCase{0x117, 1024, 768, 16, 2048, k565, 9},
                                           DirectModeCase{0x118, 1024, 768, 24, 3072, k888, 6},
                                           DirectModeCase{0x119, 1280, 1024, 15, 2560, k555, 5},
                                           DirectModeCase{0x11A, 1280, 1024, 16, 2560, k565, 5},
                                           DirectModeCase{0x11B, 1280, 1024, 24, 3840, k888, 3},
                                           DirectModeCase{0x120, 640, 480, 32, 2560, k8888, 12},
                                           DirectModeCase{0x121, 800, 600, 32, 3200, k8888, 7},
                                           DirectModeCase{0x122, 1024, 768, 32, 4096, k8888, 4},
                                           DirectModeCase{0x123, 1280, 1024, 32, 5120, k8888, 2}),
                         [](const ::testing::TestParamInfo<DirectModeCase>& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Mode%03X", info.param.mode);
                           return std::string(name);
                         });

TEST_F(VbeTest, ControllerInfoCountsSixteenMegabytesAndListsTheDirectModes) {
  ASSERT_EQ(Call(0x4F00).ax, 0x004F);
  EXPECT_EQ(Word(18), 256);  // TotalMemory, 64 KB blocks
  std::vector<uint16_t> modes = ModeList();
  for (uint16_t mode = 0x110; mode <= 0x11B; ++mode)
    EXPECT_NE(std::find(modes.begin(), modes.end(), mode), modes.end()) << std::hex << mode;
  for (uint16_t mode = 0x120; mode <= 0x123; ++mode)
    EXPECT_NE(std::find(modes.begin(), modes.end(), mode), modes.end()) << std::hex << mode;
}

TEST_F(VbeTest, PackedModesCarryTheFrameBufferToo) {
  ASSERT_EQ(Call(0x4F01, 0, 0x101).ax, 0x004F);
  EXPECT_EQ(Word(0), 0x009F);    // with BIOS output
  EXPECT_EQ(buffer_[27], 0x04);  // packed pixel
  EXPECT_EQ(buffer_[31], 0);     // no colour fields
  EXPECT_EQ(Dword(40), platform::kLinearFrameBufferAddress);
}

// The 4-bit VBE modes would be planar, which this adapter cannot give them:
// they are not offered, whatever the mode list option names.
class VbeFourBitTest : public VbeTest {
 protected:
  VbeFourBitTest() : VbeTest(Config({0x101, 0x102, 0x104, 0x106})) {}
};

TEST_F(VbeFourBitTest, FourBitModesAreNotOffered) {
  Call(0x4F00);
  EXPECT_EQ(ModeList(), (std::vector<uint16_t>{0x101, 0xFFFF}));
  for (uint16_t mode : {0x102, 0x104, 0x106}) {
    EXPECT_EQ(Call(0x4F01, 0, mode).ax, 0x014F) << std::hex << mode;
    EXPECT_EQ(Call(0x4F02, mode).ax, 0x014F) << std::hex << mode;
  }
  EXPECT_EQ(vga().Mode().number, 0x03);
}

TEST_F(VbeTest, FunctionsNotOfferedAnswerWithoutAl4Fh) {
  // Save state, DAC format, palette, protected-mode interface, power, DDC.
  for (uint16_t ax : {0x4F04, 0x4F08, 0x4F09, 0x4F0A, 0x4F0B, 0x4F10, 0x4F15, 0x4F4F}) {
    platform::Registers regs = Call(ax, 0x0001);
    EXPECT_NE(regs.al(), 0x4F) << std::hex << ax;
  }
}

TEST_F(VbeTest, LinearFrameBufferIsVideoMemoryAtPhysBasePtr) {
  ASSERT_EQ(Call(0x4F01, 0, 0x120).ax, 0x004F);
  const uint32_t base = Dword(40);
  ASSERT_EQ(Call(0x4F02, 0x4120).ax, 0x004F);
  EXPECT_EQ(Call(0x4F03).bx, 0x4120);  // set with its frame buffer
  uint8_t* frame = platform::MapPhysicalMemory(base, kVideoMemory);
  ASSERT_NE(frame, nullptr);
  // Pixel (3, 2): blue 11h, green 22h, red 33h, reserved byte ignored.
  const std::size_t at = 2 * 2560 + 3 * 4;
  frame[at] = 0x11;
  frame[at + 1] = 0x22;
  frame[at + 2] = 0x33;
  frame[at + 3] = 0xFF;
  EXPECT_EQ(Render().At(3, 2), 0x332211u);
  // The banked window reaches the same bytes.
  EXPECT_EQ(MemRead(FarPtr{static_cast<uint16_t>(at + 2), 0xA000}), 0x33);
  // Only the frame buffer can be mapped, and only inside it.
  EXPECT_EQ(platform::MapPhysicalMemory(base + kVideoMemory - 4, 4), frame + kVideoMemory - 4);
  EXPECT_EQ(platform::MapPhysicalMemory(base + kVideoMemory - 4, 5), nullptr);
  EXPECT_EQ(platform::MapPhysicalMemory(base - 1, 1), nullptr);
  EXPECT_EQ(platform::MapPhysicalMemory(0xA0000, 16), nullptr);
  // Without bit 14 the mode is banked only; BIOS modes have no frame buffer.
  ASSERT_EQ(Call(0x4F02, 0x0120).ax, 0x004F);
  EXPECT_EQ(Call(0x4F03).bx, 0x0120);
  EXPECT_EQ(Call(0x4F02, 0x4013).ax, 0x014F);
}

TEST_F(VbeTest, DirectColourIgnoresTheDac) {
  ASSERT_EQ(Call(0x4F02, 0x4111).ax, 0x004F);
  uint8_t* frame = platform::MapPhysicalMemory(platform::kLinearFrameBufferAddress, 1280);
  // 5:6:5 pixels 0 and 1: pure red, and red 1 green 2 blue 1.
  frame[0] = 0x00;
  frame[1] = 0xF8;
  frame[2] = 0x41;
  frame[3] = 0x08;
  platform::PortOut(0x3C8, 0);
  for (int i = 0; i < 3 * 256; ++i) platform::PortOut(0x3C9, 0x3F);
  platform::RgbImage image = Render();
  EXPECT_EQ(image.At(0, 0), 0xFF0000u);
  EXPECT_EQ(image.At(1, 0), 0x080808u);
  EXPECT_EQ(image.At(2, 0), 0x000000u);
}

struct ScanLineCase {
  const char* what;
  uint16_t bl, cx;
  uint16_t ax, bx, cxOut, dx;
};
void PrintTo(const ScanLineCase& c, std::ostream* os) {
  *os << c.what;
}

class ScanLineTest : public VbeTest, public ::testing::WithParamInterface<ScanLineCase> {};

// In 112h: 640x480, three bytes a pixel.
TEST_P(ScanLineTest, SetsAndReportsTheLogicalLine) {
  const ScanLineCase& c = GetParam();
  ASSERT_EQ(Call(0x4F02, 0x112).ax, 0x004F);
  platform::Registers regs = Call(0x4F06, c.bl, c.cx);
  EXPECT_EQ(regs.ax, c.ax);
  if (c.ax != 0x004F) return;
  EXPECT_EQ(regs.bx, c.bx);
  EXPECT_EQ(regs.cx, c.cxOut);
  if (c.bl == 3) return;
  EXPECT_EQ(regs.dx, c.dx);
  // Get gives back what set left.
  regs = Call(0x4F06, 0x01);
  EXPECT_EQ(regs.bx, c.bx);
  EXPECT_EQ(regs.cx, c.cxOut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanLineTest,
    ::testing::Values(
        ScanLineCase{"GetAfterModeSet", 0x01, 0, 0x004F, 1920, 640, kVideoMemory / 1920},
        ScanLineCase{"SetInPixels", 0x00, 700, 0x004F, 2100, 700, kVideoMemory / 2100},
        ScanLineCase{"ShorterThanTheModeGetsTheMode", 0x00, 100, 0x004F, 1920, 640,
                     kVideoMemory / 1920},
        ScanLineCase{"SetInBytesKeepsWholePixels", 0x02, 2050, 0x004F, 2050, 683,
                     kVideoMemory / 2050},
        ScanLineCase{"Maximum", 0x03, 0, 0x004F, kVideoMemory / 480, kVideoMemory / 480 / 3, 0},
        ScanLineCase{"LongerThanMemoryFails", 0x02, kVideoMemory / 480 + 1, 0x014F, 0, 0, 0},
        ScanLineCase{"UnknownSubfunctionFails", 0x04, 0, 0x014F, 0, 0, 0}),
    [](const ::testing::TestParamInfo<ScanLineCase>& info) { return info.param.what; });

TEST_F(VbeTest, ScanLineAndDisplayStartNeedAVbeMode) {
  EXPECT_EQ(Call(0x4F06, 0x01).ax, 0x034F);  // text mode
  EXPECT_EQ(Call(0x4F07, 0x01).ax, 0x034F);
  Int10(0x0013);
  EXPECT_EQ(Call(0x4F06, 0x00, 400).ax, 0x034F);
}

TEST_F(VbeTest, DisplayStartPicksTheFirstPixelShownOnTheLogicalLine) {
  ASSERT_EQ(Call(0x4F02, 0x4101).ax, 0x004F);  // 640x480, a byte a pixel
  ASSERT_EQ(Call(0x4F06, 0x00, 1000).ax, 0x004F);
  uint8_t* frame = platform::MapPhysicalMemory(platform::kLinearFrameBufferAddress, kVideoMemory);
  // Pixel 700 of logical line 600: beyond the first screen both ways.
  frame[600 * 1000 + 700] = 15;
  frame[600 * 1000 + 701] = 4;
  ASSERT_EQ(Call(0x4F07, 0x00, 700, 600).ax, 0x004F);
  platform::Registers regs = Call(0x4F07, 0x01);
  EXPECT_EQ(regs.ax, 0x004F);
  EXPECT_EQ(regs.bh(), 0);
  EXPECT_EQ(regs.cx, 700);
  EXPECT_EQ(regs.dx, 600);
  platform::RgbImage image = Render();
  EXPECT_EQ(image.At(0, 0), platform::DacToRgb(vga().dac().Color(15)));
  EXPECT_EQ(image.At(1, 0), platform::DacToRgb(vga().dac().Color(4)));
  // A start beyond video memory, a nonzero BH or an unknown BL fail; the
  // start stays.
  EXPECT_EQ(Call(0x4F07, 0x00, 0, kVideoMemory / 1000 + 1).ax, 0x014F);
  EXPECT_EQ(Call(0x4F07, 0x0100, 0, 0).ax, 0x014F);
  EXPECT_EQ(Call(0x4F07, 0x02, 0, 0).ax, 0x014F);
  EXPECT_EQ(Call(0x4F07, 0x01).dx, 600);
  // The last line that starts inside memory: the rest of the screen would
  // come from beyond it and shows black, not colour 0 (made white here).
  platform::PortOut(0x3C8, 0);
  for (int i = 0; i < 3; ++i) platform::PortOut(0x3C9, 0x3F);
  const uint32_t lastLine = kVideoMemory / 1000;  // 16777: 216 of its pixels inside
  frame[lastLine * 1000 + 215] = 15;
  ASSERT_EQ(Call(0x4F07, 0x00, 0, lastLine - 1).ax, 0x004F);
  image = Render();
  EXPECT_EQ(image.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(image.At(215, 1), platform::DacToRgb(vga().dac().Color(15)));
  EXPECT_EQ(image.At(216, 1), 0x000000u);
  EXPECT_EQ(image.At(0, 479), 0x000000u);
  // A mode set puts the start and the line back.
  ASSERT_EQ(Call(0x4F02, 0x101).ax, 0x004F);
  EXPECT_EQ(Call(0x4F07, 0x01).dx, 0);
  EXPECT_EQ(Call(0x4F06, 0x01).bx, 640);
}

TEST_F(VbeTest, DisplayStartDuringRetraceWaitsForTheRetraceToBegin) {
  ASSERT_EQ(Call(0x4F02, 0x112).ax, 0x004F);
  // Halfway through a frame's display.
  machine_.WaitUntil(platform::FrameStart(10) + 5000);
  ASSERT_FALSE(vga().InputStatusNow() & platform::kStatusRetrace);
  const int64_t before = machine_.NowMicros();
  ASSERT_EQ(Call(0x4F07, 0x00, 0, 1).ax, 0x004F);
  EXPECT_EQ(machine_.NowMicros(), before);  // BL = 00h: at once
  ASSERT_EQ(Call(0x4F07, 0x80, 0, 2).ax, 0x004F);
  const int64_t after = machine_.NowMicros();
  EXPECT_GT(after, before);
  // It returns as the retrace begins, within a frame.
  EXPECT_TRUE(vga().InputStatusNow() & platform::kStatusRetrace);
  EXPECT_LT(after - before, 1000000 / 50);
  EXPECT_EQ(Call(0x4F07, 0x01).dx, 2);
}

}  // namespace
}  // namespace videotest
