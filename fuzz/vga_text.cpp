// libFuzzer target: the adapter's text side driven by arbitrary register
// writes and INT 10h calls (text mode sets, font loads of any height and
// block, map select, blink), each followed by rendering the screen, which
// must stay within its memories whatever the registers say.
#include <cstdint>
#include <cstring>

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/render/render.h"
#include "platform/vga/vga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No heap: the font tables the calls point at lie where its arena would be,
  // and the free arena is out of bounds under the sanitizers.
  static platform::Machine machine{[] {
    platform::MachineConfig config;
    config.heapBytes = 0;
    return config;
  }()};
  platform::MachineBinding binding(machine);
  platform::Registers mode;
  mode.ax = 0x0003;
  platform::Interrupt(0x10, mode);
  // Something to draw with, and a table for font loads at 3000:0000.
  uint8_t* text = machine.vga().TextMemory();
  for (uint32_t i = 0; i < platform::kTextMemoryBytes; ++i) text[i] = static_cast<uint8_t>(i * 7);
  platform::RgbImage image;
  // Each step: an opcode byte and five argument bytes; 32 steps at most, so
  // each input stays quick.
  for (size_t at = 0; at + 6 <= size && at < 6 * 32; at += 6) {
    const uint8_t* a = data + at + 1;
    switch (data[at] % 6) {
      case 0:  // sequencer register
        platform::PortOut(0x3C4, a[0]);
        platform::PortOut(0x3C5, a[1]);
        break;
      case 1:  // CRT controller register
        platform::PortOut(0x3D4, a[0]);
        platform::PortOut(0x3D5, a[1]);
        break;
      case 2:  // attribute controller register
        platform::PortIn(0x3DA);
        platform::PortOut(0x3C0, a[0]);
        platform::PortOut(0x3C0, a[1]);
        break;
      case 3:  // graphics controller register
        platform::PortOut(0x3CE, a[0]);
        platform::PortOut(0x3CF, a[1]);
        break;
      case 4: {  // INT 10h AH=11h or 10h, or a text mode set
        static constexpr uint8_t kTextModes[] = {0x00, 0x01, 0x02, 0x03, 0x07};
        platform::Registers regs;
        if (a[0] % 3 == 0) {
          regs.ax = static_cast<uint16_t>(0x1100 | a[1]);
        } else if (a[0] % 3 == 1) {
          regs.ax = static_cast<uint16_t>(0x1000 | a[1]);
        } else {
          regs.ax = static_cast<uint16_t>(kTextModes[a[1] % 5] | (a[1] & 0x80));
        }
        regs.bx = static_cast<uint16_t>(a[2] << 8 | a[3]);
        regs.cx = static_cast<uint16_t>(a[4] << 4);
        regs.dx = a[4];
        regs.es = 0x3000;
        regs.bp = static_cast<uint16_t>(a[2] * 131);
        platform::Interrupt(0x10, regs);
        break;
      }
      default:  // a byte through the A000h window
        platform::MemWrite(platform::FarPtr{static_cast<uint16_t>(a[0] << 8 | a[1]), 0xA000}, a[2]);
        break;
    }
    platform::RenderScreen(machine.vga(), a[4], image);
  }
  return 0;
}
