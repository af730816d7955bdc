// Shared set-up of the video tests: a machine bound to the test's thread,
// a virtual clock that records every wait, and INT 10h shorthands.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/render/render.h"
#include "platform/vga/vga.h"

namespace videotest {

// A host whose clock moves only when the machine waits, and which keeps the
// times it was asked to wait for.
class RecordingHost : public platform::Host {
 public:
  int64_t NowMicros() override { return now; }
  void WaitUntil(int64_t micros) override {
    waits.push_back(micros);
    if (micros > now) now = micros;
  }
  void WaitForInput() override { throw platform::HostStop{125, "no input in a video test"}; }

  int64_t now = 0;
  std::vector<int64_t> waits;
};

class VideoTest : public ::testing::Test {
 protected:
  explicit VideoTest(platform::MachineConfig config = {})
      : machine_(std::make_unique<platform::Machine>(std::move(config))), binding_(*machine_) {
    machine_->SetHost(&host_);
  }
  ~VideoTest() override { machine_->SetHost(nullptr); }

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
  platform::Vga& vga() { return machine_->vga(); }
  platform::RgbImage Render(int64_t frame = 0, int dots = 9) {
    platform::RgbImage image;
    platform::RenderScreen(vga(), frame, image, platform::RenderOptions{dots});
    return image;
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

  RecordingHost host_;
  std::unique_ptr<platform::Machine> machine_;
  platform::MachineBinding binding_;
};

}  // namespace videotest
