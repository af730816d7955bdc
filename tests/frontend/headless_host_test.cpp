// The headless host against a machine whose vector 9 records every byte of
// the keyboard controller with its virtual time: when keys go down and up,
// how `wait`, `idle` and the waits of the program interleave, typematic
// repeats, and the 124/125 stops.
#include "frontend/headless_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "frontend/key_script.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace {

using frontend::HeadlessHost;
using frontend::HeadlessSettings;

struct Received {
  int64_t micros;
  uint8_t byte;
  friend bool operator==(const Received&, const Received&) = default;
};

std::vector<Received> received;

void RecordKeyboardByte() {
  uint8_t byte = platform::PortIn(0x60);
  received.push_back({platform::Machine::Current().NowMicros(), byte});
  platform::PortOut(0x20, 0x20);
}

constexpr int64_t FrameMicros(int64_t frame) {
  return frame * 1000000 / 70;
}

struct Outcome {
  int exitCode;
  int64_t endMicros;
};

// Runs `body` as the program, with the recording handler on vector 9.
Outcome RunScript(const std::string& script, const std::function<void(platform::Machine&)>& body,
                  HeadlessSettings settings = {}) {
  received.clear();
  frontend::ParsedScript parsed = frontend::ParseKeyScript(script);
  EXPECT_FALSE(parsed.error);
  platform::Machine machine{platform::MachineConfig{}};
  HeadlessHost host(machine, parsed.actions, settings);
  int code = machine.Run(host, [&machine, &body] {
    platform::SetInterruptVector(9, platform::RoutineAddress(RecordKeyboardByte));
    body(machine);
    platform::EndProgram(7);
  });
  return Outcome{code, host.NowMicros()};
}

// Lets `frames` frames pass the way a retrace loop does, one frame at a time.
void PassFrames(platform::Machine& machine, int64_t frames) {
  int64_t start = machine.NowMicros() * 70 / 1000000;
  for (int64_t f = 1; f <= frames; ++f) machine.WaitUntil((FrameMicros(start + f) + 1));
}

TEST(HeadlessHost, PressesReleaseAfterOneFrameAndWaitsCountFrames) {
  Outcome outcome =
      RunScript("Down wait:2 Alt-F2 x", [](platform::Machine& m) { PassFrames(m, 10); });
  EXPECT_EQ(outcome.exitCode, 7);
  std::vector<Received> expected = {
      {0, 0xE0},
      {0, 0x50},
      {FrameMicros(1), 0xE0},
      {FrameMicros(1), 0xD0},
      {FrameMicros(3), 0x38},  // Alt down before F2
      {FrameMicros(3), 0x3C},
      {FrameMicros(4), 0xBC},  // F2 up before Alt
      {FrameMicros(4), 0xB8},
      {FrameMicros(4), 0x2D},
      {FrameMicros(5), 0xAD},
  };
  EXPECT_EQ(received, expected);
}

TEST(HeadlessHost, TypesTextWithShiftAroundCapitals) {
  RunScript("\"aB\"", [](platform::Machine& m) { PassFrames(m, 5); });
  std::vector<Received> expected = {
      {0, 0x1E},
      {FrameMicros(1), 0x9E},
      {FrameMicros(1), 0x2A},
      {FrameMicros(1), 0x30},
      {FrameMicros(2), 0xB0},
      {FrameMicros(2), 0xAA},
  };
  EXPECT_EQ(received, expected);
}

TEST(HeadlessHost, KeyWaitJumpsToTheNextKeyAndStopsWith125WhenUsedUp) {
  std::vector<int64_t> wokeAt;
  Outcome outcome = RunScript("wait:5 a", [&wokeAt](platform::Machine& m) {
    for (;;) {
      m.WaitForInput();
      wokeAt.push_back(m.NowMicros());
    }
  });
  EXPECT_EQ(outcome.exitCode, frontend::kExitScriptUsedUp);
  EXPECT_EQ(wokeAt, (std::vector<int64_t>{FrameMicros(5), FrameMicros(6)}));
}

