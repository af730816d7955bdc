// The console library on a booted machine: the start attribute, CR, LF,
// wrapping and scrolling in 25 and 50 rows, text modes, keys, Ctrl-Break,
// pauses and random numbers.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/vga/vga.h"
#include "support/machine_test.h"

namespace {

using platform::HostKey;
using platform::Machine;
using platform::MachineBinding;
using platform::MachineConfig;

// Reads the screen straight from text memory, where a cell is two bytes with the character first,
// so a row takes 160 bytes and row 3 starts at byte 320. The row isn't checked against the screen
// height, which lets a test look at the row below the last one.
std::string Row(Machine& machine, int row) {  // 1-based, 80 characters
  const uint8_t* text = machine.vga().TextMemory() + (row - 1) * 160;
  std::string line;
  for (int column = 0; column < 80; ++column) line.push_back(static_cast<char>(text[column * 2]));
  return line;
}

// The attribute is the odd byte of the cell: column 80, row 25 is 24 * 160 + 79 * 2 + 1 = byte
// 3999.
uint8_t AttributeAt(Machine& machine, int column, int row) {
  return machine.vga().TextMemory()[(row - 1) * 160 + (column - 1) * 2 + 1];
}

// A booted machine with a screen of `rows` rows.
class ConsoleTest : public zctest::MachineTest {
 protected:
  // The base class boots the machine, so the row count has to go in through its constructor;
  // Config is static because no member exists yet at that point.
  explicit ConsoleTest(int rows = 25) : MachineTest(Config(rows)) {}
  static MachineConfig Config(int rows) {
    MachineConfig config;
    config.rows = rows;
    return config;
  }
};

TEST_F(ConsoleTest, StartAttributeIsTheOneUnderTheCursorWithoutBlink) {
  // The cursor stands on row 2, column 1 after the boot.
  machine_.vga().TextMemory()[160 + 1] = 0x9E;
  // The cell under the cursor now holds 9Eh; without the blink bit (80h) that is 1Eh.
  machine_.console().ProgramStart();
  EXPECT_EQ(platform::ConsoleAttribute(), 0x1E);
  EXPECT_EQ(platform::CursorColumn(), 1);
  EXPECT_EQ(platform::CursorRow(), 2);

  platform::SetConsoleAttribute(0x4F);
  platform::ClearScreen();
  EXPECT_EQ(AttributeAt(machine_, 80, 25), 0x4F);
  EXPECT_EQ(Row(machine_, 1), std::string(80, ' '));
  EXPECT_EQ(platform::CursorColumn(), 1);
  EXPECT_EQ(platform::CursorRow(), 1);

  // The attribute is 4Fh by now, so 1Eh afterwards shows that the mode set restores the value
  // taken at program start, not a fixed 07h.
  platform::SetTextMode(3);
  EXPECT_EQ(platform::ConsoleAttribute(), 0x1E) << "a mode set returns to the normal attribute";
  EXPECT_EQ(platform::CurrentTextMode(), 3);
}

TEST_F(ConsoleTest, StartInAGraphicsModeSwitchesToText) {
  platform::Registers regs;
  // AH = 0 sets a video mode and AL = 13h is the 320x200 graphics mode. Byte 449h, checked below,
  // is where the BIOS keeps the current mode.
  regs.ax = 0x0013;
  platform::Interrupt(0x10, regs);
  machine_.console().ProgramStart();
  EXPECT_EQ(machine_.Ram()[0x449], 3);
  EXPECT_EQ(platform::CurrentTextMode(), 3);
  EXPECT_EQ(platform::ConsoleAttribute(), 0x07);
}

TEST_F(ConsoleTest, CarriageReturnBackspaceAndWrapAtColumn80) {
  platform::MoveCursor(1, 3);
  // CR goes back to column 1, A replaces x, the backspace moves left without erasing, and B
  // replaces A, which leaves "Byz".
  platform::WriteText("xyz\rA\bB");
  EXPECT_EQ(Row(machine_, 3).substr(0, 4), "Byz ");
  platform::MoveCursor(79, 5);
  platform::SetConsoleAttribute(0x1C);
  // P and Q fill columns 79 and 80 and R wraps to row 6. The bell takes no cell and doesn't move
  // the cursor, so the column ends at 2.
  platform::WriteText("PQR\a");
  EXPECT_EQ(Row(machine_, 5).substr(78), "PQ");
  EXPECT_EQ(Row(machine_, 6).substr(0, 2), "R ");
  EXPECT_EQ(AttributeAt(machine_, 1, 6), 0x1C);
  EXPECT_EQ(platform::CursorColumn(), 2);
  EXPECT_EQ(platform::CursorRow(), 6);
  platform::WriteLineEnd();
  EXPECT_EQ(platform::CursorColumn(), 1);
  EXPECT_EQ(platform::CursorRow(), 7);
  // Outside the screen, MoveCursor does nothing.
  platform::MoveCursor(81, 1);
  // Had either call been obeyed, the cursor row would now be 1 or 26.
  platform::MoveCursor(1, 26);
  EXPECT_EQ(platform::CursorRow(), 7);
}

TEST_F(ConsoleTest, PauseLetsVirtualTimePass) {
  int64_t before = host_.now;
  // Pause takes milliseconds and the host clock counts microseconds. The clock is virtual, so the
  // difference can be compared exactly.
  platform::Pause(750);
  EXPECT_EQ(host_.now - before, 750000);
}

TEST_F(ConsoleTest, RandomIsUniformInRangeAndFollowsTheSeed) {
  std::map<int, int> counts;
  std::vector<int> first;
  for (int i = 0; i < 6000; ++i) {
    int value = platform::Random(300);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 300);
    // Sorts the draws into thirds of the range, each expected to get 6000 / 3 = 2000. The first 20
    // draws are kept for the seed comparison, so nothing may draw from this machine before the
    // loop.
    counts[value / 100]++;
    if (i < 20) first.push_back(value);
  }
  for (auto [third, count] : counts) EXPECT_NEAR(count, 2000, 200) << third;
  EXPECT_EQ(platform::Random(1), 0);
  EXPECT_EQ(platform::Random(0), 0);

