// libFuzzer target: UncrunchScreen of arbitrary bytes at an arbitrary
// destination of the text buffer (the first two input bytes).
#include <cstdint>

#include "platform/machine.h"
#include "textscreen/crunch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::Machine machine(platform::MachineConfig{});
  platform::MachineBinding binding(machine);
  if (size < 2) return 0;
  auto destination = static_cast<uint16_t>(data[0] | data[1] << 8);
  auto length = static_cast<uint16_t>(size - 2 > 0xFFFF ? 0xFFFF : size - 2);
  zirconia::UncrunchScreen(data + 2, destination, length);
  return 0;
}
