// The XMS driver through INT 2Fh and its far entry: detection, free memory
// figures, allocation limits, and moves that are refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/machine.h"
#include "platform/pc.h"

namespace {

using platform::FarPtr;
using platform::Machine;
using platform::MachineBinding;
using platform::MachineConfig;
using platform::Registers;

class Xms {
 public:
  explicit Xms(uint32_t totalKb) : machine_(Config(totalKb)), binding_(machine_) {
    Registers regs;
    regs.ax = 0x4300;
    platform::Interrupt(0x2F, regs);
    present_ = regs.al() == 0x80;
    if (present_) {
      regs.ax = 0x4310;
      platform::Interrupt(0x2F, regs);
      entry_ = FarPtr{regs.bx, regs.es};
    }
  }

  bool present() const { return present_; }
  Machine& machine() { return machine_; }

  Registers Call(uint8_t function, uint16_t dx = 0) {
    Registers regs;
    regs.set_ah(function);
    regs.dx = dx;
    platform::FarCall(entry_, regs);
    return regs;
  }
  uint16_t Allocate(uint16_t kb) {
    Registers regs = Call(0x09, kb);
    return regs.ax == 1 ? regs.dx : 0;
  }
  // A move through a record placed in conventional memory; the error code
  // in BL, or 0 on success.
  uint8_t Move(uint32_t length, uint16_t sourceHandle, uint32_t sourceOffset, uint16_t destHandle,
               uint32_t destOffset) {
    uint8_t record[16];
    auto put32 = [&](int at, uint32_t v) { std::memcpy(record + at, &v, 4); };
    auto put16 = [&](int at, uint16_t v) { std::memcpy(record + at, &v, 2); };
    put32(0, length);
    put16(4, sourceHandle);
    put32(6, sourceOffset);
    put16(10, destHandle);
    put32(12, destOffset);
    FarPtr at{0x0100, 0x0500};
    platform::MemCopyIn(at, record, sizeof record);
    Registers regs;
    regs.set_ah(0x0B);
    regs.ds = at.segment;
    regs.si = at.offset;
    platform::FarCall(entry_, regs);
    if (regs.ax == 1) return 0;
    EXPECT_NE(regs.bl(), 0);
    return regs.bl();
  }

