// ANSI playback as a user meets it: the whole program run headless with a
// baud rate set, the terminal's screen read back from dumps frame by frame
// and the cursor from screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/png_read.h"
#include "support/process_spawner.h"

namespace {

// The start-up report gives way to the selector; then "A" highlights
// ART.ANS and Enter opens it.
const std::string kOpen = " \"A\" Enter wait:10 ";
const std::string kLeave = " Esc wait:40 Esc";

class PlaybackRun {
 public:
  explicit PlaybackRun(const std::string& art) { zctest::WriteFile(dir_ / "ART.ANS", art); }

  // `before` runs in the list, `script` in the view.
  zctest::RunResult Go(std::string script, std::vector<std::string> options,
                       const std::string& before = "") {
    for (const char* kind : {"dump:", "shot:"}) {
      const std::string prefix = std::string(kind) + dir_.path().string() + "/";
      for (std::size_t at = script.find(kind); at != std::string::npos;
           at = script.find(kind, at + prefix.size()))
        script.replace(at, std::string(kind).size(), prefix);
    }
    options.insert(options.end(),
                   {"--keys", "wait:700 " + before + kOpen + script, dir_.path().string()});
    return zctest::RunHeadless(options);
  }

  std::vector<std::string> Lines(const std::string& name) const {
    return zctest::ReadLines(dir_ / name);
  }

  // The screen's rows one after the other.
  std::string Screen(const std::string& name) const {
    std::string screen;
    for (const std::string& line : Lines(name)) screen += line;
    return screen;
  }

  zctest::RgbImage Shot(const std::string& name) const { return zctest::ReadPng(dir_ / name); }

 private:
  zctest::TempDir dir_;
};

// Digits without line ends: a prefix of n bytes fills the screen's first n
// cells, so a dump tells how much of the file has arrived.
std::string Digits(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + i % 10));
  return text;
}

// How many bytes of `text` a screen holds: its first cells are exactly
// that prefix, every cell after it blank. -1 when the screen is anything
// else.
int ArrivedPrefix(const std::string& screen, const std::string& text) {
  const std::size_t end = screen.find(' ');
  const std::size_t arrived = end == std::string::npos ? screen.size() : end;
  if (arrived > text.size() || screen.compare(0, arrived, text, 0, arrived) != 0) return -1;
  if (screen.find_first_not_of(' ', arrived) != std::string::npos) return -1;
  return static_cast<int>(arrived);
}

std::string DumpEveryFrame(int frames, const std::string& name = "d") {
  std::string script;
  for (int i = 0; i < frames; ++i) script += " wait:1 dump:" + name + std::to_string(i);
  return script;
}

// Letters in a cycle that is not a divisor of 80, so that no two rows
// of them are alike.
std::string Letters(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text.push_back(static_cast<char>(i % 52 < 26 ? 'A' + i % 52 : 'a' + i % 52 - 26));
  return text;
}

// The 80x25 screen after the first `written` letters went onto the bottom
// row: each 80 of them wrapped, scrolling the screen up a row.
std::string ScrolledScreen(const std::string& letters, std::size_t written) {
  std::vector<std::string> rows(25, std::string(80, ' '));
  const std::size_t whole = written / 80;
  rows[24].replace(0, written % 80, letters, whole * 80, written % 80);
  for (std::size_t up = 1; up <= std::min<std::size_t>(whole, 24); ++up)
    rows[24 - up] = letters.substr((whole - up) * 80, 80);
  std::string screen;
  for (const std::string& row : rows) screen += row;
  return screen;
}

TEST(Playback, At2400BaudEachFrameShowsThePrefixThatHasArrived) {
  // The cursor goes to the bottom row first (7 bytes that draw nothing),
  // so the terminal scrolls every 80 letters.
  const std::string letters = Letters(1900);
  PlaybackRun run("\x1b[25;1H" + letters);
  constexpr int kFrames = 150;
  const auto result =
      run.Go(DumpEveryFrame(kFrames) + " Space wait:2 dump:end" + kLeave, {"--baud", "2400"});
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;

  // The letters each frame's screen shows: exactly those that have
  // arrived, written and scrolled as the terminal does.
  std::vector<int> arrived;
  std::size_t written = 0;
  for (int i = 0; i < kFrames; ++i) {
    const std::string screen = run.Screen("d" + std::to_string(i));
    // The first dump may come some frames into the playback.
    const std::size_t last = i == 0 ? letters.size() : written + 12;
    std::size_t n = written;
    while (n <= last && ScrolledScreen(letters, n) != screen) ++n;
    ASSERT_LE(n, last) << "frame " << i << " shows no prefix after " << written;
    written = n;
    arrived.push_back(static_cast<int>(n));
  }
  ASSERT_GT(arrived.back(), 400);  // past five scrolls
  // 240 bytes a second: 3.43 a frame, so each frame brings 3 or 4, never
  // a burst. One frame of the 70 Hz script may span two of the display's
  // (70.09 Hz), and so bring two frames' bytes.
  int doubled = 0;
  std::size_t first = 0;
  while (arrived[first] == 0) ++first;
  for (std::size_t i = first + 1; i < arrived.size(); ++i) {
    const int step = arrived[i] - arrived[i - 1];
    if (step >= 6 && step <= 8)
      ++doubled;
    else
      EXPECT_TRUE(step == 3 || step == 4) << "frame " << i << " brought " << step;
  }
  EXPECT_LE(doubled, 1);
  // A second of the machine's clock brings 240 bytes, to within the byte
  // or so that one frame's wait can hold back at either end.
  ASSERT_GT(arrived.size(), first + 71);
  const int second = arrived[first + 71] - arrived[first + 1];
  EXPECT_GE(second, 236);
  EXPECT_LE(second, 244);
  // Space shows the rest at once.
  EXPECT_EQ(run.Screen("end"), ScrolledScreen(letters, 1900));
}

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "L%02d", i);
    text += line;
    if (i < count) text += "\r\n";
  }
  return text;
}

