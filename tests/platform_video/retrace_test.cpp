// The display's timing by the mode's dot clock and totals, input status 1
// (3DAh) through the frame, and polls that cost their reads and nothing
// more.
#include <cmath>
#include <utility>
#include <vector>

#include "platform/vga/input_status.h"
#include "video_fixture.h"

namespace videotest {
namespace {

using platform::PortIn;
using platform::PortOut;

class DisplayTimingTest : public VideoTest {};

TEST_F(DisplayTimingTest, EachModeRunsAtTheRateItsClockAndTotalsGive) {
  const struct {
    uint16_t ax;  // 00h mode set, or 4F02h with bx
    uint16_t bx;
    double hertz;
  } cases[] = {
      {0x0003, 0, 28.322e6 / (900 * 449)},  // 9-dot text, 400 lines
      {0x0013, 0, 25.175e6 / (800 * 449)},  // 320x200, double-scanned
      {0x0010, 0, 25.175e6 / (800 * 449)},  // 350 lines
      {0x0012, 0, 25.175e6 / (800 * 525)},  // 480 lines
      {0x4F02, 0x101, 25.175e6 / (800 * 525)},
      {0x4F02, 0x103, 40e6 / (1056 * 628)},  // VESA's 800x600 timing
  };
  for (const auto& c : cases) {
    Int10(c.ax, c.bx);
    host_.now += 20000;  // the new timing holds from the next frame
    EXPECT_NEAR(vga().FrameRateHz(), c.hertz, 0.01) << std::hex << c.ax << " " << c.bx;
  }
  // A second of 640x480 is 60 frames, of text 70.
  Int10(0x0012);
  int64_t start = vga().DisplayFrame() + 1;
  host_.now = vga().DisplayFrameStartMicros(start);
  EXPECT_EQ(vga().DisplayFrameAt(host_.now + 1000000) - start, 59);  // 59.94 Hz
  Int10(0x0003);
  start = vga().DisplayFrame() + 1;
  host_.now = vga().DisplayFrameStartMicros(start);
  EXPECT_EQ(vga().DisplayFrameAt(host_.now + 1000000) - start, 70);
}

TEST_F(DisplayTimingTest, TotalsNoMonitorFollowsAreSlowedToOneItCould) {
  for (uint8_t index : {0x00, 0x06, 0x07}) {
    PortOut(0x3D4, index);
    PortOut(0x3D5, 0x00);
  }
  host_.now += 20000;
  EXPECT_LE(vga().FrameRateHz(), 200.0);
  EXPECT_GT(vga().FrameRateHz(), 150.0);
  const int64_t frame = vga().DisplayFrame();
  while (PortIn(0x3DA) & 0x08) {
  }
  while (!(PortIn(0x3DA) & 0x08)) {
  }
  EXPECT_EQ(vga().DisplayFrame(), frame + 1);
}

TEST(DisplayTiming, EightDotTextKeepsItsRateOnTheSmallerClock) {
  platform::MachineConfig config;
  config.textDots = 8;
  platform::Machine machine(config);
  platform::MachineBinding binding(machine);
  platform::Registers regs;
  regs.ax = 0x0003;
  platform::Interrupt(0x10, regs);
  EXPECT_EQ(machine.vga().MiscOutput() & 0x0C, 0x00);
  machine.WaitUntil(20000);  // on the machine's own clock, into the next frame
  EXPECT_NEAR(machine.vga().FrameRateHz(), 25.175e6 / (800 * 449), 0.01);
}

TEST_F(DisplayTimingTest, StatusShowsRetraceAndEveryBlankingApart) {
  // 80x25: 900-dot lines of 31.78 us, 720 dots shown; the frame begins with
  // two lines of retrace at line 412, the display at line 449 (0) after 37
  // lines, 400 lines shown.
  const double line = 900 / 28.322;
  const double display = 37 * line;
  const struct {
    double micros;
    uint8_t status;
  } cases[] = {
      {10, 0x09},                        // vertical retrace
      {2 * line + 5, 0x01},              // bottom border: no retrace, no display
      {display + 5, 0x00},               // the first line shown
      {display + 26, 0x01},              // its horizontal blanking (720 dots = 25.4 us)
      {display + line + 5, 0x00},        // the next line
      {display + 399 * line + 5, 0x00},  // the last line shown
      {display + 400 * line + 5, 0x01},  // below it
      {449 * line + 5, 0x09},            // the next frame's retrace
  };
  for (const auto& c : cases) {
    host_.now = static_cast<int64_t>(std::ceil(c.micros));
    EXPECT_EQ(vga().InputStatusNow(), c.status) << c.micros;
  }
}

TEST_F(DisplayTimingTest, PollsCostTheirReadsAndSkipNothing) {
  auto waitForRetraceStart = [] {
    while (PortIn(0x3DA) & 0x08) {
    }
    while (!(PortIn(0x3DA) & 0x08)) {
    }
  };
  // A read that resets the flip-flop during the display, then the wait for
  // the retrace: it ends at the next frame, not the one after.
  host_.now = 5000;
  PortIn(0x3DA);
  waitForRetraceStart();
  EXPECT_EQ(vga().DisplayFrame(), 1);
  const int64_t frame1 = vga().DisplayFrameStartMicros(1);
  EXPECT_GE(host_.now, frame1);
  EXPECT_LE(host_.now, frame1 + platform::kStatusReadMicros);
  // Two reads in the retrace cost two reads.
  const int64_t before = host_.now;
  PortIn(0x3DA);
  PortIn(0x3DA);
  EXPECT_EQ(host_.now, before + 2 * platform::kStatusReadMicros);
  // Five waits: five frames.
  for (int i = 0; i < 5; ++i) waitForRetraceStart();
  EXPECT_EQ(vga().DisplayFrame(), 6);
}

TEST_F(DisplayTimingTest, TimingChangesFromTheNextFrame) {
  host_.now = 5000;  // frame 0, at 80x25's timing
  Int10(0x0012);
  const int64_t frame1 = vga().DisplayFrameStartMicros(1);
  EXPECT_EQ(frame1, 14269);  // 449 x 900 dots at 28.322 MHz
  host_.now = frame1;
  EXPECT_NEAR(vga().DisplayFrameStartMicros(2) - frame1, 16684, 1);  // 525 x 800 at 25.175 MHz
}

// A read answers from the status it found until the display may next
// change it: over whole frames, across a change of the totals and a mode
// set of other timing, each read gives what the display shows at its
// moment.
TEST_F(DisplayTimingTest, EachReadGivesTheStatusOfItsMoment) {
  auto readFor = [&](int64_t micros) {
    const int64_t end = host_.now + micros;
    while (host_.now < end) {
      const uint8_t read = PortIn(0x3DA);
      ASSERT_EQ(read, vga().InputStatusNow()) << "at " << host_.now;
    }
  };
  host_.now = 3;
  readFor(20000);
  PortOut(0x3D4, 0x06);  // a vertical total 64 lines shorter, from the next frame
  PortOut(0x3D5, 0x7F);
  readFor(15000);
  host_.now += 7;  // a wait between the reads
  Int10(0x0012);
  readFor(40000);
  EXPECT_GE(vga().DisplayFrame(), 5);
}

TEST(RetraceWithoutClock, PollLoopsStillEnd) {
  // No host: the machine's own clock moves by the reads alone.
  platform::Machine machine{platform::MachineConfig{}};
  platform::MachineBinding binding(machine);
  int reads = 0;
  while (!(PortIn(0x3DA) & 0x08)) ++reads;
  while (PortIn(0x3DA) & 0x08) ++reads;
  while (!(PortIn(0x3DA) & 0x08)) ++reads;
  EXPECT_EQ(machine.vga().DisplayFrame(), 1);
  EXPECT_LE(reads, 14300);
}

TEST(RetraceWithoutClock, WaitsInOneCallEndWhereTheirReadsDo) {
  // The machine's own clock lets the reads that cannot end a wait pass at
  // once; a wait ends at the same moment and status as its loop of reads.
  auto run = [](bool oneCall) {
    platform::Machine machine{platform::MachineConfig{}};
    platform::MachineBinding binding(machine);
    std::vector<std::pair<int64_t, uint8_t>> ends;
    for (uint16_t mode : {0x0003, 0x0107}) {
      platform::Registers regs;
      regs.ax = mode < 0x100 ? mode : 0x4F02;
      regs.bx = mode;
      platform::Interrupt(0x10, regs);
      for (int round = 0; round < 5; ++round) {
        for (const auto& [mask, expected] :
             {std::pair<uint8_t, uint8_t>{8, 0}, {8, 8}, {1, 1}, {9, 0}, {1, 0}}) {
          uint8_t status = 0;
          if (oneCall) {
            status = platform::PortInUntil(0x3DA, mask, expected);
          } else {
            do {
              status = PortIn(0x3DA);
            } while ((status & mask) != expected);
          }
          ends.emplace_back(machine.NowNanos(), status);
        }
      }
    }
    return ends;
  };
  EXPECT_EQ(run(true), run(false));
}

TEST_F(DisplayTimingTest, StatusReadResetsTheAttributeFlipFlop) {
  PortOut(0x3C0, 0x01);  // index 1 ...
  PortIn(0x3DA);         // ... forgotten: the next write is an index again
  PortOut(0x3C0, 0x22);  // index 2, video on
  PortOut(0x3C0, 0x15);  // data
  EXPECT_EQ(vga().attribute().Register(2), 0x15);
  EXPECT_EQ(vga().attribute().Register(1), 0x01);
}

}  // namespace
}  // namespace videotest
