// The XMS layer against the emulated driver: detection, the free-memory
// query, blocks, and whole-or-nothing moves through the shared move record.
#include "xms/xms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/machine.h"
#include "platform/pc.h"
#include "support/machine_test.h"

namespace {

using namespace zirconia;

platform::MachineConfig WithXms(uint32_t kb) {
  platform::MachineConfig config;
  config.xmsKb = kb;
  return config;
}

class NoDriver : public zctest::MachineTest {
 protected:
  NoDriver() : MachineTest(WithXms(0)) {}
};

TEST_F(NoDriver, EveryOperationFails) {
  XmsInit();
  EXPECT_FALSE(XmsPresent());
  EXPECT_EQ(XmsLargestFreeKb(), 0);
  EXPECT_EQ(XmsAllocate(1), 0);
  auto* buffer = static_cast<uint8_t*>(platform::HeapTake(4));
  EXPECT_EQ(XmsWrite(1, platform::AddressOf(buffer), 0, 2), 0);
  EXPECT_EQ(XmsRead(1, 0, platform::AddressOf(buffer), 2), 0);
  XmsFree(1);
}

TEST(XmsWithoutInit, FailsThroughTheSubstitute) {
  platform::Machine machine(WithXms(1024));
  platform::MachineBinding binding(machine);
  XmsInit();  // finds the driver ...
  EXPECT_TRUE(XmsPresent());
  platform::Machine other(WithXms(0));
  platform::MachineBinding otherBinding(other);
  XmsInit();  // ... and a second detection without one forgets it
  EXPECT_FALSE(XmsPresent());
  EXPECT_EQ(XmsLargestFreeKb(), 0);
}

struct FreeCase {
  uint32_t totalKb;
  uint16_t expectedKb;
};
void PrintTo(const FreeCase& c, std::ostream* os) {
  *os << c.totalKb << " KB in all, " << c.expectedKb << " KB largest";
}

class FreeMemory : public ::testing::TestWithParam<FreeCase> {};

TEST_P(FreeMemory, LargestBlockIsReportedUnsigned) {
  platform::Machine machine(WithXms(GetParam().totalKb));
  platform::MachineBinding binding(machine);
  XmsInit();
  EXPECT_TRUE(XmsPresent());
  EXPECT_EQ(XmsLargestFreeKb(), GetParam().expectedKb);
}

INSTANTIATE_TEST_SUITE_P(Totals, FreeMemory,
                         ::testing::Values(FreeCase{64, 64}, FreeCase{65535, 65535},
                                           FreeCase{16384, 16384}),
                         [](const ::testing::TestParamInfo<FreeCase>& info) {
                           return std::to_string(info.param.totalKb) + "KB";
                         });

class WithDriver : public zctest::MachineTest {
 protected:
  WithDriver() : MachineTest(WithXms(256)) { XmsInit(); }
};

TEST_F(WithDriver, WriteThenReadGivesTheSameBytesInOrder) {
  XmsHandle handle = XmsAllocate(4);
  ASSERT_NE(handle, 0);
  auto* buffer = static_cast<uint8_t*>(platform::HeapTake(8));
  buffer[0] = 0xC4;
  buffer[1] = 0x1E;
  EXPECT_EQ(XmsWrite(handle, platform::AddressOf(buffer), 0, 2), 1);
  // Also at an odd-looking place inside the block, far from the start.
  EXPECT_EQ(XmsWrite(handle, platform::AddressOf(buffer), 4094, 2), 1);
  std::memset(buffer, 0, 8);
  EXPECT_EQ(XmsRead(handle, 0, platform::AddressOf(buffer + 2), 2), 1);
  EXPECT_EQ(XmsRead(handle, 4094, platform::AddressOf(buffer + 4), 2), 1);
  EXPECT_EQ(buffer[2], 0xC4);
  EXPECT_EQ(buffer[3], 0x1E);
  EXPECT_EQ(buffer[4], 0xC4);
  EXPECT_EQ(buffer[5], 0x1E);
  XmsFree(handle);
}

TEST_F(WithDriver, ReadReachesTextMemory) {
  XmsHandle handle = XmsAllocate(1);
  ASSERT_NE(handle, 0);
  auto* row = static_cast<uint8_t*>(platform::HeapTake(160));
  for (int i = 0; i < 160; ++i) row[i] = static_cast<uint8_t>(i * 3 + 1);
  ASSERT_EQ(XmsWrite(handle, platform::AddressOf(row), 320, 160), 1);
  EXPECT_EQ(XmsRead(handle, 320, platform::FarPtr{160, platform::kTextSegment}, 160), 1);
  EXPECT_EQ(std::memcmp(platform::TextMemory() + 160, row, 160), 0);
  XmsFree(handle);
}

TEST_F(WithDriver, MovesOutsideTheBlockCopyNothing) {
  XmsHandle handle = XmsAllocate(1);  // 1024 bytes
  ASSERT_NE(handle, 0);
  auto* buffer = static_cast<uint8_t*>(platform::HeapTake(16));
  std::memset(buffer, 0x5A, 16);
  ASSERT_EQ(XmsWrite(handle, platform::AddressOf(buffer), 1016, 8), 1);
  std::memset(buffer, 0, 16);
  EXPECT_EQ(XmsRead(handle, 1020, platform::AddressOf(buffer), 8), 0);  // 4 bytes past the end
  EXPECT_EQ(XmsWrite(handle, platform::AddressOf(buffer), 1022, 4), 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(XmsRead(handle, 1016, platform::AddressOf(buffer), 8), 1);  // still intact
  EXPECT_EQ(buffer[7], 0x5A);
  XmsFree(handle);
  EXPECT_EQ(XmsRead(handle, 0, platform::AddressOf(buffer), 2), 0);  // freed handle
}

TEST_F(WithDriver, AllocationBeyondFreeMemoryFails) {
  EXPECT_EQ(XmsAllocate(257), 0);
  XmsHandle whole = XmsAllocate(256);
  EXPECT_NE(whole, 0);
  EXPECT_EQ(XmsLargestFreeKb(), 0);
  XmsFree(whole);
  EXPECT_EQ(XmsLargestFreeKb(), 256);
}

}  // namespace
