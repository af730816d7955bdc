// The Tab screen's comments, run headless: every line of the comment block
// in a window of ten that the cursor keys move, with which lines are shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process_spawner.h"

namespace zirconia {
namespace {

// A piece with `count` comment lines "line 1" ... and its record.
std::string PieceWithComments(int count) {
  std::string block = "COMNT";
  for (int i = 1; i <= count; ++i) {
    std::string line = "line " + std::to_string(i);
    block += line + std::string(64 - line.size(), ' ');
  }
  std::string record(128, '\0');
  record.replace(0, 7, "SAUCE00");
  record[90] = 4;  // the file size
  record[94] = 1;  // character data, ANSI
  record[95] = 1;
  record[104] = static_cast<char>(count);
  return "text\x1a" + block + record;
}

TEST(SauceScreen, EveryCommentLineScrollsIntoView) {
  struct Case {
    int count;
    const char* keys;  // after Tab
    const char* shown;
    int firstLine;  // on row 14; 0 when there are none
  };
  const Case cases[] = {
      {20, "", "1-10 of 20", 1},
      {20, "Down Down", "3-12 of 20", 3},
      {20, "PgDn PgDn PgDn", "11-20 of 20", 11},
      {20, "End Up", "10-19 of 20", 10},
      {255, "End", "246-255 of 255", 246},
      {255, "PgDn Home", "1-10 of 255", 1},
      {3, "", "1-3 of 3", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + c.keys);
    zctest::TempDir dir;
    zctest::WriteFile(dir / "ART.ANS", PieceWithComments(c.count));
    const std::string dump = (dir / "sauce.txt").string();
    const zctest::RunResult result = zctest::RunHeadless(
        {"--keys", std::string("idle Down Tab idle ") + c.keys + " idle dump:" + dump + " Esc Esc",
         dir.path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    const std::vector<std::string> screen = zctest::ReadLines(dump);
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_EQ(screen[11].substr(3, 30), "comments        " + std::string(c.shown) +
                                            std::string(14 - std::string(c.shown).size(), ' '));
    EXPECT_EQ(screen[13].substr(3, 9),
              ("line " + std::to_string(c.firstLine) + "    ").substr(0, 9));
    const int shown = std::min(10, c.count);
    EXPECT_EQ(screen[12 + shown].substr(3, 9),
              ("line " + std::to_string(c.firstLine + shown - 1) + "    ").substr(0, 9));
  }
}

TEST(SauceScreen, AKeyOtherThanTheCursorKeysGoesBack) {
  // With comments to scroll, a letter leaves; with none to scroll, Down
  // does too, and neither reaches the list (Down would move its highlight).
  for (const int count : {20, 3}) {
    SCOPED_TRACE(count);
    zctest::TempDir dir;
    zctest::WriteFile(dir / "ART.ANS", PieceWithComments(count));
    const std::string dump = (dir / "list.txt").string();
    const std::string leave = count > 3 ? "x" : "Down";
    const zctest::RunResult result = zctest::RunHeadless(
        {"--keys", "idle Down Tab idle " + leave + " idle dump:" + dump + " Esc",
         dir.path().string()});
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    const std::vector<std::string> screen = zctest::ReadLines(dump);
    ASSERT_GE(screen.size(), 18u);
    EXPECT_NE(screen[17].find("ART.ANS"), std::string::npos) << screen[17];
  }
}

}  // namespace
}  // namespace zirconia
