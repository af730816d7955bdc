// The host services on INT 2Fh: the installation check, the title, and the
// other multiplex functions still reaching the XMS driver behind them.
#include "platform/host_services.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/machine.h"

namespace {

using platform::Machine;
using platform::MachineConfig;
using platform::Registers;

TEST(HostServices, AnswerTheCheckKeepTheTitleAndPassTheRestOn) {
  Machine machine(MachineConfig{});
  Registers regs;
  regs.ax = 0xE000;
  machine.CallInterrupt(0x2F, regs);
  EXPECT_EQ(regs.al(), 0xFF);
  EXPECT_EQ(regs.bx, 0x5A43);

  // A title of 300 bytes keeps its first 255; an empty one clears it.
  std::memset(machine.Ram() + 0x5000, 'T', 300);
  machine.Ram()[0x5000 + 300] = 0;
  std::memcpy(machine.Ram() + 0x5000, "ART.ANS - C:\\ART", 16);
  regs = Registers{};
  regs.ax = 0xE001;
  regs.ds = 0x0500;
  regs.si = 0x0000;
  machine.CallInterrupt(0x2F, regs);
  ASSERT_EQ(machine.hostServices().Title().size(), 255u);
  EXPECT_TRUE(machine.hostServices().Title().starts_with("ART.ANS - C:\\ART"));
  machine.Ram()[0x5000] = 0;
  regs.ax = 0xE001;
  machine.CallInterrupt(0x2F, regs);
  EXPECT_EQ(machine.hostServices().Title(), "");

  regs = Registers{};
  regs.ax = 0x4300;  // the XMS driver's installation check
  machine.CallInterrupt(0x2F, regs);
  EXPECT_EQ(regs.al(), 0x80);
}

}  // namespace
