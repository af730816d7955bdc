// The mouse driver's reset and type query, with and without a mouse.
#include <gtest/gtest.h>

#include "platform/machine.h"

namespace {

using platform::Machine;
using platform::MachineConfig;
using platform::Registers;

TEST(MouseDriver, ReportsButtonsAndType) {
  MachineConfig config;
  config.mouseButtons = 3;
  config.mouseType = 2;
  Machine machine(config);
  Registers regs;
  machine.CallInterrupt(0x33, regs);
  EXPECT_EQ(regs.ax, 0xFFFF);
  EXPECT_EQ(regs.bx, 3);
  regs = Registers{};
  regs.ax = 0x0024;
  machine.CallInterrupt(0x33, regs);
  EXPECT_EQ(regs.ch(), 2);
  EXPECT_NE(regs.bh(), 0) << "a major version";
}

TEST(MouseDriver, WithoutAMouseNothingAnswers) {
  MachineConfig config;
  config.mouse = false;
  Machine machine(config);
  Registers regs;
  regs.bx = 0x1234;
  machine.CallInterrupt(0x33, regs);
  EXPECT_EQ(regs.ax, 0);
  EXPECT_EQ(regs.bx, 0x1234);
  regs.ax = 0x0024;
  regs.cx = 0xABCD;
  machine.CallInterrupt(0x33, regs);
  EXPECT_EQ(regs.cx, 0xABCD);
  EXPECT_EQ(regs.bx, 0x1234);
}

}  // namespace
