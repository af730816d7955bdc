// Keyboard controller and BIOS keyboard: the key words INT 16h gives for
// keys as a front end reports them, the program's own vector 9 handler, the
// buffer limit, Ctrl-Break, interrupts held off, and the keyboard's own
// typematic repeat on the machine clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/bios/keyboard_bios.h"
#include "platform/keyboard/keyboard_controller.h"
#include "platform/keyboard/scan_codes.h"
#include "platform/machine.h"
#include "support/case_name.h"
#include "support/virtual_host.h"

namespace {

using platform::HostKey;
using platform::Machine;
using platform::MachineBinding;
using platform::MachineConfig;
using platform::Registers;

constexpr uint16_t kZeroFlag = 0x40;

uint16_t Int16(Machine& machine, uint16_t ax, uint16_t* flags = nullptr) {
  Registers regs;
  regs.ax = ax;
  machine.CallInterrupt(0x16, regs);
  if (flags != nullptr) *flags = regs.flags;
  return regs.ax;
}

bool BufferEmpty(Machine& machine) {
  uint16_t flags = 0;
  Int16(machine, 0x1100, &flags);
  return (flags & kZeroFlag) != 0;
}

struct KeyCase {
  const char* what;
  HostKey key;
  std::vector<HostKey> modifiers;
  uint16_t enhanced;  // INT 16h 10h
  uint16_t plain;     // INT 16h 00h
};
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.what;
}

