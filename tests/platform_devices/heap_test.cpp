// The run time's heap in conventional memory: first fit, merging of freed
// neighbours, far addresses, and exhaustion ending the program with 203.
#include "platform/dos/heap.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/vga/vga.h"
#include "support/virtual_host.h"

namespace {

using platform::ConventionalHeap;
using platform::FarPtr;
using platform::Machine;
using platform::MachineBinding;
using platform::MachineConfig;

TEST(Heap, FirstFitAndMergingOfFreedNeighbours) {
  std::vector<uint8_t> memory(0x2000);
  ConventionalHeap heap(memory.data(), 0x1000, 0x1000);
  auto* a = static_cast<uint8_t*>(heap.Take(1000));  // 1008 bytes
  auto* b = static_cast<uint8_t*>(heap.Take(1));     // 16 bytes
  auto* c = static_cast<uint8_t*>(heap.Take(3000));  // 3008: the rest but 64
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a, memory.data() + 0x1000);
  EXPECT_EQ(b, a + 1008);
  EXPECT_EQ(c, b + 16);
  EXPECT_EQ(heap.FreeBytes(), 64u);
  EXPECT_EQ(heap.Take(65), nullptr);

  // Freeing a and b leaves one run of 1024 before c.
  EXPECT_TRUE(heap.Give(b));
  EXPECT_TRUE(heap.Give(a));
  EXPECT_EQ(heap.LargestFreeBlock(), 1024u);
  EXPECT_EQ(heap.Take(1024), a);
  EXPECT_FALSE(heap.Give(b)) << "not a block in use";
  EXPECT_FALSE(heap.Give(a + 16)) << "not a block start";
  EXPECT_TRUE(heap.Give(c));
  EXPECT_TRUE(heap.Give(a));
  EXPECT_EQ(heap.LargestFreeBlock(), 0x1000u) << "all merged again";
  EXPECT_EQ(heap.Take(0x1001), nullptr);
}

TEST(Heap, BlocksLieInConventionalMemoryWithNormalisedAddresses) {
  Machine machine(MachineConfig{});
  MachineBinding binding(machine);
  auto* block = static_cast<uint8_t*>(platform::HeapTake(8000));
  FarPtr address = platform::AddressOf(block + 5);
  EXPECT_LT(address.offset, 16);
  EXPECT_GE(address.segment, 0x1000);
  EXPECT_LT(address.Linear() + 8000, 0xA0000u);
  block[5] = 0x77;
  EXPECT_EQ(platform::MemRead(address), 0x77) << "the block is the machine's RAM";
  EXPECT_EQ(platform::AddressOf(platform::TextMemory() + 162), (FarPtr{0x0002, 0xB80A}));
  platform::HeapGive(block, 8000);
}

TEST(Heap, ExhaustionIsRuntimeError203) {
  MachineConfig config;
  config.heapBytes = 16 * 1024;
  Machine machine(config);
  zctest::VirtualHost host(machine);
  bool survived = false;
  int code = machine.Run(host, [&] {
    platform::HeapTake(10000);
    platform::HeapTake(10000);
    survived = true;
  });
  EXPECT_EQ(code, 203);
  EXPECT_FALSE(survived);
  // The report is on the screen.
  std::string screen;
  const uint8_t* text = machine.vga().TextMemory();
  for (int i = 0; i < 80 * 25; ++i) screen.push_back(static_cast<char>(text[i * 2]));
  EXPECT_NE(screen.find("Runtime error 203"), std::string::npos);
}

// Under AddressSanitizer the free arena is poisoned: a block used after it
// was given back, or read past its end, is reported at the access.
#if defined(__SANITIZE_ADDRESS__)
#define ZC_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZC_TEST_ASAN 1
#endif
#endif

#ifdef ZC_TEST_ASAN
TEST(HeapDeathTest, StrayAccessesIntoTheFreeArenaAreReported) {
  std::vector<uint8_t> memory(0x2000);
  ConventionalHeap heap(memory.data(), 0x1000, 0x1000);
  auto* block = static_cast<volatile uint8_t*>(heap.Take(32));
  block[31] = 1;  // inside: fine
  EXPECT_DEATH(block[32] = 1, "use-after-poison");
  heap.Give(const_cast<uint8_t*>(block));
  EXPECT_DEATH(block[0] = 1, "use-after-poison");
  EXPECT_NE(heap.Take(32), nullptr) << "a block handed out again is usable";
  block[0] = 2;
}
#endif

}  // namespace