// A program idling until input (INT 2Fh AX=1680h) wakes for a button
// pressed and for the wheel, not for a move or a release.
TEST(HeadlessHost, ButtonsAndTheWheelWakeTheIdleCall) {
  std::vector<int64_t> wokeAt;
  Outcome outcome = RunScript("wait:2 mouse:8,8 wait:2 click:left wait:3 wheel:+1",
                              [&wokeAt](platform::Machine& m) {
                                for (;;) {
                                  platform::Registers regs;
                                  regs.ax = 0x1680;
                                  platform::Interrupt(0x2F, regs);
                                  EXPECT_EQ(regs.al(), 0x00);
                                  wokeAt.push_back(m.NowMicros());
                                }
                              });
  EXPECT_EQ(outcome.exitCode, frontend::kExitScriptUsedUp);
  EXPECT_EQ(wokeAt, (std::vector<int64_t>{FrameMicros(5), FrameMicros(10)}));
}

TEST(HeadlessHost, IdleWaitsForTheProgramToBlockOnTheKeyboard) {
  Outcome outcome = RunScript("idle x idle y", [](platform::Machine& m) {
    PassFrames(m, 10);
    m.WaitForInput();  // x arrives
    PassFrames(m, 20);
    for (;;) m.WaitForInput();  // x's release, then y at once
  });
  EXPECT_EQ(outcome.exitCode, frontend::kExitScriptUsedUp);
  ASSERT_EQ(received.size(), 4u);
  // Each key after `idle` comes at the next frame start.
  EXPECT_EQ(received[0], (Received{FrameMicros(11), 0x2D}));
  EXPECT_EQ(received[1].byte, 0xAD);
  EXPECT_EQ(received[2], (Received{FrameMicros(31), 0x15}));
}

TEST(HeadlessHost, HeldKeysRepeatAtTheTypematicRate) {
  // Delay 500 ms, then one make every 91.7 ms: makes at 0, 500, 592, 683,
  // 775, 867 and 959 ms, the break at 1000 ms.
  auto makesOfA = [] {
    int makes = 0;
    for (const Received& r : received) makes += r.byte == 0x1E;
    return makes;
  };
  RunScript("hold:A:70", [](platform::Machine& m) { PassFrames(m, 80); });
  EXPECT_EQ(makesOfA(), 7);
  EXPECT_EQ(received.back(), (Received{1000000, 0x9E}));

  HeadlessSettings noRepeat;
  noRepeat.typematic = false;
  RunScript(
      "hold:A:70", [](platform::Machine& m) { PassFrames(m, 80); }, noRepeat);
  EXPECT_EQ(makesOfA(), 1);
}

TEST(HeadlessHost, RepeatsFollowTheRateTheProgramSetsAndMeetReleasesExactly) {
  struct Case {
    const char* script;
    int rateWord;  // INT 16h AX=0305h BX, or -1 for the power-on setting
    int makes;
  };
  // A break due at the very tick of a repeat comes first, wherever the make
  // fell within a microsecond: 35 frames are exactly the 500 ms delay.
  for (const Case& c :
       {Case{"hold:A:35", -1, 1}, Case{"wait:3 hold:A:35", -1, 1}, Case{"wait:3 hold:A:36", -1, 2},
        // 250 ms, then every 33.36 ms: 250.00 ... 483.52 ms.
        Case{"hold:A:35", 0x0000, 9}, Case{"wait:1 hold:A:35", 0x0000, 9}}) {
    RunScript(c.script, [&c](platform::Machine& m) {
      if (c.rateWord >= 0) {
        platform::Registers regs;
        regs.ax = 0x0305;
        regs.bx = static_cast<uint16_t>(c.rateWord);
        platform::Interrupt(0x16, regs);
      }
      PassFrames(m, 50);
    });
    int makes = 0;
    for (const Received& r : received) makes += r.byte == 0x1E;
    EXPECT_EQ(makes, c.makes) << c.script << " rate " << c.rateWord;
  }
}

TEST(HeadlessHost, WatchdogEndsARunThatNeverWaitsForAKey) {
  HeadlessSettings settings;
  settings.stallLimitSeconds = 3;
  struct Case {
    const char* script;
    int64_t stallStartMicros;
  };
  for (const Case& c : {Case{"wait:70", 1000000}, Case{"wait:7 idle", 100000}, Case{"", 0}}) {
    Outcome outcome = RunScript(
        c.script, [](platform::Machine& m) { PassFrames(m, 1'000'000); }, settings);
    EXPECT_EQ(outcome.exitCode, frontend::kExitWatchdog) << c.script;
    EXPECT_EQ(outcome.endMicros, c.stallStartMicros + 3000000) << c.script;
  }
}