class KeyTranslation : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslation, GivesTheBiosKeyWord) {
  const KeyCase& c = GetParam();
  Machine machine(MachineConfig{});
  for (int read : {0x1000, 0x0000}) {
    for (HostKey mod : c.modifiers) machine.KeyEvent(mod, true);
    machine.KeyEvent(c.key, true);
    machine.KeyEvent(c.key, false);
    for (HostKey mod : c.modifiers) machine.KeyEvent(mod, false);
    uint16_t word = Int16(machine, static_cast<uint16_t>(read));
    EXPECT_EQ(word, read == 0x1000 ? c.enhanced : c.plain)
        << c.what << std::hex << " read " << read << " gave " << word;
    EXPECT_TRUE(BufferEmpty(machine)) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    testing::Values(KeyCase{"a", HostKey::A, {}, 0x1E61, 0x1E61},
                    KeyCase{"Shift-a", HostKey::A, {HostKey::LeftShift}, 0x1E41, 0x1E41},
                    KeyCase{"right Shift-z", HostKey::Z, {HostKey::RightShift}, 0x2C5A, 0x2C5A},
                    KeyCase{"Shift-1", HostKey::Digit1, {HostKey::LeftShift}, 0x0221, 0x0221},
                    KeyCase{"Ctrl-C", HostKey::C, {HostKey::LeftCtrl}, 0x2E03, 0x2E03},
                    KeyCase{"Ctrl-Z", HostKey::Z, {HostKey::RightCtrl}, 0x2C1A, 0x2C1A},
                    KeyCase{"Alt-X", HostKey::X, {HostKey::LeftAlt}, 0x2D00, 0x2D00},
                    KeyCase{"Enter", HostKey::Enter, {}, 0x1C0D, 0x1C0D},
                    KeyCase{"Esc", HostKey::Escape, {}, 0x011B, 0x011B},
                    KeyCase{"Backspace", HostKey::Backspace, {}, 0x0E08, 0x0E08},
                    KeyCase{"F1", HostKey::F1, {}, 0x3B00, 0x3B00},
                    KeyCase{"F10", HostKey::F10, {}, 0x4400, 0x4400},
                    KeyCase{"F11", HostKey::F11, {}, 0x8500, 0x8500},
                    KeyCase{"F12", HostKey::F12, {}, 0x8600, 0x8600},
                    KeyCase{"Shift-F1", HostKey::F1, {HostKey::LeftShift}, 0x5400, 0x5400},
                    KeyCase{"Ctrl-F1", HostKey::F1, {HostKey::LeftCtrl}, 0x5E00, 0x5E00},
                    KeyCase{"Alt-F1", HostKey::F1, {HostKey::LeftAlt}, 0x6800, 0x6800},
                    KeyCase{"Alt-F2", HostKey::F2, {HostKey::LeftAlt}, 0x6900, 0x6900},
                    KeyCase{"Alt-F3", HostKey::F3, {HostKey::LeftAlt}, 0x6A00, 0x6A00},
                    KeyCase{"Alt-F4", HostKey::F4, {HostKey::RightAlt}, 0x6B00, 0x6B00},
                    KeyCase{"grey Home", HostKey::Home, {}, 0x47E0, 0x4700},
                    KeyCase{"grey Up", HostKey::Up, {}, 0x48E0, 0x4800},
                    KeyCase{"grey PgUp", HostKey::PageUp, {}, 0x49E0, 0x4900},
                    KeyCase{"grey Left", HostKey::Left, {}, 0x4BE0, 0x4B00},
                    KeyCase{"grey Right", HostKey::Right, {}, 0x4DE0, 0x4D00},
                    KeyCase{"grey End", HostKey::End, {}, 0x4FE0, 0x4F00},
                    KeyCase{"grey Down", HostKey::Down, {}, 0x50E0, 0x5000},
                    KeyCase{"grey PgDn", HostKey::PageDown, {}, 0x51E0, 0x5100},
                    KeyCase{"grey Insert", HostKey::Insert, {}, 0x52E0, 0x5200},
                    KeyCase{"grey Delete", HostKey::Delete, {}, 0x53E0, 0x5300},
                    KeyCase{"Shift grey Up", HostKey::Up, {HostKey::LeftShift}, 0x48E0, 0x4800},
                    KeyCase{"keypad Up", HostKey::Keypad8, {}, 0x4800, 0x4800},
                    KeyCase{
                        "Shift keypad 8", HostKey::Keypad8, {HostKey::LeftShift}, 0x4838, 0x4838},
                    KeyCase{"keypad Enter", HostKey::KeypadEnter, {}, 0xE00D, 0x1C0D},
                    KeyCase{"keypad /", HostKey::KeypadSlash, {}, 0xE02F, 0x352F}),
    [](const testing::TestParamInfo<KeyCase>& info) { return zctest::CaseName(info.param.what); });

TEST(Keyboard, CapsAndNumLockToggleOnTheMakeOnly) {
  Machine machine(MachineConfig{});
  // A held Caps Lock repeats its make: only the first one toggles.
  machine.KeyEvent(HostKey::CapsLock, true);
  machine.KeyEvent(HostKey::CapsLock, true);
  machine.KeyEvent(HostKey::CapsLock, false);
  zctest::Press(machine, HostKey::Q);
  zctest::Press(machine, HostKey::Q, {HostKey::LeftShift});
  EXPECT_EQ(Int16(machine, 0x1000), 0x1051);
  EXPECT_EQ(Int16(machine, 0x1000), 0x1071);
  EXPECT_EQ(Int16(machine, 0x0200) & 0x40, 0x40) << "Caps Lock in the shift flags";

  zctest::Press(machine, HostKey::NumLock);
  zctest::Press(machine, HostKey::Keypad7);
  zctest::Press(machine, HostKey::Home);  // the grey key stays a cursor key
  EXPECT_EQ(Int16(machine, 0x1000), 0x4737);
  EXPECT_EQ(Int16(machine, 0x1000), 0x47E0);
}

TEST(Keyboard, ShiftFlagsFollowHeldModifiers) {
  Machine machine(MachineConfig{});
  machine.KeyEvent(HostKey::LeftShift, true);
  machine.KeyEvent(HostKey::RightCtrl, true);
  EXPECT_EQ(Int16(machine, 0x0200) & 0xFF, 0x02 | 0x04);
  machine.KeyEvent(HostKey::LeftShift, false);
  machine.KeyEvent(HostKey::RightCtrl, false);
  machine.KeyEvent(HostKey::RightShift, true);
  machine.KeyEvent(HostKey::LeftAlt, true);
  EXPECT_EQ(Int16(machine, 0x0200) & 0xFF, 0x01 | 0x08);
}

TEST(Keyboard, PeekLeavesTheKeyAndReportsEmptyThroughZeroFlag) {
  Machine machine(MachineConfig{});
  uint16_t flags = 0;
  Int16(machine, 0x0100, &flags);
  EXPECT_NE(flags & kZeroFlag, 0);
  zctest::Press(machine, HostKey::Down);
  EXPECT_EQ(Int16(machine, 0x0100, &flags), 0x5000);
  EXPECT_EQ(flags & kZeroFlag, 0);
  EXPECT_EQ(Int16(machine, 0x1100, &flags), 0x50E0);
  EXPECT_EQ(Int16(machine, 0x1000), 0x50E0);
  EXPECT_TRUE(BufferEmpty(machine));
}

TEST(Keyboard, FullBufferDropsFurtherKeys) {
  Machine machine(MachineConfig{});
  const HostKey letters[] = {HostKey::A, HostKey::B, HostKey::C, HostKey::D, HostKey::E, HostKey::F,
                             HostKey::G, HostKey::H, HostKey::I, HostKey::J, HostKey::K, HostKey::L,
                             HostKey::M, HostKey::N, HostKey::O, HostKey::P, HostKey::Q};
  for (HostKey key : letters) zctest::Press(machine, key);
  std::string got;
  while (!BufferEmpty(machine)) got.push_back(static_cast<char>(Int16(machine, 0x1000) & 0xFF));
  EXPECT_EQ(got, "abcdefghijklmno");
}

TEST(Keyboard, ReadWaitsForInputWithTheWaitingFlagSet) {
  Machine machine(MachineConfig{});
  zctest::VirtualHost host(machine);
  bool sawWaitingForKey = false;
  host.onInputWait = [&] { sawWaitingForKey = sawWaitingForKey || machine.WaitingForKey(); };
  host.QueueKey(HostKey::W);
  EXPECT_EQ(Int16(machine, 0x0000), 0x1177);
  EXPECT_TRUE(sawWaitingForKey);
  EXPECT_FALSE(machine.WaitingForKey());
  // Nothing more to come: the host stops the run from inside the wait.
  EXPECT_THROW(Int16(machine, 0x0000), platform::HostStop);
  EXPECT_FALSE(machine.WaitingForKey());
}

TEST(Keyboard, KeysWaitWhileInterruptsAreOff) {
  Machine machine(MachineConfig{});
  machine.SetInterruptsEnabled(false);
  zctest::Press(machine, HostKey::Up);
  EXPECT_EQ(machine.keyboard().PendingBytes(), 4u) << "E0 48 E0 C8 held in the controller";
  EXPECT_EQ(machine.Ram()[0x41A], machine.Ram()[0x41C]) << "nothing in the BIOS buffer yet";
  machine.SetInterruptsEnabled(true);
  EXPECT_EQ(machine.keyboard().PendingBytes(), 0u);
  EXPECT_EQ(Int16(machine, 0x1000), 0x48E0);
}

TEST(Keyboard, TypematicSettingIsKept) {
  Machine machine(MachineConfig{});
  Registers regs;
  regs.ax = 0x0305;
  regs.bx = 0x0000;
  machine.CallInterrupt(0x16, regs);
  EXPECT_EQ(machine.keyboardBios().typematicDelay(), 0);
  EXPECT_EQ(machine.keyboardBios().typematicRate(), 0);
  regs.ax = 0x0305;
  regs.bx = 0x021F;
  machine.CallInterrupt(0x16, regs);
  EXPECT_EQ(machine.keyboardBios().typematicDelay(), 2);
  EXPECT_EQ(machine.keyboardBios().typematicRate(), 0x1F);
}

// --- A handler of the program on vector 9 ------------------------------------------

std::vector<uint8_t> handlerBytes;

void RecordingHandler() {
  handlerBytes.push_back(platform::PortIn(0x60));
  uint8_t control = platform::PortIn(0x61);
  platform::PortOut(0x61, control | 0x80);
  platform::PortOut(0x61, control);
  platform::PortOut(0x20, 0x20);
}

TEST(Keyboard, ProgramHandlerGetsTheBytesAndTheBiosBufferNothing) {
  Machine machine(MachineConfig{});
  MachineBinding binding(machine);
  handlerBytes.clear();
  platform::FarPtr saved = platform::GetInterruptVector(9);
  platform::SetInterruptVector(9, platform::RoutineAddress(RecordingHandler));

  zctest::Press(machine, HostKey::Down);
  zctest::Press(machine, HostKey::Keypad2);
  machine.KeyEvent(HostKey::Escape, true);
  EXPECT_EQ(handlerBytes, (std::vector<uint8_t>{0xE0, 0x50, 0xE0, 0xD0, 0x50, 0xD0, 0x01}));
  EXPECT_TRUE(BufferEmpty(machine));

  platform::SetInterruptVector(9, saved);
  machine.KeyEvent(HostKey::Escape, false);
  zctest::Press(machine, HostKey::Enter);
  EXPECT_EQ(handlerBytes.size(), 7u);
  EXPECT_EQ(Int16(machine, 0x1000), 0x1C0D) << "the BIOS has the keys again";
}

TEST(Keyboard, HandlerWithoutEndOfInterruptBlocksFurtherBytes) {
  Machine machine(MachineConfig{});
  MachineBinding binding(machine);
  handlerBytes.clear();
  platform::SetInterruptVector(
      9, platform::RoutineAddress(+[] { handlerBytes.push_back(platform::PortIn(0x60)); }));
  zctest::Press(machine, HostKey::A);
  EXPECT_EQ(handlerBytes, std::vector<uint8_t>{0x1E});
}

TEST(Keyboard, PauseAndCtrlBreakSequences) {
  Machine machine(MachineConfig{});
  MachineBinding binding(machine);
  handlerBytes.clear();
  platform::SetInterruptVector(9, platform::RoutineAddress(RecordingHandler));
  zctest::Press(machine, HostKey::Pause);
  zctest::Press(machine, HostKey::Pause, {HostKey::LeftCtrl});
  EXPECT_EQ(handlerBytes, (std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5,  // Pause
                                                0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}));
}

