// Test support for the ANSI viewer on an emulated PC: a booted machine whose
// DOS current directory is a fresh temporary directory, with the XMS layer
// detected, and helpers to fill and read back an XMS block.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ansi/interpret_ansi.h"
#include "platform/pc.h"
#include "support/machine_test.h"
#include "xms/xms.h"

namespace zctest {

inline platform::MachineConfig WithXms(uint32_t xmsKb) {
  platform::MachineConfig config;
  config.xmsKb = xmsKb;
  return config;
}

class AnsiMachineTest : public MachineInDirectoryTest {
 protected:
  explicit AnsiMachineTest(uint32_t xmsKb = 16384) : MachineInDirectoryTest(WithXms(xmsKb)) {
    zirconia::XmsInit();
  }

  // A block of `bytes` (rounded up to whole KB) with every byte set to `fill`.
  zirconia::XmsHandle FilledBlock(uint32_t bytes, uint8_t fill) {
    const auto kb = static_cast<uint16_t>((bytes + 1023) / 1024);
    zirconia::XmsHandle handle = zirconia::XmsAllocate(kb);
    EXPECT_NE(handle, 0);
    std::vector<uint8_t> pattern(uint32_t{kb} * 1024, fill);
    WriteBlock(handle, 0, pattern);
    return handle;
  }

  // Copies through a heap block, in pieces, as the program's moves do.
  void WriteBlock(zirconia::XmsHandle handle, uint32_t offset, const std::vector<uint8_t>& bytes) {
    auto* buffer = static_cast<uint8_t*>(platform::HeapTake(kPiece));
    for (uint32_t done = 0; done < bytes.size(); done += kPiece) {
      const uint32_t n = std::min<uint32_t>(kPiece, static_cast<uint32_t>(bytes.size()) - done);
      std::memcpy(buffer, bytes.data() + done, n);
      EXPECT_EQ(zirconia::XmsWrite(handle, platform::AddressOf(buffer), offset + done, n), 1);
    }
    platform::HeapGive(buffer, kPiece);
  }

  std::vector<uint8_t> ReadBlock(zirconia::XmsHandle handle, uint32_t offset, uint32_t bytes) {
    std::vector<uint8_t> result(bytes);
    auto* buffer = static_cast<uint8_t*>(platform::HeapTake(kPiece));
    for (uint32_t done = 0; done < bytes; done += kPiece) {
      const uint32_t n = std::min(kPiece, bytes - done);
      EXPECT_EQ(zirconia::XmsRead(handle, offset + done, platform::AddressOf(buffer), n), 1);
      std::memcpy(result.data() + done, buffer, n);
    }
    platform::HeapGive(buffer, kPiece);
    return result;
  }

  // InterpretAnsi of `bytes` from a file into a block of rows + 2 rows of
  // 80 cells filled with `marker` first; gives back the whole block and
  // frees it.
  std::vector<uint8_t> InterpretIntoBlock(const std::string& bytes, int32_t rows,
                                          int32_t& highWater, uint8_t marker) {
    WriteFile(directory / "ART.ANS", bytes);
    const uint32_t blockBytes = static_cast<uint32_t>(rows + 2) * 160;
    const zirconia::XmsHandle page = FilledBlock(blockBytes, marker);
    if (const auto found = zirconia::InterpretAnsi("ART.ANS", page, 80, rows))
      highWater = found->highWater;
    std::vector<uint8_t> block = ReadBlock(page, 0, blockBytes);
    zirconia::XmsFree(page);
    return block;
  }

  static constexpr uint32_t kPiece = 16384;
};

}  // namespace zctest