// Whether the cursor's lines (the last two of a 16-line cell) are lit in
// the cell at column, row (1-based) of a 720x400 text screen.
bool CursorLit(const zctest::RgbImage& shot, int column, int row) {
  if (shot.height == 0) return false;
  const auto pixel = shot.At((column - 1) * 9 + 4, (row - 1) * 16 + 15);
  return pixel.r != 0 || pixel.g != 0 || pixel.b != 0;
}

TEST(Playback, APieceLongerThanTheScreenScrollsAndTheCursorFollows) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "cursor hidden" : "cursor shown");
    PlaybackRun run(NumberedLines(30) + (hidden ? "\x1b[?25l" : ""));
    // The cursor blinks every 8 frames: 16 shots catch it lit if it shows.
    std::string shots;
    for (int i = 0; i < 16; ++i) shots += " wait:1 shot:s" + std::to_string(i) + ".png";
    const auto result = run.Go("wait:60 dump:played" + shots + " Down wait:5 dump:page" + kLeave,
                               {"--baud", "115200"});
    ASSERT_EQ(result.exitCode, 0) << result.stderrText;
    const auto played = run.Lines("played");
    ASSERT_EQ(played.size(), 25u);
    EXPECT_EQ(played[0].substr(0, 4), "L06 ");
    EXPECT_EQ(played[24].substr(0, 4), "L30 ");
    int lit = 0;
    for (int i = 0; i < 16; ++i)
      lit += CursorLit(run.Shot("s" + std::to_string(i) + ".png"), 4, 25);
    if (hidden)
      EXPECT_EQ(lit, 0);
    else
      EXPECT_GT(lit, 0);
    // A key after the end gives the page back, from its top.
    const auto page = run.Lines("page");
    ASSERT_EQ(page.size(), 25u);
    EXPECT_EQ(page[0].substr(0, 4), "L01 ");
  }
}

TEST(Playback, TheSpeedUpKeyGoesToTheNextRateAndSpaceShowsTheEnd) {
  const std::string text = Digits(1900);
  PlaybackRun run(text);
  const auto result = run.Go(
      "wait:30 dump:a wait:70 dump:b F wait:2 dump:c wait:70 dump:d Space wait:2 dump:e" + kLeave,
      {"--baud", "300"});
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  const int a = ArrivedPrefix(run.Screen("a"), text);
  const int b = ArrivedPrefix(run.Screen("b"), text);
  const int c = ArrivedPrefix(run.Screen("c"), text);
  const int d = ArrivedPrefix(run.Screen("d"), text);
  // 30 bytes a second at 300 baud, 120 at 1200.
  EXPECT_NEAR(b - a, 30, 2);
  EXPECT_NEAR(d - c, 120, 3);
  EXPECT_EQ(ArrivedPrefix(run.Screen("e"), text), 1900);
}

TEST(Playback, ThePlayKeyReplaysAPageAt2400WhenPlaybackIsOff) {
  const std::string text = Digits(1900);
  PlaybackRun run(text);
  const auto result =
      run.Go("wait:30 dump:page P wait:70 dump:replay Space wait:2 dump:end" + kLeave, {});
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  EXPECT_EQ(ArrivedPrefix(run.Screen("page"), text), 1900);
  const int replayed = ArrivedPrefix(run.Screen("replay"), text);
  EXPECT_GT(replayed, 200);
  EXPECT_LT(replayed, 260);
  EXPECT_EQ(ArrivedPrefix(run.Screen("end"), text), 1900);
}

TEST(Playback, AltF6InTheListSetsTheRate) {
  // Off, 300, 1200, 2400: three presses, then a second brings 240 bytes.
  const std::string text = Digits(1900);
  PlaybackRun run(text);
  const auto result =
      run.Go("wait:10 dump:a wait:70 dump:b Space wait:2" + kLeave, {}, "Alt-F6 Alt-F6 Alt-F6");
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  EXPECT_NEAR(ArrivedPrefix(run.Screen("b"), text) - ArrivedPrefix(run.Screen("a"), text), 240, 4);
}

}  // namespace
