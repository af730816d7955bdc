// The mouse driver: reset and type query, position, buttons, their counts,
// motion and the wheel, with and without a mouse.
#include <gtest/gtest.h>

#include "platform/machine.h"
#include "platform/mouse_driver.h"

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

Registers Call(Machine& machine, uint16_t function, uint16_t bx = 0) {
  Registers regs;
  regs.ax = function;
  regs.bx = bx;
  machine.CallInterrupt(0x33, regs);
  return regs;
}

TEST(MouseDriver, PositionButtonsCountsMotionAndWheel) {
  Machine machine(MachineConfig{});
  platform::MouseDriver& mouse = machine.mouse();
  // 80x25 text: a virtual screen of 640x200, the pointer held inside it.
  EXPECT_EQ(mouse.Width(), 640);
  EXPECT_EQ(mouse.Height(), 200);
  mouse.MoveTo(100, 40);
  mouse.MoveTo(700, -5);
  Registers regs = Call(machine, 0x000B);
  EXPECT_EQ(static_cast<int16_t>(regs.cx), 639);
  EXPECT_EQ(static_cast<int16_t>(regs.dx), 0);
  EXPECT_EQ(Call(machine, 0x000B).cx, 0) << "the counters start again";

  mouse.MoveTo(320, 96);
  mouse.Button(platform::MouseButton::Left, true);
  mouse.Button(platform::MouseButton::Left, true);  // still down: no new press
  mouse.MoveTo(8, 16);
  mouse.Button(platform::MouseButton::Left, false);
  mouse.Button(platform::MouseButton::Right, true);
  mouse.Wheel(2);
  mouse.Wheel(-5);
  regs = Call(machine, 0x0003);
  EXPECT_EQ(regs.bl(), 0x02);
  EXPECT_EQ(static_cast<int8_t>(regs.bh()), -3);
  EXPECT_EQ(regs.cx, 8);
  EXPECT_EQ(regs.dx, 16);
  EXPECT_EQ(Call(machine, 0x0003).bh(), 0) << "the wheel counts since the last call";

  regs = Call(machine, 0x0005, 0);
  EXPECT_EQ(regs.ax, 0x02);
  EXPECT_EQ(regs.bx, 1);
  EXPECT_EQ(regs.cx, 320);
  EXPECT_EQ(regs.dx, 96);
  EXPECT_EQ(Call(machine, 0x0005, 0).bx, 0) << "presses count since the last call";
  regs = Call(machine, 0x0006, 0);
  EXPECT_EQ(regs.bx, 1);
  EXPECT_EQ(regs.cx, 8);
  EXPECT_EQ(Call(machine, 0x0005, 1).bx, 1);

  regs = Call(machine, 0x0011);
  EXPECT_EQ(regs.ax, 0x574D);
  EXPECT_EQ(regs.cx & 1, 1);
  mouse.Wheel(1);
  Call(machine, 0x0000);
  EXPECT_EQ(Call(machine, 0x0003).bh(), 0) << "a reset clears the counters";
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
