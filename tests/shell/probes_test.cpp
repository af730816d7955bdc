// The mouse and VESA probes against the emulated drivers, and against a
// hand-made VBE BIOS for mode lists the emulated one never gives.
#include "shell/probes.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/machine.h"
#include "platform/pc.h"

namespace {

using namespace zirconia;

// The tests run the mouse and VESA probes on a machine built from a config and compare what the
// probes report. A Probed object must be alive before a probe is called: its machine is
// constructed first and then bound, and destruction runs the other way, so the binding never
// outlives its machine. Most of the answers come from the emulated drivers. For unusual mode
// lists, ListBios puts its own INT 10h handler over the emulated one, after the machine exists and
// before VesaDetect.
struct Probed {
  explicit Probed(platform::MachineConfig config) : machine(config), binding(machine) {}
  platform::Machine machine;
  platform::MachineBinding binding;
};

// Index 0 of the result is DisplayMode 3 and index 4 is DisplayMode 7. The tables below pair 100h,
// 101h, 103h, 105h and 107h with modes 3 to 7 in that order.
std::vector<bool> Available() {
  std::vector<bool> modes;
  for (DisplayMode mode = 3; mode <= 7; ++mode) modes.push_back(VesaModeSupported(mode));
  return modes;
}

TEST(VesaProbe, EmulatedBios) {
  struct Case {
    bool vesa;
    std::vector<uint16_t> modes;
    bool detected;
    std::vector<bool> expected;  // DisplayModes 3 to 7
  };
  const Case cases[] = {
      {true, {0x101, 0x103}, true, {false, true, true, false, false}},
      {true, {0x100, 0x101, 0x103, 0x105, 0x107}, true, {true, true, true, true, true}},
      {true, {}, true, {false, false, false, false, false}},
      {false, {0x100, 0x101}, false, {}},
  };
  for (const Case& c : cases) {
    platform::MachineConfig config;
    config.vesa = c.vesa;
    config.vesaModes = c.modes;
    Probed probed(config);
    // An ASSERT, since the mode answers mean nothing after a wrong detection. The case without
    // VESA leaves `expected` empty, while Available() gives five values, so the two are compared
    // only when a BIOS was found.
    ASSERT_EQ(VesaDetect(), c.detected);
    if (c.detected) {
      EXPECT_EQ(Available(), c.expected);
    }
  }
}

// A VBE BIOS of our own: 4F00h points the mode list at a table placed in
// RAM; 4F01h marks every mode of `supported` as supported in hardware.
class ListBios {
 public:
  // Stores the list as little-endian words, 0111h as 11h 01h, and adds no FFFFh of its own: a case
  // that wants a terminator must list it. The handler keeps `this` and a reference to the machine,
  // so both must live as long as INT 10h can be called.
  ListBios(platform::Machine& machine, std::vector<uint16_t> list, std::vector<uint16_t> supported)
      : supported_(std::move(supported)) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      machine.Ram()[kListAddress + i * 2] = static_cast<uint8_t>(list[i]);
      machine.Ram()[kListAddress + i * 2 + 1] = static_cast<uint8_t>(list[i] >> 8);
    }
    machine.SetVector(0x10, machine.InstallRoutine([this, &machine](platform::Registers& regs) {
      // Real-mode addressing: ES times 16 plus DI is the caller's buffer.
      uint8_t* block = machine.Ram() + regs.es * 16u + regs.di;
      if (regs.ax == 0x4F00) {
        // A far pointer is stored low byte first. For 90000h the offset is 0 and the segment
        // 9000h, so the four bytes are 00 00 00 90.
        block[14] = kListAddress & 0x0F;  // VideoModePtr: offset, then segment
        block[15] = 0;
        block[16] = static_cast<uint8_t>(kListAddress >> 4);
        block[17] = static_cast<uint8_t>(kListAddress >> 12);
        // AL = 4Fh says the function exists and AH = 0 that it succeeded.
        regs.ax = 0x004F;
      } else if (regs.ax == 0x4F01) {
        bool yes = false;
        for (uint16_t mode : supported_) yes = yes || mode == regs.cx;
        // The two values differ in bit 0 alone, the VBE flag for a mode the hardware supports.
        block[0] = yes ? 0x9B : 0x9A;
        regs.ax = 0x004F;
      }
    }));
  }

 private:
  static constexpr uint32_t kListAddress = 0x90000;  // above the run-time heap
  std::vector<uint16_t> supported_;
};

TEST(VesaProbe, ModeListEdges) {
  struct Case {
    const char* name;
    std::vector<uint16_t> list;
    std::vector<uint16_t> supported;
    std::vector<bool> expected;
  };
  // None of these 256 entries is FFFFh or a mode that Available() asks about, so the result hangs
  // on how far the list is read.
  std::vector<uint16_t> unterminated256(256, 0x0111);  // 256 other entries first
  std::vector<uint16_t> at257 = unterminated256;
  at257.push_back(0x105);  // the 257th entry is still read
  std::vector<uint16_t> at258 = unterminated256;
  at258.push_back(0x0111);
  at258.push_back(0x107);  // the 258th is not
  const Case cases[] = {
      {"after the terminator",
       {0x100, 0xFFFF, 0x101},
       {0x100, 0x101},
       {true, false, false, false, false}},
      {"listed but not supported",
       {0x100, 0x103, 0xFFFF},
       {0x103},
       {false, false, true, false, false}},
      {"257th entry", at257, {0x105}, {false, false, false, true, false}},
      {"258th entry", at258, {0x107}, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The config is all defaults; ListBios then takes over the interrupt on this live machine.
    Probed probed(platform::MachineConfig{});
    ListBios bios(probed.machine, c.list, c.supported);
    ASSERT_TRUE(VesaDetect());
    EXPECT_EQ(Available(), c.expected);
  }
}

TEST(MouseProbe, PresenceButtonsAndType) {
  platform::MachineConfig config;
  config.mouseButtons = 3;
  config.mouseType = 4;
  Probed probed(config);
  // The reset comes before the type query, and both leave their answers in the state that Mouse()
  // returns.
  MouseReset();
  MouseQueryType();
  EXPECT_TRUE(Mouse().MousePresent);
  EXPECT_EQ(Mouse().MouseButtons, 3);
  EXPECT_EQ(Mouse().MouseType, 4);
  EXPECT_EQ(MouseTypeName(Mouse().MouseType), "ps/2");
}

TEST(MouseProbe, NoDriverLeavesButtonsAlone) {
  platform::MachineConfig config;
  config.mouse = false;
  Probed probed(config);
  MouseReset();
  EXPECT_FALSE(Mouse().MousePresent);
  EXPECT_EQ(Mouse().MouseButtons, 0);
}

TEST(MouseProbe, TypeNames) {
  const char* names[] = {"unknown", "bus", "serial", "inport", "ps/2", "hp", "unknown"};
  // Types 1 to 5 have names; 0, 6 and the largest byte value, 255, all give "unknown".
  for (uint8_t type = 0; type <= 6; ++type) EXPECT_EQ(MouseTypeName(type), names[type]);
  EXPECT_EQ(MouseTypeName(255), "unknown");
}

}  // namespace
