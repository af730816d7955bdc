// Input status 3DAh: the retrace of a 70 Hz display and the rule that a
// poll returning what it returned last first sleeps until the value changes.
#include "platform/vga/input_status.h"
#include "video_fixture.h"

namespace videotest {
namespace {

using platform::FrameStart;
using platform::InputStatusAt;
using platform::kRetraceMicros;
using platform::PortIn;

TEST(RetraceTiming, RetraceIsTheStartOfEachFrame) {
  EXPECT_EQ(FrameStart(1), 14286);
  EXPECT_EQ(FrameStart(70), 1000000);
  const struct {
    int64_t micros;
    uint8_t status;
  } cases[] = {
      {0, 0x09},
      {kRetraceMicros - 1, 0x09},
      {kRetraceMicros, 0x00},
      {FrameStart(1) - 1, 0x00},
      {FrameStart(1), 0x09},
      {FrameStart(69) + kRetraceMicros, 0x00},
  };
  for (const auto& c : cases) EXPECT_EQ(InputStatusAt(c.micros), c.status) << c.micros;
}

class RetracePollTest : public VideoTest {};

TEST_F(RetracePollTest, APollSeeingTheSameValueSleepsUntilTheNextEdge) {
  host_.now = kRetraceMicros + 100;
  EXPECT_EQ(PortIn(0x3DA) & 0x08, 0);  // first read: at once
  EXPECT_TRUE(host_.waits.empty());
  EXPECT_EQ(PortIn(0x3DA) & 0x08, 0x08);  // same value would come: sleep to the next frame
  ASSERT_EQ(host_.waits.size(), 1u);
  EXPECT_EQ(host_.waits[0], FrameStart(1));
  EXPECT_EQ(PortIn(0x3DA) & 0x08, 0);  // and to the end of its retrace
  ASSERT_EQ(host_.waits.size(), 2u);
  EXPECT_EQ(host_.waits[1], FrameStart(1) + kRetraceMicros);
}

TEST_F(RetracePollTest, AChangedValueReturnsWithoutWaiting) {
  host_.now = kRetraceMicros;
  PortIn(0x3DA);                   // 0
  host_.now = FrameStart(3) + 10;  // time passed elsewhere, now in retrace
  EXPECT_EQ(PortIn(0x3DA) & 0x08, 0x08);
  EXPECT_TRUE(host_.waits.empty());
}

TEST_F(RetracePollTest, WaitForRetraceStartTakesOneFramePerCall) {
  // The fade's wait: until bit 3 is clear, then until it is set.
  auto waitForRetraceStart = [] {
    while (PortIn(0x3DA) & 0x08) {
    }
    while (!(PortIn(0x3DA) & 0x08)) {
    }
  };
  waitForRetraceStart();
  int64_t first = host_.now;
  for (int i = 0; i < 5; ++i) waitForRetraceStart();
  EXPECT_EQ(first, FrameStart(1));
  EXPECT_EQ(host_.now, FrameStart(6));
  EXPECT_LE(host_.waits.size(), 12u);  // two edges a call, at most one wait each
}

TEST(RetraceWithoutClock, PollLoopsStillEnd) {
  // No host: time never passes, yet each poll gives the next value.
  platform::Machine machine{platform::MachineConfig{}};
  platform::MachineBinding binding(machine);
  int reads = 0;
  while (!(PortIn(0x3DA) & 0x08)) ++reads;
  while (PortIn(0x3DA) & 0x08) ++reads;
  EXPECT_LE(reads, 3);
}

TEST_F(RetracePollTest, StatusReadResetsTheAttributeFlipFlop) {
  platform::PortOut(0x3C0, 0x01);  // index 1 ...
  PortIn(0x3DA);                   // ... forgotten: the next write is an index again
  platform::PortOut(0x3C0, 0x22);  // index 2, video on
  platform::PortOut(0x3C0, 0x15);  // data
  EXPECT_EQ(vga().attribute().Register(2), 0x15);
  EXPECT_EQ(vga().attribute().Register(1), 0x01);
}

}  // namespace
}  // namespace videotest
