// The ANSI viewer as a user meets it: the whole program run headless, a
// file opened from the selector, keys held by the script, and the page
// position read back from text dumps (the top page row) and screenshots
// (the scan line within it, shown by the preset row scan).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ansi/page_sink.h"
#include "frontend/cp437.h"
#include "support/png_read.h"
#include "support/process_spawner.h"

namespace zirconia {
namespace {

namespace fs = std::filesystem;

// A page of `lines` rows (no line end after the last, so that it is the
// page's last line); row r reads "row NNNN" in bright white on a
// background that differs from its neighbours', so both the dump and the
// picture show where each row is.
std::string NumberedRows(int lines) {
  std::string art;
  for (int r = 1; r <= lines; ++r) {
    char line[48];
    std::snprintf(line, sizeof line, "\x1b[1;37;4%dmrow %04d\x1b[K\x1b[0m", r % 8, r);
    art += line;
    if (r < lines) art += "\r\n";
  }
  return art;
}

// Long enough for the start-up report to give way to the selector; keys
// typed before the selector reads them would wait in the BIOS buffer.
const std::string kStartUp = "wait:700";

class ViewerRun {
 public:
  explicit ViewerRun(const std::string& art) { zctest::WriteFile(dir_ / "ART.ANS", art); }

  // Runs the program on the directory: `before` in the selector, then Enter
  // on ART.ANS, ten frames for the viewer to start, and `script`. The script
  // starts with a fixed wait rather than `idle`, so that its key changes and
  // captures fall on frame starts, never on the retrace start at which the
  // viewer takes in keys.
  zctest::RunResult Run(const std::string& script, const std::vector<std::string>& options = {},
                        const std::string& before = "") {
    // Captures go into the run's directory.
    std::string keys = kStartUp + " " + before + " \"A\" Enter wait:10 " + script;
    for (const char* kind : {"dump:", "shot:", "attrs:"}) {
      const std::string prefix = std::string(kind) + dir_.path().string() + "/";
      for (std::size_t at = keys.find(kind); at != std::string::npos;
           at = keys.find(kind, at + prefix.size()))
        keys.replace(at, std::string(kind).size(), prefix);
    }
    std::vector<std::string> args = options;
    args.push_back("--keys");
    args.push_back(keys);
    args.push_back(dir_.path().string());
    return zctest::RunHeadless(args);
  }

  fs::path File(const std::string& name) const { return dir_ / name; }

  // The page row at the top of the screen in a dump, 0 when it shows none.
  int TopRow(const std::string& dump) const {
    const auto lines = zctest::ReadLines(File(dump));
    return lines.empty() ? 0 : RowNumber(lines.front());
  }

  // The page's scan line at the top of the screen: the top row from the
  // dump, the scan line within it from where the first row boundary lies in
  // the picture (a column away from the text).
  int ScanLine(const std::string& dump, const std::string& shot, int charHeight = 16) const {
    return (TopRow(dump) - 1) * charHeight + FineScan(shot, charHeight);
  }

  // The preset row scan a picture shows: the first row boundary lies that
  // many pixel rows above a cell's height. -100 for a missing picture.
  int FineScan(const std::string& shot, int charHeight = 16) const {
    const zctest::RgbImage picture = zctest::ReadPng(File(shot));
    if (picture.height == 0) return -100;
    const int x = picture.width - 5;
    int boundary = 1;
    while (boundary < charHeight && picture.At(x, boundary) == picture.At(x, 0)) ++boundary;
    return (charHeight - boundary) % charHeight;
  }

  static int RowNumber(const std::string& line) {
    int number = 0;
    return std::sscanf(line.c_str(), "row %d", &number) == 1 ? number : 0;
  }

