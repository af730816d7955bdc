// Shared set-up of the video tests: a machine at power-on bound to the
// test's thread with a virtual clock that records every wait, INT 10h
// shorthands, and the screen as the display would show it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/pc.h"
#include "platform/render/render.h"
#include "platform/vga/vga.h"
#include "support/machine_test.h"

namespace videotest {

class VideoTest : public zctest::MachineTest {
 protected:
  explicit VideoTest(platform::MachineConfig config = {})
      : MachineTest(std::move(config), Start::PoweredOn) {}

  platform::Registers Int10(platform::Registers regs) {
    platform::Interrupt(0x10, regs);
    return regs;
  }
  platform::Registers Int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    platform::Registers regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    return Int10(regs);
  }
  platform::Vga& vga() { return machine_.vga(); }
  platform::RgbImage Render(int64_t frame = 0) {
    platform::RgbImage image;
    platform::RenderScreen(vga(), frame, image);
    return image;
  }
  // Lets the clock run into the next frame's display, past its retrace,
  // where every register latched once a frame has taken its value.
  void LetAFramePass() {
    host_.now = vga().DisplayFrameStartMicros(vga().DisplayFrame() + 1) + 200;
  }
  // The picture of the next frame: what registers written now show as.
  platform::RgbImage Shown(int64_t frame = 0) {
    LetAFramePass();
    return Render(frame);
  }
  // The colour a text attribute's foreground (low nibble) shows as.
  uint32_t TextColour(int colour) {
    return platform::DacToRgb(vga().dac().Color(vga().attribute().DacIndex(colour)));
  }
  void PutCell(int row, int column, uint8_t code, uint8_t attribute) {
    uint8_t* text = platform::TextMemory();
    text[(row * 80 + column) * 2] = code;
    text[(row * 80 + column) * 2 + 1] = attribute;
  }
};

}  // namespace videotest
