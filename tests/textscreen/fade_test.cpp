// Palette fades on the emulated DAC: levels and step counts, read back from
// the DAC after every step.
#include "textscreen/fade.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/pc.h"
#include "support/machine_test.h"

namespace {

using namespace zirconia;

DeviceColour ReadDac(uint8_t index) {
  platform::PortOut(0x3C7, index);
  DeviceColour rgb;
  rgb.red = platform::PortIn(0x3C9);
  rgb.green = platform::PortIn(0x3C9);
  rgb.blue = platform::PortIn(0x3C9);
  return rgb;
}

class Fade : public zctest::MachineTest {
 protected:
  Fade() {
    // Distinct components so a swap shows; entry 7 is full white.
    for (int i = 0; i < 256; ++i) FadePalette()[i] = DeviceColour{63, 40, 21};
    FadePalette()[7] = DeviceColour{63, 63, 63};
  }
  // Runs a fade to its end and gives the level of each write, read back
  // through the red component 63 of entry 7.
  static std::vector<int> RunFade(FadeDirection direction, uint8_t speed, int* trueSteps) {
    StartFade(direction, speed, false);
    std::vector<int> reds;
    *trueSteps = 0;
    for (int guard = 0; guard < 300; ++guard) {
      bool more = FadeStep();
      reds.push_back(ReadDac(7).red);
      if (!more) break;
      ++*trueSteps;
    }
    return reds;
  }
};

struct SpeedCase {
  uint8_t speed;
  int writes;
};

TEST_F(Fade, SpeedTableLevelsAndWrites) {
  const SpeedCase cases[] = {{6, 23}, {10, 14}, {15, 10}, {25, 7}, {250, 2}, {255, 2}};
  for (const SpeedCase& c : cases) {
    for (FadeDirection direction : {FadeDirection::Out, FadeDirection::In}) {
      SCOPED_TRACE(testing::Message()
                   << "speed " << int{c.speed} << " dir " << static_cast<int>(direction));
      int trueSteps = 0;
      std::vector<int> reds = RunFade(direction, c.speed, &trueSteps);
      ASSERT_EQ(static_cast<int>(reds.size()), c.writes);
      EXPECT_EQ(trueSteps, c.writes - 1);
      std::vector<int> expected;
      if (direction == FadeDirection::Out) {
        for (int level = 128; level > 0; level -= c.speed) expected.push_back(63 * level / 128);
        expected.push_back(0);
      } else {
        for (int level = 0; level < 128; level += c.speed) expected.push_back(63 * level / 128);
        expected.push_back(63);
      }
      EXPECT_EQ(reds, expected);
    }
  }
}

TEST_F(Fade, EndedFadeRewritesItsEndLevel) {
  StartFade(FadeDirection::In, 255, false);
  EXPECT_TRUE(FadeStep());
  EXPECT_EQ(ReadDac(7).red, 0);
  EXPECT_FALSE(FadeStep());
  EXPECT_EQ(ReadDac(7).red, 63);
  WriteScaledPalette(0, 0, 256);
  EXPECT_FALSE(FadeStep());
  EXPECT_EQ(ReadDac(7).red, 63);
}

TEST_F(Fade, ScaledComponentsRoundDown) {
  WriteScaledPalette(64, 0, 256);
  DeviceColour half = ReadDac(3);
  EXPECT_EQ(half.red, 31);
  EXPECT_EQ(half.green, 20);
  EXPECT_EQ(half.blue, 10);
  WriteScaledPalette(127, 0, 256);
  EXPECT_EQ(ReadDac(3).red, 62);
  WriteScaledPalette(200, 0, 256);  // above 128 counts as 128
  EXPECT_EQ(ReadDac(3).green, 40);
  WriteScaledPalette(0x100 + 64, 0, 256);  // only the low byte counts
  EXPECT_EQ(ReadDac(3).red, 31);
}

TEST_F(Fade, PartialWritesStayInsideTheDac) {
  WriteScaledPalette(0, 0, 256);
  FadePalette()[0] = DeviceColour{11, 12, 13};
  WriteScaledPalette(128, 250, 10);  // registers 250-255 only
  EXPECT_EQ(ReadDac(249).red, 0);
  EXPECT_EQ(ReadDac(250).red, 63);
  EXPECT_EQ(ReadDac(255).blue, 21);
  EXPECT_EQ(ReadDac(0).red, 0);  // no wrap-around to register 0
  int64_t before = host_.NowMicros();
  WriteScaledPalette(128, 0, 0);  // neither writes nor waits
  EXPECT_EQ(ReadDac(0).red, 0);
  EXPECT_EQ(host_.NowMicros(), before);
}

TEST_F(Fade, ReadPaletteTakesTheHardwarePalette) {
  WriteScaledPalette(128, 0, 256);
  FadePalette()[5] = DeviceColour{1, 2, 3};
  SavePalette();
  StartFade(FadeDirection::Out, 15, true);  // reads the DAC: entry 5 is {63, 40, 21} there
  EXPECT_EQ(FadePalette()[5].red, 63);
  EXPECT_EQ(FadePalette()[5].blue, 21);
  RestorePalette();
  EXPECT_EQ(FadePalette()[5].red, 1);
  EXPECT_EQ(FadePalette()[5].blue, 3);
}

}  // namespace