TEST(Keyboard, CtrlBreakSetsTheFlagAndLeavesAZeroWord) {
  Machine machine(MachineConfig{});
  zctest::Press(machine, HostKey::A);
  zctest::Press(machine, HostKey::Pause, {HostKey::LeftCtrl});
  EXPECT_EQ(machine.Ram()[0x471] & 0x80, 0x80);
  EXPECT_EQ(Int16(machine, 0x1000), 0x0000) << "the buffer was emptied first";
  EXPECT_TRUE(BufferEmpty(machine));
  // A plain Pause is swallowed and gives no key.
  zctest::Press(machine, HostKey::Pause);
  EXPECT_TRUE(BufferEmpty(machine));
}

// --- Typematic repeat ------------------------------------------------------------

struct TimedByte {
  int64_t micros;
  uint8_t byte;
  friend bool operator==(const TimedByte&, const TimedByte&) = default;
};
void PrintTo(const TimedByte& b, std::ostream* os) {
  *os << b.micros << " us: " << std::hex << int{b.byte};
}
std::vector<TimedByte> timedBytes;

void TimedRecordingHandler() {
  timedBytes.push_back({platform::Machine::Current().NowMicros(), platform::PortIn(0x60)});
  platform::PortOut(0x20, 0x20);
}

// A machine whose vector 9 records each byte with its time, and a clock
// that moves from device event to device event as a host's waits would.
class TypematicTest : public testing::Test {
 protected:
  TypematicTest() : machine_(MachineConfig{}), binding_(machine_), host_(machine_) {
    timedBytes.clear();
    platform::SetInterruptVector(9, platform::RoutineAddress(TimedRecordingHandler));
  }