  MachineConfig same;
  Machine again(same);
  MachineConfig other;
  other.seed = 2;
  Machine different(other);
  std::vector<int> sameDraws, otherDraws;
  for (int i = 0; i < 20; ++i) {
    sameDraws.push_back(again.console().Random(300));
    otherDraws.push_back(different.console().Random(300));
  }
  EXPECT_EQ(sameDraws, first);
  EXPECT_NE(otherDraws, first);
}

TEST_F(ConsoleTest, ReadKeyGivesExtendedKeysInTwoReads) {
  EXPECT_FALSE(platform::KeyWaiting());
  host_.QueueKey(HostKey::F1);
  host_.QueueKey(HostKey::Up);
  host_.QueueKey(HostKey::C, {HostKey::LeftCtrl});
  host_.QueueKey(HostKey::F2, {HostKey::LeftAlt});
  // An extended key reads as 0 and then its scan code: 3Bh for F1, 48h for Up, 69h for Alt-F2.
  EXPECT_EQ(platform::ReadKey(), 0);
  EXPECT_TRUE(platform::KeyWaiting()) << "the scan code is still to come";
  EXPECT_EQ(platform::ReadKey(), 0x3B);
  EXPECT_EQ(platform::ReadKey(), 0);
  EXPECT_EQ(platform::ReadKey(), 0x48);
  EXPECT_EQ(platform::ReadKey(), 3) << "Ctrl-C is an ordinary key";
  EXPECT_EQ(platform::ReadKey(), 0);
  EXPECT_EQ(platform::ReadKey(), 0x69);
  EXPECT_FALSE(platform::KeyWaiting());
  zctest::Press(machine_, HostKey::Enter);
  EXPECT_TRUE(platform::KeyWaiting());
  EXPECT_EQ(platform::ReadKey(), 13);
}

TEST_F(ConsoleTest, OutputThroughTheBiosTeletype) {
  platform::MoveCursor(1, 10);
  platform::SetDirectVideo(false);
  platform::WriteText("tty\r\nok");
  EXPECT_EQ(Row(machine_, 10).substr(0, 3), "tty");
  EXPECT_EQ(Row(machine_, 11).substr(0, 2), "ok");
  EXPECT_EQ(platform::CursorColumn(), 3);
  EXPECT_EQ(platform::CursorRow(), 11);
}

// --- Scrolling at the bottom row, in 25 and 50 rows ----------------------------------

