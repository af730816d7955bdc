// The mouse on the column bar of a page wider than the screen: a click on
// its track goes across to that share of the page, as one on the rows'
// track goes down. The whole program, headless.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/process_spawner.h"
#include "wide_page_text.h"

namespace {

// The shared 160x40 page with a SAUCE record giving the width.
std::string WidePage() {
  const std::string text = zctest::WidePageText();
  auto le = [](uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
    return out;
  };
  std::string sauce = "SAUCE00" + std::string(35 + 20 + 20, ' ') + "20250101" +
                      le(static_cast<uint32_t>(text.size()), 4) + "\x01\x01" + le(160, 2) +
                      le(40, 2) + le(0, 4) + '\0' + '\x04';
  sauce.resize(128, '\0');
  return text + "\x1a" + sauce;
}

TEST(WidePageMouse, AClickOnTheColumnTrackGoesAcross) {
  zctest::TempDir dir;
  zctest::WriteFile(dir / "WIDE.ANS", WidePage());
  // The bar is row 25 (y 192); " columns 1-80 of 160 " leaves the track
  // cells 22-78 (from 0), " columns 81-160 of 160 " cells 24-78.
  struct Step {
    const char* mouse;
    const char* firstCells;  // of the top row after the click
    const char* bar;
  };
  const Step steps[] = {
      {"mouse:8,192", "L001", " columns 1-80 of 160 "},      // on the bar's text: nothing
      {"mouse:624,192", "R001", " columns 81-160 of 160 "},  // the track's last cell
      {"mouse:184,192", "R001", " columns 81-160 of 160 "},  // now on the longer text
      {"mouse:192,192", "L001", " columns 1-80 of 160 "},    // the track's first cell
  };
  std::string keys = "idle \"WIDE\" Enter wait:30";
  for (std::size_t i = 0; i < std::size(steps); ++i)
    keys += std::string(" ") + steps[i].mouse +
            " click:left wait:5 dump:" + (dir / ("step" + std::to_string(i))).string();
  const zctest::RunResult result =
      zctest::RunHeadless({"--keys", keys + " hold:Esc:5 idle Esc", dir.path().string()});
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const std::vector<std::string> screen = zctest::ReadLines(dir / ("step" + std::to_string(i)));
    ASSERT_EQ(screen.size(), 25u) << steps[i].mouse;
    EXPECT_EQ(screen[0].substr(0, 4), steps[i].firstCells) << steps[i].mouse;
    EXPECT_TRUE(screen[24].starts_with(steps[i].bar)) << steps[i].mouse << ": " << screen[24];
  }
}

}  // namespace