  void SetRate(uint8_t delayCode, uint8_t rateCode) {
    Registers regs;
    regs.ax = 0x0305;
    regs.bx = static_cast<uint16_t>(delayCode << 8 | rateCode);
    machine_.CallInterrupt(0x16, regs);
  }

  // Lets time pass up to `micros`, running each device event at its time.
  void PassUntil(int64_t micros) {
    for (;;) {
      int64_t next = machine_.NextDeviceEventNanos();
      if (next == Machine::kNoDeviceEvent || next > micros * 1000) break;
      host_.now = next / 1000;
      EXPECT_TRUE(machine_.RunDueDeviceEvents());
      EXPECT_FALSE(machine_.RunDueDeviceEvents()) << "one repeat per period";
    }
    host_.now = micros;
  }

  std::vector<int64_t> MakeTimes(uint8_t make) const {
    std::vector<int64_t> times;
    for (const TimedByte& b : timedBytes)
      if (b.byte == make) times.push_back(b.micros);
    return times;
  }

  Machine machine_;
  MachineBinding binding_;
  zctest::VirtualHost host_;
};

TEST_F(TypematicTest, HeldKeyRepeatsAfterTheDelayAtTheRateSet) {
  struct Case {
    uint8_t delayCode, rateCode;
    int64_t delayMicros, periodMicros;
  };
  // (1 + delay) x 250 ms; (8 + A) x 2^B x 4.17 ms.
  for (const Case& c : {Case{1, 0x0B, 500000, 91740}, Case{0, 0x00, 250000, 33360},
                        Case{3, 0x1F, 1000000, 500400}, Case{2, 0x0C, 750000, 100080}}) {
    timedBytes.clear();
    SetRate(c.delayCode, c.rateCode);
    host_.now = 10;
    machine_.KeyEvent(HostKey::A, true);
    PassUntil(10 + 2000000);
    machine_.KeyEvent(HostKey::A, false);
    PassUntil(10 + 3000000);
    std::vector<int64_t> expected = {10};
    for (int64_t t = 10 + c.delayMicros; t <= 10 + 2000000; t += c.periodMicros)
      expected.push_back(t);
    EXPECT_EQ(MakeTimes(0x1E), expected) << int{c.delayCode} << "/" << int{c.rateCode};
    EXPECT_EQ(timedBytes.back(), (TimedByte{10 + 2000000, 0x9E}));
  }
}

