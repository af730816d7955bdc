// Test support for the graphics device: the booted machine of MachineTest
// (the user's screen in text mode 3), a spy on INT 10h that records every
// video BIOS call the program makes, and readers that look at the screen
// without going through the device under test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics_device.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "support/machine_test.h"

namespace zctest {

inline platform::MachineConfig Granularity(uint16_t kb) {
  platform::MachineConfig config;
  config.granularityKb = kb;
  return config;
}

// A device that records the window positions its banked rows ask for.
class BankRecordingDevice : public zirconia::GraphicsDevice {
 public:
  void SetBank(uint16_t position) override {
    banks.push_back(position);
    GraphicsDevice::SetBank(position);
  }
  std::vector<uint16_t> banks;
};

class GraphicsTest : public MachineTest {
 protected:
  explicit GraphicsTest(platform::MachineConfig config = {}) : MachineTest(std::move(config)) {
    // Every INT 10h goes through the spy first, then to the BIOS.
    bios_ = machine_.GetVector(0x10);
    machine_.SetVector(0x10, machine_.InstallRoutine([this](platform::Registers& regs) {
      calls_.push_back(regs);
      if (regs.ah() == 0x0E) teletype_ += static_cast<char>(regs.al());
      const platform::Registers asked = regs;
      machine_.CallFar(bios_, regs);
      if (answer_) answer_(asked, regs);
    }));
  }

  // Runs `action`, which must end the program; gives its exit code, or
  // nothing when it returned.
  std::optional<int> EndCodeOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const platform::ProgramEnd& end) {
      return end.exitCode;
    }
    return std::nullopt;
  }

  // A video BIOS call that the spy does not record.
  platform::Registers Bios(platform::Registers regs) {
    machine_.CallFar(bios_, regs);
    return regs;
  }
  void SetBiosMode(uint8_t mode) {
    platform::Registers regs;
    regs.ax = mode;
    Bios(regs);
  }
  uint16_t CurrentMode() {
    platform::Registers regs;
    regs.ax = 0x4F03;
    return Bios(regs).bx;
  }
  uint8_t BiosPixel(int x, int y) {
    platform::Registers regs;
    regs.ax = 0x0D00;
    regs.cx = static_cast<uint16_t>(x);
    regs.dx = static_cast<uint16_t>(y);
    return Bios(regs).al();
  }
  void SetBiosPixel(int x, int y, uint8_t colour) {
    platform::Registers regs;
    regs.ax = static_cast<uint16_t>(0x0C00 | colour);
    regs.cx = static_cast<uint16_t>(x);
    regs.dx = static_cast<uint16_t>(y);
    Bios(regs);
  }
  uint16_t WindowPosition() {
    platform::Registers regs;
    regs.ax = 0x4F05;
    regs.bx = 0x0100;
    return Bios(regs).dx;
  }
  // Both VBE windows to `position`, as the test's own call.
  void SetWindow(uint16_t position) {
    for (uint16_t window : {0, 1}) {
      platform::Registers regs;
      regs.ax = 0x4F05;
      regs.bx = window;
      regs.dx = position;
      Bios(regs);
    }
  }
  // Byte `linear` of the 256-colour frame buffer, read through the window
  // set by the test itself at `granularityKb` steps. The window is put back.
  uint8_t FrameByte(uint32_t linear, uint32_t granularityKb) {
    uint32_t step = granularityKb * 1024;
    uint16_t saved = WindowPosition();
    SetWindow(static_cast<uint16_t>(linear / step));
    uint8_t value = platform::MemRead(
        platform::FarPtr{static_cast<uint16_t>(linear % step), platform::kGraphicsSegment});
    SetWindow(saved);
    return value;
  }
  platform::FarPtr Window(uint16_t offset) { return {offset, platform::kGraphicsSegment}; }

  zirconia::DeviceColour Dac(uint8_t index) {
    platform::PortOut(0x3C7, index);
    zirconia::DeviceColour colour;
    colour.red = platform::PortIn(0x3C9);
    colour.green = platform::PortIn(0x3C9);
    colour.blue = platform::PortIn(0x3C9);
    return colour;
  }
  void SetDac(uint8_t index, zirconia::DeviceColour colour) {
    platform::PortOut(0x3C8, index);
    platform::PortOut(0x3C9, colour.red);
    platform::PortOut(0x3C9, colour.green);
    platform::PortOut(0x3C9, colour.blue);
  }

  // The characters of the 80x25 text screen, one string per row.
  std::string TextRow(int row) {
    std::string text;
    const uint8_t* cells = platform::TextMemory() + row * 160;
    for (int column = 0; column < 80; ++column) text += static_cast<char>(cells[column * 2]);
    return text;
  }
  bool ScreenShows(const std::string& text) {
    for (int row = 0; row < 25; ++row)
      if (TextRow(row).find(text) != std::string::npos) return true;
    return false;
  }

  // The calls recorded since the last look.
  std::vector<platform::Registers> TakeCalls() { return std::exchange(calls_, {}); }
  static bool SetsAMode(const std::vector<platform::Registers>& calls) {
    for (const auto& regs : calls)
      if (regs.ah() == 0x00 || regs.ax == 0x4F02) return true;
    return false;
  }

  platform::FarPtr bios_{};
  // When set, may change what the BIOS answered to a call (`asked` holds
  // the call's inputs), as a BIOS that reports other statuses would.
  std::function<void(const platform::Registers& asked, platform::Registers& answer)> answer_;
  std::vector<platform::Registers> calls_;
  std::string teletype_;
};

}  // namespace zctest