class ConsoleRows : public ConsoleTest, public testing::WithParamInterface<int> {
 protected:
  // The parameter is already set when googletest constructs the fixture, so the machine can boot
  // with that many rows.
  ConsoleRows() : ConsoleTest(GetParam()) {}
};

TEST_P(ConsoleRows, LineFeedAtTheBottomScrollsAndKeepsTheColumn) {
  const int rows = GetParam();
  machine_.console().ProgramStart();
  // The 50-row screen reports mode 3 with 100h added.
  EXPECT_EQ(platform::CurrentTextMode(), rows == 50 ? 0x103 : 0x003);
  platform::MoveCursor(1, 1);
  platform::WriteText("top");
  platform::MoveCursor(1, 2);
  platform::WriteText("second");
  platform::SetConsoleAttribute(0x2A);
  platform::MoveCursor(5, rows);
  // "ab" takes columns 5 and 6 of the last row. LF scrolls but stays in column 7, so "cd" lands in
  // columns 7 and 8 and the cursor stops at 9. "second" moves up to row 1 and "top" is lost.
  platform::WriteText("ab\ncd");
  EXPECT_EQ(Row(machine_, 1).substr(0, 6), "second");
  EXPECT_EQ(Row(machine_, rows - 1).substr(4, 2), "ab");
  EXPECT_EQ(Row(machine_, rows), std::string(6, ' ') + "cd" + std::string(72, ' '));
  EXPECT_EQ(AttributeAt(machine_, 80, rows), 0x2A) << "the new row is in ConsoleAttribute";
  EXPECT_EQ(platform::CursorColumn(), 9);
  EXPECT_EQ(platform::CursorRow(), rows);
  EXPECT_EQ(Row(machine_, rows + 1), std::string(80, ' ')) << "nothing below the last row";

  // Writing the last cell of the screen wraps and scrolls too.
  platform::MoveCursor(80, rows);
  // The scroll comes at once, not with the next character, so Z is already one row higher.
  platform::WriteText("Z");
  EXPECT_EQ(Row(machine_, rows - 1)[79], 'Z');
  EXPECT_EQ(platform::CursorColumn(), 1);
  EXPECT_EQ(platform::CursorRow(), rows);
}

INSTANTIATE_TEST_SUITE_P(Rows, ConsoleRows, testing::Values(25, 50));

// --- Ctrl-Break --------------------------------------------------------------------------

TEST(ConsoleBreak, CtrlBreakWhileReadingEndsWith255) {
  Machine machine(MachineConfig{});
  zctest::VirtualHost host(machine);
  // The queued key is delivered only once the program waits for input, so "wait" is on the screen
  // before ^C.
  host.QueueKey(HostKey::Pause, {HostKey::RightCtrl});
  bool returned = false;
  int code = machine.Run(host, [&] {
    platform::WriteText("wait");
    platform::ReadKey();
    returned = true;
  });
  EXPECT_EQ(code, 255);
  EXPECT_FALSE(returned);
  EXPECT_EQ(Row(machine, 2).substr(0, 6), "wait^C");
  platform::Registers regs;
  // AH = 3 asks for the cursor position, returned in DX as row and column counted from 0: 0200h is
  // row 3, column 1.
  regs.ax = 0x0300;
  machine.CallInterrupt(0x10, regs);
  EXPECT_EQ(regs.dx, 0x0200) << "the cursor went to the start of the next line";
}

TEST(ConsoleBreak, CtrlBreakIsSeenAtTheNextWrite) {
  Machine machine(MachineConfig{});
  zctest::VirtualHost host(machine);
  int code = machine.Run(host, [&] {
    // Unlike a queued key, this one reaches the machine at once, so the break is pending before
    // WriteText starts. The five blanks expected after ^C show that no letter of "never" got out.
    zctest::Press(machine, HostKey::Pause, {HostKey::LeftCtrl});
    platform::WriteText("never");
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(Row(machine, 2).substr(0, 7), "^C     ");
}

TEST(ConsoleBreak, NoInputLeftStopsTheRunThroughTheHost) {
  Machine machine(MachineConfig{});
  zctest::VirtualHost host(machine);
  // With nothing queued the read could never finish; the host ends the run with 125, distinct from
  // the 255 of Ctrl-Break.
  int code = machine.Run(host, [] { platform::ReadKey(); });
  EXPECT_EQ(code, 125);
}

}  // namespace
