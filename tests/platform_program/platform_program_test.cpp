// The built-in platform test programs driven through `zirconia --headless`:
// captures match what the programs wrote, scripted keys arrive as the BIOS
// reports them, exit codes pass through, and the front end's own outcomes
// (usage errors, refused scripts, 124 and 125) behave as documented.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/png_read.h"
#include "support/process_spawner.h"

namespace {

using zctest::ReadLines;
using zctest::RunHeadless;
using zctest::TempDir;
using Pixel = zctest::RgbImage::Pixel;

// Runs the binary with `args` in `workingDirectory`, optionally without any
// display in the environment; stdout and stderr are kept.
zctest::SpawnResult Spawn(const std::vector<std::string>& args,
                          const std::filesystem::path& workingDirectory,
                          bool withoutDisplay = false) {
  return zctest::Spawn(args, zctest::SpawnOptions{workingDirectory, withoutDisplay, {}});
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The set of colours inside a rectangle of a picture.
std::set<Pixel> ColoursIn(const zctest::RgbImage& image, int x0, int y0, int x1, int y1) {
  std::set<Pixel> colours;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) colours.insert(image.At(x, y));
  return colours;
}

TEST(PlatformProgram, EchoShowsTheKeyWordsOfScriptedKeysAndExitsWithItsCode) {
  TempDir dir;
  zctest::RunResult run = RunHeadless(
      {"--program", "echo", "--keys",
       "idle dump:" + (dir / "start.txt").string() + " attrs:" + (dir / "start.hex").string() +
           " shot:" + (dir / "start.png").string() +
           " a Enter Up Alt-F2 Alt-F3 Alt-F4 F1 Shift-F1 Ctrl-Break \"Q\" \"q42\"",
       "--dump-at-exit", (dir / "end.txt").string(), dir.path().string()});
  EXPECT_EQ(run.exitCode, 42) << run.stderrText;

  std::vector<std::string> start = ReadLines(dir / "start.txt");
  ASSERT_EQ(start.size(), 25u);
  EXPECT_EQ(start[0], "C:\\>zirconia" + std::string(68, ' '));
  EXPECT_EQ(start[2], "ECHO READY" + std::string(70, ' '));
  std::vector<std::string> attrs = ReadLines(dir / "start.hex");
  ASSERT_EQ(attrs.size(), 25u);
  std::string banner;
  for (int i = 0; i < 10; ++i) banner += "1E";
  for (int i = 0; i < 70; ++i) banner += "07";
  EXPECT_EQ(attrs[2], banner);

  std::vector<std::string> end = ReadLines(dir / "end.txt");
  ASSERT_EQ(end.size(), 25u);
  // a, Enter, grey Up, Alt-F2..F4, F1, Shift-F1, Ctrl-Break, Q, q.
  EXPECT_EQ(end[4].substr(0, 60), "1E61 1C0D 4800 6900 6A00 6B00 3B00 5400 0000 1051 1071      ");
}

TEST(PlatformProgram, ShotOfATextScreenIs720x400InTheAttributeColours) {
  TempDir dir;
  zctest::RunResult run =
      RunHeadless({"--program", "echo", "--keys",
                   "idle shot:" + (dir / "echo.png").string() + " \"q07\"", dir.path().string()});
  EXPECT_EQ(run.exitCode, 7) << run.stderrText;
  zctest::RgbImage shot = zctest::ReadPng((dir / "echo.png").string());
  ASSERT_EQ(shot.width, 720);
  ASSERT_EQ(shot.height, 400);
  // Row 3, column 1: yellow 'E' on blue (attribute 1Eh through the default DAC).
  const Pixel kBlue{0, 0, 170}, kYellow{255, 255, 85}, kBlack{0, 0, 0};
  EXPECT_EQ(ColoursIn(shot, 0, 32, 9, 48), (std::set<Pixel>{kBlue, kYellow}));
  EXPECT_EQ(shot.At(8, 40), kBlue);  // the ninth dot column of a letter is background
  EXPECT_EQ(ColoursIn(shot, 400, 300, 720, 400), (std::set<Pixel>{kBlack}));
}

TEST(PlatformProgram, DumpAndAttrsCoverEveryCharacterAndRowInBothHeights) {
  for (const char* rows : {"25", "50"}) {
    SCOPED_TRACE(rows);
    TempDir dir;
    zctest::RunResult run = RunHeadless(
        {"--program", "charset", "--rows", rows, "--keys",
         "idle dump:" + (dir / "c.txt").string() + " attrs:" + (dir / "c.hex").string() + " Esc",
         dir.path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    std::vector<std::string> text = ReadLines(dir / "c.txt");
    std::vector<std::string> attrs = ReadLines(dir / "c.hex");
    std::size_t height = std::string(rows) == "25" ? 25 : 50;
    ASSERT_EQ(text.size(), height);
    ASSERT_EQ(attrs.size(), height);
    const std::string blanks(48, ' ');
    EXPECT_EQ(text[0], " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼" + blanks);
    EXPECT_EQ(text[1], " !\"#$%&'()*+,-./0123456789:;<=>?" + blanks);
    EXPECT_EQ(text[3], "`abcdefghijklmnopqrstuvwxyz{|}~⌂" + blanks);
    EXPECT_EQ(text[6], "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀" + blanks);
    EXPECT_EQ(text[7], "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0" + blanks);
    EXPECT_EQ(text[height - 1], "BOTTOM" + std::string(74, ' '));
    EXPECT_EQ(attrs[0].substr(0, 10), "FFFEFDFCFB");
    EXPECT_EQ(attrs[7].substr(58, 8), "02010007");
    EXPECT_EQ(attrs[height - 1].substr(0, 14), "4F4F4F4F4F4F07");
    for (const std::string& line : attrs) EXPECT_EQ(line.size(), 160u);
  }
}

TEST(PlatformProgram, GraphicsModeShotIsAtTheModesResolutionAndDumpNamesTheMode) {
  TempDir dir;
  zctest::RunResult run = RunHeadless(
      {"--program", "graphics", "--keys",
       "idle shot:" + (dir / "g.png").string() + " dump:" + (dir / "g.txt").string() + " Space",
       "--dump-at-exit", (dir / "end.txt").string(), dir.path().string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  zctest::RgbImage shot = zctest::ReadPng((dir / "g.png").string());
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 200);
  // 6-bit DAC levels widened to 8 bits: (v << 2) | (v >> 4).
  EXPECT_EQ(shot.At(0, 0), (Pixel{40, 81, 121}));
  EXPECT_EQ(shot.At(159, 199), (Pixel{40, 81, 121}));
  EXPECT_EQ(shot.At(160, 0), (Pixel{255, 130, 4}));
  EXPECT_EQ(shot.At(3, 5), (Pixel{0, 255, 0}));
  std::vector<std::string> dump = ReadLines(dir / "g.txt");
  ASSERT_EQ(dump.size(), 1u);
  EXPECT_TRUE(Contains(dump[0], "13h")) << dump[0];
  EXPECT_EQ(ReadLines(dir / "end.txt").size(), 25u);  // back in text mode
}

TEST(PlatformProgram, WaitCountsFramesOfTheVirtualClock) {
  TempDir dir;
  zctest::RunResult run =
      RunHeadless({"--program", "retrace", "--keys", "wait:35 Esc", "--dump-at-exit",
                   (dir / "end.txt").string(), dir.path().string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  std::vector<std::string> end = ReadLines(dir / "end.txt");
  ASSERT_GE(end.size(), 2u);
  // Esc goes down at frame 35; the program sees it after that frame's retrace.
  EXPECT_TRUE(end[1].starts_with("KEY 011B AT 35 ") || end[1].starts_with("KEY 011B AT 36 "))
      << end[1];
}

TEST(PlatformProgram, ScriptUsedUpWhileTheProgramWaitsForAKeyEndsWith125) {
  TempDir dir;
  zctest::RunResult run = RunHeadless({"--program", "echo", "--keys", "a", "--dump-at-exit",
                                       (dir / "end.txt").string(), dir.path().string()});
  EXPECT_EQ(run.exitCode, 125);
  EXPECT_TRUE(Contains(run.stderrText, "key script used up")) << run.stderrText;
  std::vector<std::string> end = ReadLines(dir / "end.txt");
  ASSERT_EQ(end.size(), 25u);
  EXPECT_TRUE(end[4].starts_with("1E61 ")) << end[4];
}

TEST(PlatformProgram, WatchdogEndsRunsThatMakeNoProgressWith124) {
  TempDir dir;
  // Never blocks on the keyboard: 60 virtual seconds after the script ends.
  zctest::RunResult waiting =
      RunHeadless({"--program", "retrace", "--keys", "wait:10", "--dump-at-exit",
                   (dir / "end.txt").string(), dir.path().string()});
  EXPECT_EQ(waiting.exitCode, 124);
  EXPECT_TRUE(Contains(waiting.stderrText, "watchdog")) << waiting.stderrText;
  std::vector<std::string> end = ReadLines(dir / "end.txt");
  ASSERT_FALSE(end.empty());
  EXPECT_TRUE(end[0].starts_with("FRAME 42")) << end[0];  // about 70 x 60.1 frames

  // Never waits at all: the real-time limit.
  zctest::RunResult busy =
      RunHeadless({"--program", "busy", "--wall-limit", "1", dir.path().string()});
  EXPECT_EQ(busy.exitCode, 124);
  EXPECT_TRUE(Contains(busy.stderrText, "watchdog")) << busy.stderrText;
}

TEST(PlatformProgram, UsageErrorsExitWith2BeforeAnyMachineStarts) {
  TempDir dir;
  zctest::WriteFile(dir / "file.txt", "x");
  std::string dump = (dir / "never.txt").string();
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case kCases[] = {
      {{(dir / "missing").string()}, "does not exist"},
      {{"/dev/null"}, "not a directory"},  // a regular file opens; a device does not
      {{"--frobnicate", dir.path().string()}, "unknown option --frobnicate"},
      {{"--rows", "43", dir.path().string()}, "--rows"},
      {{"--keys", "Esc wait:2 Bogus", dir.path().string()}, "token 3 (Bogus)"},
      {{"--keys", "\"unclosed", dir.path().string()}, "token 1"},
      {{"--program", "nope", dir.path().string()}, "nope"},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"--dump-at-exit", dump});
    zctest::RunResult run = RunHeadless(args);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    EXPECT_TRUE(Contains(run.stderrText, c.message)) << run.stderrText;
    EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
    EXPECT_FALSE(std::filesystem::exists(dump)) << c.message;
  }
}

TEST(PlatformProgram, HelpVersionAndTheWindowWithoutADisplay) {
  TempDir dir;
  zctest::SpawnResult help = Spawn({"--help"}, dir.path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(Contains(help.out, "--keys-file")) << help.out;
  EXPECT_TRUE(Contains(help.out, "--fullscreen")) << help.out;
  zctest::SpawnResult version = Spawn({"--version"}, dir.path());
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(Contains(version.out, "zirconia")) << version.out;

  zctest::SpawnResult window =
      Spawn({"--program", "echo", "--dump-at-exit", "never.txt"}, dir.path(), true);
  EXPECT_NE(window.exitCode, 0);
  EXPECT_TRUE(Contains(window.err, "use --headless")) << window.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "never.txt"));
}

TEST(PlatformProgram, CapturePathsAreRelativeToTheWorkingDirectory) {
  TempDir work;
  TempDir art;
  zctest::SpawnResult run =
      Spawn({"--headless", "--program", "echo", "--keys",
             "idle dump:rel.txt dump:sub/missing/x.txt \"q03\"", art.path().string()},
            work.path());
  EXPECT_EQ(run.exitCode, 123) << run.err;
  EXPECT_EQ(ReadLines(work / "rel.txt").size(), 25u);
  EXPECT_FALSE(std::filesystem::exists(art / "rel.txt"));
  // A capture that cannot be written is reported and ends the run.
  EXPECT_TRUE(Contains(run.err, "sub/missing/x.txt")) << run.err;
}

}  // namespace
