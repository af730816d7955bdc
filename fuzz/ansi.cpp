// libFuzzer target for the ANSI interpreter: the input's first byte picks
// the page height (bits 0-5) and width (bits 6-7: 80, 80, 132 or an odd
// 161), the rest is the file. It runs on an emulated PC with the
// page in an XMS block followed by guard rows, and stops on any write past
// the page or any row count outside it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ansi/ansi_state_machine.h"
#include "ansi/interpret_ansi.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "xms/xms.h"

namespace {

constexpr int32_t kGuardRows = 2;
constexpr uint16_t kWidths[] = {80, 80, 132, 161};
constexpr uint32_t kWidestRowBytes = 161 * 2;
constexpr uint8_t kGuard = 0xEE;

struct FuzzPc {
  FuzzPc() {
    char pattern[] = "/tmp/zcfuzz-ansi-XXXXXX";
    directory = mkdtemp(pattern);
    platform::MachineConfig config;
    config.startDirectory = directory;
    config.xmsKb = 1024;
    machine = std::make_unique<platform::Machine>(config);
    binding = std::make_unique<platform::MachineBinding>(*machine);
    machine->Boot();
    zirconia::XmsInit();
    guard = static_cast<uint8_t*>(platform::HeapTake(kGuardRows * kWidestRowBytes));
  }
  ~FuzzPc() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  std::string directory;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<platform::MachineBinding> binding;
  uint8_t* guard = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzPc pc;
  if (size == 0) return 0;
  const int32_t rows = 1 + data[0] % 64;
  const uint16_t width = kWidths[data[0] >> 6];
  const uint32_t kRowBytes = uint32_t{width} * 2;
  {
    std::ofstream file(pc.directory + "/FUZZ.ANS", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }

  const uint32_t pageBytes = static_cast<uint32_t>(rows) * kRowBytes;
  const uint32_t blockBytes = pageBytes + kGuardRows * kRowBytes;
  const zirconia::XmsHandle handle =
      zirconia::XmsAllocate(static_cast<uint16_t>((blockBytes + 1023) / 1024));
  if (handle == 0) std::abort();
  std::memset(pc.guard, kGuard, kGuardRows * kRowBytes);
  zirconia::XmsWrite(handle, platform::AddressOf(pc.guard), pageBytes, kGuardRows * kRowBytes);

  zirconia::AnsiBufferHandle() = handle;
  int32_t highWater = -1;
  zirconia::InterpretAnsi("FUZZ.ANS", width, rows, highWater);
  if (highWater < 0 || highWater > rows) std::abort();

  std::memset(pc.guard, 0, kGuardRows * kRowBytes);
  zirconia::XmsRead(handle, pageBytes, platform::AddressOf(pc.guard), kGuardRows * kRowBytes);
  for (uint32_t i = 0; i < kGuardRows * kRowBytes; ++i)
    if (pc.guard[i] != kGuard) std::abort();
  zirconia::XmsFree(handle);
  return 0;
}
