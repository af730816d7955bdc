// Block transfers through the memory map give what the same transfer byte
// by byte gives: in every memory model of the A000h window, at window
// positions up to and past the end of video memory, and across the edges
// of the map's pieces (window, plain RAM, text buffer, ROM, 1 MB wrap).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace {

using platform::Machine;

struct Case {
  const char* what;
  uint16_t mode;
  uint32_t granularityKb;
  bool dualWindows;
  uint16_t positionA;  // read window (both, with one window)
  uint16_t positionB;  // write window
  uint32_t linear;
  uint32_t count;
};

// Window positions in granularity units; 2 MB of video memory is 32 units
// of 64 KB or 512 of 4 KB.
const Case kCases[] = {
    {"mode 13h inside the window", 0x13, 64, true, 0, 0, 0xA0000 + 321, 1000},
    {"mode 13h past the picture to the window's end", 0x13, 64, true, 0, 0, 0xA0000 + 63990,
     0x10000 - 63990},
    {"mode 13h ignores the window positions", 0x13, 64, true, 2, 3, 0xA0100, 0x200},
    {"mode 13h out of the window into plain RAM", 0x13, 64, true, 0, 0, 0xAFFF0, 0x40},
    {"banked, A reads and B writes", 0x101, 64, true, 1, 2, 0xA1234, 5000},
    {"banked, to the window's end", 0x105, 64, true, 3, 5, 0xAFF00, 0x100},
    {"banked, last 64 KB of video memory", 0x107, 64, true, 31, 31, 0xAFF80, 0x80},
    {"banked, window past the end of video memory", 0x107, 64, true, 32, 40, 0xA0010, 0x100},
    {"banked 4 KB, run across the end of video memory", 0x107, 4, true, 510, 511, 0xA0E00, 0x1400},
    {"banked 4 KB, whole window", 0x103, 4, true, 7, 9, 0xA0000, 0x10000},
    {"banked, one window for both", 0x101, 64, false, 3, 0, 0xA8000, 0x9000},
    {"planar mode 12h", 0x12, 64, true, 0, 0, 0xA0000 + 80 * 100, 80 * 10},
    {"text mode: nothing at A000h", 0x03, 64, true, 0, 0, 0xAFFF0, 0x20},
    {"RAM into the window", 0x101, 64, true, 2, 2, 0x9FF00, 0x200},
    {"RAM into the text buffer", 0x03, 64, true, 0, 0, 0xB7F00, 0x200},
    {"text buffer into ROM", 0x03, 64, true, 0, 0, 0xBFF00, 0x200},
    {"ROM and the wrap at 1 MB", 0x03, 64, true, 0, 0, 0xFFFF0, 0x40},
};

// `size` bytes of a pattern that tells offsets apart.
std::vector<uint8_t> Pattern(uint32_t size, uint32_t factor) {
  std::vector<uint8_t> bytes(size);
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * factor ^ i >> 9);
  return bytes;
}

// A machine in a case's mode and window positions, with every memory
// filled with a pattern.
std::unique_ptr<Machine> MachineFor(const Case& c) {
  static const std::vector<uint8_t> linear = Pattern(platform::kLinearMemoryBytes, 1);
  static const std::vector<uint8_t> plane = Pattern(platform::kPlaneBytes, 3);
  static const std::vector<uint8_t> text = Pattern(platform::kTextMemoryBytes, 5);
  static const std::vector<uint8_t> ram = Pattern(Machine::kMemorySize, 11);
  // No run-time heap: its free arena is poisoned under AddressSanitizer,
  // and this test fills and copies every byte of RAM.
  platform::MachineConfig config;
  config.heapBytes = 0;
  auto machine = std::make_unique<Machine>(config);
  platform::Vga& vga = machine->vga();
  vga.SetMode(*platform::FindVideoMode(c.mode));
  vga.SetGranularityBytes(c.granularityKb * 1024);
  vga.SetDualWindows(c.dualWindows);
  vga.SetWindowPosition(0, c.positionA);
  vga.SetWindowPosition(1, c.positionB);
  std::copy(linear.begin(), linear.end(), vga.LinearMemory());
  for (int p = 0; p < 4; ++p) {
    std::copy(plane.begin(), plane.end(), vga.planes()[p].begin());
    vga.planes()[p][p] ^= 0xFF;  // the planes differ from each other
  }
  std::copy(text.begin(), text.end(), vga.TextMemory());
  std::copy(ram.begin(), ram.end(), machine->Ram());
  return machine;
}

