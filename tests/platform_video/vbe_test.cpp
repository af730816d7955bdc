// The VESA BIOS Extension: controller and mode information, mode set,
// current mode, window control, and the adapter without VBE.
#include "platform/bios/video_bios.h"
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

}  // namespace
}  // namespace videotest