 private:
  static MachineConfig Config(uint32_t totalKb) {
    MachineConfig config;
    config.xmsKb = totalKb;
    return config;
  }
  Machine machine_;
  MachineBinding binding_;
  bool present_ = false;
  FarPtr entry_;
};

uint32_t Packed(FarPtr address) {
  return uint32_t{address.segment} << 16 | address.offset;
}

TEST(XmsDriver, AbsentWithoutExtendedMemory) {
  Xms xms(0);
  EXPECT_FALSE(xms.present());
}

TEST(XmsDriver, FreeMemoryFigures) {
  struct Case {
    uint32_t totalKb;
    uint16_t largest;
  };
  for (Case c : {Case{64, 64}, Case{16384, 16384}, Case{65535, 65535}, Case{100000, 65535}}) {
    Xms xms(c.totalKb);
    ASSERT_TRUE(xms.present());
    Registers regs = xms.Call(0x08);
    EXPECT_EQ(regs.ax, c.largest) << c.totalKb;
    EXPECT_EQ(regs.dx, c.largest) << c.totalKb;
  }
}

TEST(XmsDriver, AllocationSpendsTheBudgetAndFreeingReturnsIt) {
  Xms xms(64);
  uint16_t first = xms.Allocate(40);
  ASSERT_NE(first, 0);
  EXPECT_EQ(xms.Call(0x08).ax, 24);
  Registers refused = xms.Call(0x09, 25);
  EXPECT_EQ(refused.ax, 0);
  EXPECT_EQ(refused.bl(), 0xA0);
  uint16_t second = xms.Allocate(24);
  ASSERT_NE(second, 0);
  EXPECT_NE(second, first);
  Registers none = xms.Call(0x08);
  EXPECT_EQ(none.ax, 0);
  EXPECT_EQ(none.bl(), 0xA0);

  EXPECT_EQ(xms.Call(0x0A, first).ax, 1);
  EXPECT_EQ(xms.Call(0x08).ax, 40);
  Registers again = xms.Call(0x0A, first);
  EXPECT_EQ(again.ax, 0);
  EXPECT_EQ(again.bl(), 0xA2);
  EXPECT_EQ(xms.Call(0x0A, 0).bl(), 0xA2);
}

TEST(XmsDriver, HandlesRunOut) {
  Xms xms(1024);
  std::vector<uint16_t> handles;
  for (uint16_t h; (h = xms.Allocate(1)) != 0;) handles.push_back(h);
  EXPECT_EQ(handles.size(), 32u);
  EXPECT_EQ(xms.Call(0x09, 1).bl(), 0xA1);
  EXPECT_EQ(xms.Call(0x08).ax, 1024 - 32);
}

TEST(XmsDriver, MovesRoundTripThroughHeapAndTextMemory) {
  Xms xms(64);
  uint16_t handle = xms.Allocate(2);
  ASSERT_NE(handle, 0);
  auto* cells = static_cast<uint8_t*>(platform::HeapTake(160));
  for (int i = 0; i < 160; ++i) cells[i] = static_cast<uint8_t>(i * 3 + 1);
  // Row into the block at an odd-looking offset, then back out to B800h.
  EXPECT_EQ(xms.Move(160, 0, Packed(platform::AddressOf(cells)), handle, 2048 - 160), 0);
  EXPECT_EQ(xms.Move(160, handle, 2048 - 160, 0, Packed(FarPtr{320, 0xB800})), 0);
  EXPECT_EQ(std::memcmp(platform::TextMemory() + 320, cells, 160), 0);

  // Two bytes keep their order.
  cells[0] = 0x41;
  cells[1] = 0x1F;
  EXPECT_EQ(xms.Move(2, 0, Packed(platform::AddressOf(cells)), handle, 0), 0);
  EXPECT_EQ(xms.Move(2, handle, 0, 0, Packed(FarPtr{0, 0xB800})), 0);
  EXPECT_EQ(platform::TextMemory()[0], 0x41);
  EXPECT_EQ(platform::TextMemory()[1], 0x1F);
  platform::HeapGive(cells, 160);
}

// A block reads zero from the start, also when it gets the pages of one
// freed before it (of its size, or not).
TEST(XmsDriver, ANewBlockReadsZeroWhateverTheLastOneHeld) {
  Xms xms(64);
  auto* bytes = static_cast<uint8_t*>(platform::HeapTake(1024));
  for (uint16_t kb : {uint16_t{4}, uint16_t{4}, uint16_t{8}}) {
    const uint16_t handle = xms.Allocate(kb);
    ASSERT_NE(handle, 0);
    const uint32_t size = uint32_t{kb} * 1024;
    for (uint32_t offset = 0; offset < size; offset += 1024) {
      EXPECT_EQ(xms.Move(1024, handle, offset, 0, Packed(platform::AddressOf(bytes))), 0);
      EXPECT_EQ(std::count(bytes, bytes + 1024, 0), 1024) << kb << " KB at " << offset;
    }
    std::memset(bytes, 0x5A, 1024);
    for (uint32_t offset = 0; offset < size; offset += 1024)
      EXPECT_EQ(xms.Move(1024, 0, Packed(platform::AddressOf(bytes)), handle, offset), 0);
    EXPECT_EQ(xms.Call(0x0A, handle).ax, 1);
  }
  platform::HeapGive(bytes, 1024);
}

TEST(XmsDriver, BadMovesFailWholeAndCopyNothing) {
  Xms xms(64);
  uint16_t handle = xms.Allocate(1);  // 1024 bytes
  uint16_t freed = xms.Allocate(1);
  xms.Call(0x0A, freed);
  std::memset(platform::TextMemory(), 0x5A, 4096);
  const uint32_t text = Packed(FarPtr{0, 0xB800});

  struct Case {
    const char* what;
    uint32_t length;
    uint16_t sourceHandle;
    uint32_t sourceOffset;
    uint16_t destHandle;
    uint32_t destOffset;
    uint8_t error;
  };
  const Case cases[] = {
      {"odd length", 3, handle, 0, 0, text, 0xA7},
      {"freed source", 2, freed, 0, 0, text, 0xA3},
      {"unknown source", 2, 77, 0, 0, text, 0xA3},
      {"source past the end", 2, handle, 1023, 0, text, 0xA4},
      {"source runs past the end", 1026, handle, 0, 0, text, 0xA4},
      {"source offset wraps", 4, handle, 0xFFFFFFFE, 0, text, 0xA4},
      {"freed destination", 2, 0, text, freed, 0, 0xA5},
      {"destination past the end", 4, 0, text, handle, 1022, 0xA6},
      {"conventional side past 1 MB", 32, handle, 0, 0, 0xFFFF0000 | 0xFFF0, 0xA6},
      {"odd length wins over bad handles", 1, 99, 0, 99, 0, 0xA7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xms.Move(c.length, c.sourceHandle, c.sourceOffset, c.destHandle, c.destOffset),
              c.error)
        << c.what;
  }
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(platform::TextMemory()[i], 0x5A) << i;
  // The exact end of the block is fine.
  EXPECT_EQ(xms.Move(2, handle, 1022, 0, text), 0);
  EXPECT_EQ(xms.Move(0, handle, 1024, 0, text), 0);
}

TEST(XmsDriver, UnknownFunctionIsNotImplemented) {
  Xms xms(64);
  Registers regs = xms.Call(0x77);
  EXPECT_EQ(regs.ax, 0);
  EXPECT_EQ(regs.bl(), 0x80);
}

}  // namespace