 private:
  zctest::TempDir dir_;
};

// Leaves the viewer, lets it fade out and leaves the selector.
const std::string kLeave = "Esc wait:40 Esc";

// Captures after each of `frames` frames: "dN" and "sN.png".
std::string EveryFrame(int frames, int from = 0) {
  std::string script;
  for (int i = from; i < from + frames; ++i)
    script += " wait:1 dump:d" + std::to_string(i) + " shot:s" + std::to_string(i) + ".png";
  return script;
}

// The page position after each of the frames captured by EveryFrame: a
// capture at a frame start shows the frame the viewer finished drawing.
std::vector<int> Positions(const ViewerRun& run, int frames) {
  std::vector<int> positions;
  for (int i = 0; i + 1 < frames; ++i) {
    positions.push_back(run.ScanLine("d" + std::to_string(i), "s" + std::to_string(i) + ".png"));
  }
  return positions;
}

TEST(AnsiViewer, HoldingDownAcceleratesThenGlides) {
  ViewerRun run(NumberedRows(300));
  // Down held for 14 frames, then let go and watched for 13 more.
  const auto result =
      run.Run("down:Down" + EveryFrame(14) + " up:Down" + EveryFrame(13, 14) + " " + kLeave);
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  // Moves 0,1,2,3,3,4,5,6,6,7,8,8,8,8, then the glide 7,6,5,4,3,2,1,0.
  const std::vector<int> expected = {0,  1,  3,  6,  9,  13, 18, 24, 30, 37, 45, 53, 61,
                                     69, 76, 82, 87, 91, 94, 96, 97, 97, 97, 97, 97, 97};
  EXPECT_EQ(Positions(run, 27), expected);
}

TEST(AnsiViewer, GlideAfterElevenFramesEndsAt73) {
  ViewerRun run(NumberedRows(300));
  const auto result = run.Run("hold:Down:11 wait:20 dump:rest shot:rest.png " + kLeave);
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  // 45 scan lines while held, 28 more gliding from 66: row 5, scan line 9.
  EXPECT_EQ(run.TopRow("rest"), 5);
  EXPECT_EQ(run.ScanLine("rest", "rest.png"), 73);
}

TEST(AnsiViewer, BounceAtTheBottomReversesAtHalfSpeed) {
  // 40 lines: the bottom is scan line 240. Down held 36 frames arrives there
  // at speed 66 (237 + 8 is clamped), bounces at -33 and glides back 6.
  ViewerRun run(NumberedRows(40));
  const auto result = run.Run("hold:Down:36 wait:20 dump:rest shot:rest.png " + kLeave);
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  EXPECT_EQ(run.ScanLine("rest", "rest.png"), 234);
}

TEST(AnsiViewer, HomeWhileMovingKeepsTheSpeed) {
  ViewerRun run(NumberedRows(300));
  // At speed 66 Home puts the page at 0 each frame, moved on by 8; let go,
  // it glides 28 further from there.
  const auto result = run.Run(
      "hold:Down:20 down:Home wait:4 dump:home shot:home.png up:Home wait:20 dump:rest "
      "shot:rest.png " +
      kLeave);
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  EXPECT_EQ(run.ScanLine("home", "home.png"), 8);
  EXPECT_EQ(run.ScanLine("rest", "rest.png"), 36);
}

TEST(AnsiViewer, FirstKeyOfAGroupWins) {
  struct Case {
    const char* keys;
    int frames;
    int rest;  // where the page comes to rest, from the bottom (4400) at speed 0
  };
  const Case cases[] = {
      {"Up Down", 10, 4400 - 37 - 21},   // as Up alone
      {"PgUp Down", 5, 4400 - 15 - 10},  // as PgUp alone
      {"Down Up", 10, 4400 - 37 - 21},   // the order held does not matter
  };
  for (const auto& c : cases) {
    const std::string keys = c.keys;
    const std::string first = keys.substr(0, keys.find(' '));
    const std::string second = keys.substr(keys.find(' ') + 1);
    ViewerRun run(NumberedRows(300));
    const auto result = run.Run("End wait:3 down:" + first + " down:" + second +
                                " wait:" + std::to_string(c.frames) + " up:" + first +
                                " up:" + second + " wait:20 dump:rest shot:rest.png " + kLeave);
    ASSERT_EQ(result.exitCode, 0) << c.keys << ": " << result.stderrText;
    EXPECT_EQ(run.ScanLine("rest", "rest.png"), c.rest) << c.keys;
  }
}

TEST(AnsiViewer, EndShowsTheLastLineOnTheBottomRow) {
  ViewerRun run(NumberedRows(300));
  const auto result = run.Run("End wait:100 dump:end shot:end.png " + kLeave);
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  const auto lines = zctest::ReadLines(run.File("end"));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(ViewerRun::RowNumber(lines.back()), 300);
  EXPECT_EQ(run.ScanLine("end", "end.png"), 275 * 16);
}

TEST(AnsiViewer, ShortPageNeverMoves) {
  ViewerRun run(NumberedRows(20));
  const auto result = run.Run("hold:PgDn:20 hold:Down:10 End wait:10 dump:a shot:a.png " + kLeave);
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  EXPECT_EQ(run.ScanLine("a", "a.png"), 0);
}

TEST(AnsiViewer, EnterLeavesToTheSelector) {
  ViewerRun run(NumberedRows(300));
  const auto result = run.Run("dump:view Enter wait:30 dump:selector Esc");
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  EXPECT_EQ(run.TopRow("view"), 1);
  EXPECT_EQ(run.TopRow("selector"), 0);
  const std::string selector = zctest::ReadFile(run.File("selector"));
  EXPECT_NE(selector.find("ART.ANS"), std::string::npos);
}

TEST(AnsiViewer, FiftyRowModeAndBackTo25) {
  ViewerRun run(NumberedRows(300));
  const auto result =
      run.Run("dump:top hold:Down:11 wait:20 dump:rest shot:rest.png Esc wait:30 dump:selector Esc",
              {}, "Alt-F2");
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  const auto top = zctest::ReadLines(run.File("top"));
  ASSERT_EQ(top.size(), 50u);
  EXPECT_EQ(ViewerRun::RowNumber(top.front()), 1);
  EXPECT_EQ(ViewerRun::RowNumber(top.back()), 50);
  // 73 scan lines of 8-line rows: row 10, scan line 1.
  EXPECT_EQ(run.ScanLine("rest", "rest.png", 8), 73);
  EXPECT_EQ(zctest::ReadLines(run.File("selector")).size(), 25u);
}

struct SizingCase {
  const char* name;
  std::vector<std::string> options;
  std::string selectorKeys;
  int lastRow;    // the page row shown at the bottom after End
  int bottomRow;  // what the bottom row shows: the last line, or those past a cut page drawn over
                  // it
  const char* before = "";  // keys before End: past the note that the file was cut
};

TEST(AnsiViewer, PageSizeFastAndBig) {
  const SizingCase cases[] = {
      {"fast", {}, "", 1099, 1099},                    // longer than the Fast page: loaded whole
      {"fast with 64 KB", {"--xms", "64"}, "", 0, 0},  // no block of 157 KB: no view
      {"big with 64 KB", {"--xms", "64"}, "Alt-F4", 408, 1100, "wait:160 "},
  };
  const std::string art = NumberedRows(1100);
  for (const auto& c : cases) {
    ViewerRun run(art);
    const auto result = run.Run(std::string(c.before) + "End wait:100 dump:end " + kLeave,
                                c.options, c.selectorKeys);
    EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.stderrText;
    const auto lines = zctest::ReadLines(run.File("end"));
    ASSERT_EQ(lines.size(), 25u) << c.name;
    if (c.lastRow == 0) {
      EXPECT_EQ(ViewerRun::RowNumber(lines.front()), 0) << c.name;
      continue;
    }
    EXPECT_EQ(ViewerRun::RowNumber(lines[24]), c.bottomRow) << c.name;
    EXPECT_EQ(ViewerRun::RowNumber(lines[23]), c.lastRow - 1) << c.name;
  }
}

// The bar of the rows in view: on the bottom row while the page moves and
// a moment after, then gone so the page's last row shows again.
TEST(AnsiViewer, PositionBarTellsTheRowsInViewWhileMoving) {
  ViewerRun run(NumberedRows(100));
  const auto result = run.Run(
      "dump:still hold:Down:20 wait:2 dump:middle wait:60 Home wait:2 dump:top wait:60 End wait:2 "
      "dump:end "
      "wait:100 dump:later " +
      kLeave);
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  auto bottom = [&](const std::string& dump) { return zctest::ReadLines(run.File(dump)).at(24); };
  EXPECT_EQ(ViewerRun::RowNumber(bottom("still")), 25);
  EXPECT_TRUE(bottom("top").starts_with(" rows 1-25 of 100 ")) << bottom("top");
  EXPECT_TRUE(bottom("end").starts_with(" rows 76-100 of 100 ")) << bottom("end");
  int first = 0;
  int last = 0;
  ASSERT_EQ(std::sscanf(bottom("middle").c_str(), " rows %d-%d of 100", &first, &last), 2)
      << bottom("middle");
  EXPECT_GT(first, 1);
  EXPECT_LT(last, 100);
  // 25 rows, or 26 when the page stands between two rows.
  EXPECT_TRUE(last - first == 24 || last - first == 25) << first << "-" << last;
  EXPECT_EQ(first, run.TopRow("middle"));  // the row at the top of the screen
  EXPECT_EQ(ViewerRun::RowNumber(bottom("later")), 100);
}

// The mouse: a notch of the wheel moves three rows, smoothly (the page
// passes through rows between), and back; a click on the position bar's
// track jumps there.
TEST(AnsiViewer, WheelScrollsThreeRowsANotchAndAClickOnTheBarJumps) {
  ViewerRun run(NumberedRows(100));
  const auto result = run.Run(
      "wheel:+1 wait:1 dump:moving wait:40 dump:one wheel:+2 wait:40 dump:three wheel:-1 wait:40 "
      "dump:back wait:100 dump:rest mouse:624,192 click:left wait:3 dump:jump " +
      kLeave);
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  const int moving = run.TopRow("moving");
  EXPECT_GE(moving, 1);
  EXPECT_LT(moving, 4);
  EXPECT_EQ(run.TopRow("one"), 4);
  EXPECT_EQ(run.TopRow("three"), 10);
  EXPECT_EQ(run.TopRow("back"), 7);
  EXPECT_EQ(run.TopRow("rest"), 7);
  // Column 78 is the track's last cell: the bottom of the page.
  EXPECT_EQ(run.TopRow("jump"), 76);
}

// A piece taller than the Fast page is loaded whole when extended memory
// holds it; when it does not, a note says so before the view.
TEST(AnsiViewer, LongPieceInFastShowsItsLastRowOrSaysWhyNot) {
  const std::string art = NumberedRows(1500);
  {
    ViewerRun run(art);
    const auto result = run.Run("End wait:100 dump:end " + kLeave);
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
    const auto lines = zctest::ReadLines(run.File("end"));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(ViewerRun::RowNumber(lines[24]), 1500);
    EXPECT_EQ(ViewerRun::RowNumber(lines[23]), 1499);
  }
  {
    ViewerRun run(art);
    const auto result =
        run.Run("wait:20 dump:note wait:160 End wait:100 dump:end " + kLeave, {"--xms", "200"});
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
    const std::string note = zctest::ReadFile(run.File("note"));
    EXPECT_NE(note.find("shown: 1279 of 1500 rows"), std::string::npos) << note;
    const auto lines = zctest::ReadLines(run.File("end"));
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(ViewerRun::RowNumber(lines[23]), 1278);
  }
}

// The real art files: the first screen the viewer shows is, cell for cell,
// the top of the page the interpreter makes of the file.
TEST(AnsiViewer, RealArtFirstScreenMatchesThePage) {
  const fs::path shared = zctest::SharedDir();
  if (shared.empty()) GTEST_SKIP() << "no shared test data beside the project";
  int files = 0;
  for (const auto& group : fs::directory_iterator(shared / "testdata" / "ansi")) {
    if (!group.is_directory()) continue;
    // The selector lists ".." first, then the files by their DOS names,
    // which keep the order of the upper-cased host names here.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(group.path()))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    auto upper = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return s;
    };
    std::sort(names.begin(), names.end(),
              [&](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
    for (std::size_t index = 0; index < names.size(); ++index) {
      const fs::path file = group.path() / names[index];
      if (file.extension() != ".ans") continue;
      ++files;
      zctest::TempDir out;
      std::string keys = kStartUp;
      for (std::size_t i = 0; i <= index; ++i) keys += " Down";
      keys += " Enter wait:10 dump:" + (out / "d").string() + " attrs:" + (out / "a").string() +
              " " + kLeave;
      const auto result = zctest::RunHeadless({"--keys", keys, group.path().string()});
      ASSERT_EQ(result.exitCode, 0) << file << ": " << result.stderrText;

      const zctest::ExpectedPage page = zctest::RenderPage(zctest::ReadFile(file), 1000);
      const auto dump = zctest::ReadLines(out / "d");
      const auto attrs = zctest::ReadLines(out / "a");
      ASSERT_EQ(dump.size(), 25u) << file;
      ASSERT_EQ(attrs.size(), 25u) << file;
      for (int row = 0; row < 25; ++row) {
        std::string text;
        std::string hex;
        for (int column = 0; column < 80; ++column) {
          const uint8_t* cell = &page.cells[(row * 80 + column) * 2];
          frontend::AppendUtf8(frontend::Cp437ToUnicode(cell[0]), text);
          char pair[3];
          std::snprintf(pair, sizeof pair, "%02X", cell[1]);
          hex += pair;
        }
        EXPECT_EQ(dump[row], text) << file << " row " << row + 1;
        EXPECT_EQ(attrs[row], hex) << file << " row " << row + 1;
      }
      EXPECT_GT(page.highWater, 0) << file;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace zirconia