void ExpectSameMemory(Machine& block, Machine& bytes, const char* what) {
  auto same = [](const uint8_t* a, const uint8_t* b, uint32_t size) {
    return std::equal(a, a + size, b);
  };
  EXPECT_TRUE(same(block.Ram(), bytes.Ram(), Machine::kMemorySize)) << what << ": RAM";
  EXPECT_TRUE(
      same(block.vga().LinearMemory(), bytes.vga().LinearMemory(), platform::kLinearMemoryBytes))
      << what << ": linear memory";
  EXPECT_TRUE(same(block.vga().TextMemory(), bytes.vga().TextMemory(), platform::kTextMemoryBytes))
      << what << ": text buffer";
  EXPECT_TRUE(block.vga().planes() == bytes.vga().planes()) << what << ": planes";
}

TEST(WindowBlocks, BlockTransfersMatchByteTransfers) {
  for (const Case& c : kCases) {
    std::vector<uint8_t> source(c.count);
    for (uint32_t i = 0; i < c.count; ++i) source[i] = static_cast<uint8_t>(i * 13 + 7);

    // Writing.
    {
      auto block = MachineFor(c), bytes = MachineFor(c);
      block->WriteBlock(c.linear, source.data(), c.count);
      for (uint32_t i = 0; i < c.count; ++i) bytes->Write8(c.linear + i, source[i]);
      ExpectSameMemory(*block, *bytes, c.what);
    }
    // Filling.
    {
      auto block = MachineFor(c), bytes = MachineFor(c);
      block->FillBlock(c.linear, 0x5A, c.count);
      for (uint32_t i = 0; i < c.count; ++i) bytes->Write8(c.linear + i, 0x5A);
      ExpectSameMemory(*block, *bytes, c.what);
    }
    // Reading: the same bytes, and the same state left behind (a planar
    // read loads the latches).
    {
      auto block = MachineFor(c), bytes = MachineFor(c);
      std::vector<uint8_t> fromBlock(c.count + 1, 0xEE), fromBytes(c.count + 1, 0xEE);
      block->ReadBlock(c.linear, fromBlock.data(), c.count);
      for (uint32_t i = 0; i < c.count; ++i) fromBytes[i] = bytes->Read8(c.linear + i);
      EXPECT_EQ(fromBlock, fromBytes) << c.what;
      EXPECT_EQ(block->vga().graphics().Latches(), bytes->vga().graphics().Latches()) << c.what;
    }
  }
}

// The Vga's own block calls wrap within the window as its byte calls do.
TEST(WindowBlocks, RunsWrapAtTheWindowsEnd) {
  const Case c = {"banked", 0x101, 64, true, 4, 4, 0, 0};
  auto block = MachineFor(c), bytes = MachineFor(c);
  std::vector<uint8_t> source(0x30);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(0x80 + i);
  block->vga().WriteWindowBlock(0xFFF0, source.data(), source.size());
  for (uint32_t i = 0; i < source.size(); ++i) bytes->vga().WriteWindow(0xFFF0 + i, source[i]);
  ExpectSameMemory(*block, *bytes, c.what);
  EXPECT_EQ(block->vga().LinearMemory()[4 * 0x10000 + 0x1F], 0x80 + 0x2F);
}

}  // namespace