// A program polling 3DAh meets the script as one whose every read takes the
// host's whole wait: each key byte and repeat at the same moment, every read
// the same status at the same time, the stall stop at the same time.
TEST(HeadlessHost, PollingReadsMeetTheScriptAsWholeWaitsDo) {
  HeadlessSettings settings;
  settings.stallLimitSeconds = 1;
  constexpr int64_t kReads = 1'200'000;
  struct Poll {
    Outcome outcome;
    std::vector<Received> bytes;
    uint64_t reads;  // a hash of every read's status and time
  };
  auto poll = [&](const std::string& script, bool wholeWaits) {
    uint64_t hash = 0;
    Outcome outcome = RunScript(
        script,
        [&](platform::Machine& m) {
          for (int64_t i = 0; i < kReads; ++i) {
            uint8_t status = 0;
            if (wholeWaits) {
              m.WaitUntil(m.NowMicros() + 1);
              status = m.vga().InputStatusNow();
            } else {
              status = platform::PortIn(0x3DA);
            }
            hash = hash * 1'000'003 ^ (static_cast<uint64_t>(m.NowNanos()) << 8 | status);
          }
        },
        settings);
    return Poll{outcome, received, hash};
  };
  for (const char* script :
       {"A hold:B:40 wait:3 Shift-C", "wait:2 hold:Right:60 Down", "Enter wait:4 idle", ""}) {
    const Poll polled = poll(script, false);
    const Poll waited = poll(script, true);
    EXPECT_EQ(polled.outcome.exitCode, waited.outcome.exitCode) << script;
    EXPECT_EQ(polled.outcome.endMicros, waited.outcome.endMicros) << script;
    EXPECT_EQ(polled.bytes, waited.bytes) << script;
    EXPECT_EQ(polled.reads, waited.reads) << script;
  }
}

// A wait on 3DAh in one call (PortInUntil) is the loop of its reads: the
// same status at the same moment at every wait's end, each key byte and
// repeat at the same time, the stall stop at the same time, over the
// timings of three modes.
TEST(HeadlessHost, WaitsInOneCallEndWhereTheirReadsDo) {
  HeadlessSettings settings;
  settings.stallLimitSeconds = 1;
  struct Wait {
    uint8_t mask;
    uint8_t expected;
  };
  constexpr Wait kWaits[] = {{8, 0}, {8, 8}, {1, 1}, {1, 0}, {9, 0}, {8, 0}, {9, 9}, {1, 1}};
  struct Poll {
    Outcome outcome;
    std::vector<Received> bytes;
    std::vector<std::pair<int64_t, uint8_t>> ends;  // each wait's end and status
  };
  auto poll = [&](const std::string& script, bool oneCall) {
    std::vector<std::pair<int64_t, uint8_t>> ends;
    Outcome outcome = RunScript(
        script,
        [&](platform::Machine& m) {
          for (uint16_t mode : {0x0003, 0x0012, 0x0107}) {
            platform::Registers regs;
            regs.ax = mode < 0x100 ? mode : 0x4F02;
            regs.bx = mode;
            platform::Interrupt(0x10, regs);
            for (int round = 0; round < 40; ++round) {
              for (const Wait& wait : kWaits) {
                uint8_t status = 0;
                if (oneCall) {
                  status = platform::PortInUntil(0x3DA, wait.mask, wait.expected);
                } else {
                  do {
                    status = platform::PortIn(0x3DA);
                  } while ((status & wait.mask) != wait.expected);
                }
                ends.emplace_back(m.NowNanos(), status);
              }
            }
          }
          for (;;) {  // until the stall stop
            if (oneCall) {
              platform::PortInUntil(0x3DA, 8, 0);
            } else {
              while (platform::PortIn(0x3DA) & 8) {
              }
            }
          }
        },
        settings);
    return Poll{outcome, received, ends};
  };
  for (const char* script : {"A hold:B:40 wait:3 Shift-C", "wait:2 hold:Right:150 Down", ""}) {
    const Poll oneCall = poll(script, true);
    const Poll reads = poll(script, false);
    EXPECT_EQ(oneCall.outcome.exitCode, frontend::kExitWatchdog) << script;
    EXPECT_EQ(oneCall.outcome.endMicros, reads.outcome.endMicros) << script;
    EXPECT_EQ(oneCall.bytes, reads.bytes) << script;
    EXPECT_EQ(oneCall.ends, reads.ends) << script;
  }
}

}  // namespace