TEST_F(TypematicTest, OnlyTheKeyMadeLastRepeatsWithItsPrefix) {
  machine_.KeyEvent(HostKey::Down, true);  // E0 50
  PassUntil(200000);
  machine_.KeyEvent(HostKey::LeftShift, true);  // Shift now repeats, Down no more
  PassUntil(800000);
  machine_.KeyEvent(HostKey::Down, false);  // another key's break: Shift goes on
  PassUntil(1000000);
  machine_.KeyEvent(HostKey::LeftShift, false);
  PassUntil(3000000);
  EXPECT_EQ(MakeTimes(0x50), std::vector<int64_t>{0});
  EXPECT_EQ(MakeTimes(0x2A), (std::vector<int64_t>{200000, 700000, 791740, 883480, 975220}));
  EXPECT_EQ(timedBytes.back(), (TimedByte{1000000, 0xAA}));

  timedBytes.clear();
  machine_.KeyEvent(HostKey::Right, true);
  PassUntil(3600000);
  machine_.KeyEvent(HostKey::Right, false);
  EXPECT_EQ(timedBytes, (std::vector<TimedByte>{{3000000, 0xE0},
                                                {3000000, 0x4D},
                                                {3500000, 0xE0},
                                                {3500000, 0x4D},
                                                {3591740, 0xE0},
                                                {3591740, 0x4D},
                                                {3600000, 0xE0},
                                                {3600000, 0xCD}}));
}

TEST_F(TypematicTest, PauseAndDisabledRepeatNeverRepeat) {
  machine_.KeyEvent(HostKey::Pause, true);
  EXPECT_EQ(machine_.NextDeviceEventNanos(), Machine::kNoDeviceEvent);
  machine_.KeyEvent(HostKey::Pause, false);
  machine_.keyboard().SetRepeatEnabled(false);
  machine_.KeyEvent(HostKey::A, true);
  EXPECT_EQ(machine_.NextDeviceEventNanos(), Machine::kNoDeviceEvent);
  machine_.keyboard().SetRepeatEnabled(true);
  machine_.KeyEvent(HostKey::A, true);
  EXPECT_EQ(machine_.NextDeviceEventNanos(), 500000 * 1000);
}

TEST_F(TypematicTest, ALongGapSendsOnlyTheLastFewRepeats) {
  machine_.KeyEvent(HostKey::A, true);
  host_.now = 3600LL * 1000000;  // an hour without a look at the keyboard
  EXPECT_TRUE(machine_.RunDueDeviceEvents());
  EXPECT_EQ(MakeTimes(0x1E).size(), 1u + 8u);
  EXPECT_GT(machine_.NextDeviceEventNanos(), host_.now * 1000);
}

TEST(Keyboard, KeyNamesForFrontEnds) {
  EXPECT_EQ(platform::HostKeyFromName("PgDn"), HostKey::PageDown);
  EXPECT_EQ(platform::HostKeyFromName("esc"), HostKey::Escape);
  EXPECT_EQ(platform::HostKeyFromName("F12"), HostKey::F12);
  EXPECT_EQ(platform::HostKeyFromName("q"), HostKey::Q);
  EXPECT_EQ(platform::HostKeyFromName("Nope"), HostKey::None);
  // Every key but None and Count has a make code.
  for (int k = 1; k < static_cast<int>(HostKey::Count); ++k)
    EXPECT_NE(platform::ScanCodeOf(static_cast<HostKey>(k)).make, 0) << k;
}

}  // namespace
