// Moving through a directory without going back to the list: the next and
// previous piece from every viewer, the cue at either end, the highlight
// afterwards, and the slideshow. Whole-program headless runs on a small
// directory the test makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "images/gif_bytes.h"
#include "support/process_spawner.h"

namespace zirconia {
namespace {

namespace fs = std::filesystem;

using zctest::Le16;

// A 2x2 GIF of colour 1 on a two-colour table.
std::string TinyGif() {
  return zctest::GifHeader(2, 2, 1) + zctest::GifDescriptor(2, 2) +
         zctest::GifCodes(2, {4, 1, 1, 1, 1, 5}) + ";";
}

// An XBIN of one 80-cell row holding `text` in grey.
std::string XBinRow(const std::string& text) {
  std::string bytes = "XBIN\x1a" + Le16(80) + Le16(1) + std::string("\x10\x00", 2);
  for (int c = 0; c < 80; ++c) {
    bytes += c < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(c)] : ' ';
    bytes += '\x07';
  }
  return bytes;
}

// A BIN of 160 columns (the 160-column view) and 25 rows, blank.
std::string WideBin() {
  std::string bytes;
  for (int i = 0; i < 160 * 25; ++i) bytes += " \x07";
  return bytes;
}

// `rows` lines "<letter> ROW n", each ended by CR LF (so the page has one
// row more).
std::string NumberedRows(char letter, int rows) {
  std::string text;
  for (int r = 1; r <= rows; ++r)
    text += std::string(1, letter) + " ROW " + std::to_string(r) + "\r\n";
  return text;
}

class PieceRun {
 public:
  PieceRun() { fs::create_directory(dir_ / "SUB"); }
  void Add(const std::string& name, const std::string& bytes) {
    zctest::WriteFile(dir_ / name, bytes);
  }
  // Runs the keys after the intro; every capture token names a file of the
  // run's directory.
  zctest::RunResult Run(std::string script) {
    for (const char* kind : {"dump:", "attrs:", "title:"}) {
      const std::string prefix = std::string(kind) + (dir_ / "").string();
      for (std::size_t at = script.find(kind); at != std::string::npos;
           at = script.find(kind, at + prefix.size()))
        script.replace(at, std::string(kind).size(), prefix);
    }
    return zctest::RunHeadless({"--keys", "wait:700 " + script, dir_.path().string()});
  }
  std::vector<std::string> Lines(const std::string& name) const {
    return zctest::ReadLines(dir_ / name);
  }
  std::string First(const std::string& name) const {
    const std::vector<std::string> lines = Lines(name);
    return lines.empty() ? "" : lines[0];
  }
  std::string Last(const std::string& name) const {
    const std::vector<std::string> lines = Lines(name);
    return lines.empty() ? "" : lines.back();
  }

 private:
  zctest::TempDir dir_;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The list row that holds `name` is the highlighted one (yellow, 0Eh).
bool Highlighted(const std::vector<std::string>& dump, const std::vector<std::string>& attrs,
                 const std::string& name) {
  for (std::size_t r = 0; r < dump.size() && r < attrs.size(); ++r) {
    const std::size_t at = dump[r].find(name);
    if (at == std::string::npos) continue;
    return attrs[r].substr(at * 2, 2) == "0E";
  }
  return false;
}

constexpr const char* kMode13 = "graphics mode 13h 320x200x256";
constexpr const char* kWideMode = "graphics mode 107h 1280x1024x256";

TEST(PieceMoves, NextAndPreviousReachEveryPieceInOrderAndStopAtBothEnds) {
  PieceRun run;
  run.Add("A.ANS", "ANSI PIECE\r\n");
  run.Add("B.BIN", WideBin());
  run.Add("C.XB", XBinRow("XBIN PIECE"));
  run.Add("D.GIF", TinyGif());
  run.Add("E.ANS", "");  // empty: skipped
  run.Add("F.ANS", "LAST PIECE\r\n");
  const zctest::RunResult result = run.Run(
      "\"A.ANS\" Enter wait:60 dump:a.txt title:a.title "
      "Ctrl-PgUp wait:10 dump:first.txt wait:60 dump:a2.txt "
      "down:Ctrl PgDn wait:60 dump:b.txt PgDn wait:60 dump:c.txt up:Ctrl "  // Ctrl held
      "Ctrl-PgDn wait:60 dump:d.txt "
      "KeypadPlus wait:60 dump:f.txt "
      "KeypadPlus wait:10 dump:last.txt wait:60 dump:f2.txt "
      "KeypadMinus wait:60 dump:d2.txt "
      "Ctrl-PgUp wait:60 dump:c2.txt "
      "title:c.title Esc wait:60 dump:list.txt attrs:list.attrs title:list.title");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  EXPECT_EQ(run.First("a.txt").substr(0, 10), "ANSI PIECE");
  // At the first piece: a cue on the bottom row, and the piece stays.
  EXPECT_TRUE(Contains(run.Last("first.txt"), "the first piece of the list"));
  EXPECT_EQ(run.First("a2.txt").substr(0, 10), "ANSI PIECE");
  EXPECT_FALSE(Contains(run.Last("a2.txt"), "the first piece"));
  EXPECT_EQ(run.First("b.txt"), kWideMode);
  EXPECT_EQ(run.First("c.txt").substr(0, 10), "XBIN PIECE");
  EXPECT_EQ(run.First("d.txt"), kMode13);
  EXPECT_EQ(run.First("f.txt").substr(0, 10), "LAST PIECE");
  EXPECT_TRUE(Contains(run.Last("last.txt"), "the last piece of the list"));
  EXPECT_EQ(run.First("f2.txt").substr(0, 10), "LAST PIECE");
  EXPECT_EQ(run.First("d2.txt"), kMode13);
  EXPECT_EQ(run.First("c2.txt").substr(0, 10), "XBIN PIECE");
  EXPECT_TRUE(Highlighted(run.Lines("list.txt"), run.Lines("list.attrs"), "C.XB"));
  // The window's title names the piece and its directory while it shows.
  EXPECT_TRUE(run.First("a.title").starts_with("A.ANS - C:\\")) << run.First("a.title");
  EXPECT_TRUE(run.First("c.title").starts_with("C.XB - C:\\")) << run.First("c.title");
  EXPECT_EQ(run.First("list.title"), "");
}

TEST(PieceMoves, PicturesGiveTheCueAndStayAtEitherEnd) {
  // A picture alone: neither key leaves it, any other key goes back.
  PieceRun run;
  run.Add("ONLY.GIF", TinyGif());
  const zctest::RunResult result = run.Run(
      "\"ONLY\" Enter wait:60 Ctrl-PgDn wait:40 KeypadMinus wait:40 dump:still.txt "
      "Esc wait:60 dump:list.txt");
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  EXPECT_EQ(run.First("still.txt"), kMode13);
  EXPECT_TRUE(Contains(run.First("list.txt"), "ZiRCoNiA"));
}

TEST(PieceMoves, SlideshowScrollsEachPieceToItsBottomAndStopsOnAKey) {
  PieceRun run;
  run.Add("A.ANS", NumberedRows('A', 60));
  run.Add("B.ANS", NumberedRows('B', 45));
  run.Add("C.ANS", NumberedRows('C', 30));
  run.Add("D.ANS", NumberedRows('D', 30));
  // F6 in the list on A, 8 scan lines a frame once A shows, a dump every
  // 10 frames; Space during C's rest at its bottom stops the show.
  std::string script = "\"A.ANS\" F6 wait:15 8";
  constexpr int kDumps = 90;
  constexpr int kStopAfter = 50;
  for (int i = 0; i < kDumps; ++i) {
    if (i == kStopAfter) script += " Space";
    script += " wait:10 dump:d" + std::to_string(i) + ".txt";
  }
  const zctest::RunResult result = run.Run(script + " Esc wait:30 Esc");
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  // Each piece in turn reaches its bottom, told by the position bar.
  const std::vector<std::string> bottoms = {" rows 37-61 of 61 ", " rows 22-46 of 46 ",
                                            " rows 7-31 of 31 "};
  std::size_t reached = 0;
  for (int i = 0; i < kStopAfter; ++i) {
    const std::string first = run.First("d" + std::to_string(i) + ".txt");
    const std::string bar = run.Last("d" + std::to_string(i) + ".txt");
    if (reached < bottoms.size() && bar.starts_with(bottoms[reached])) {
      EXPECT_EQ(first[0], "ABC"[reached]) << i;
      ++reached;
    }
  }
  EXPECT_EQ(reached, bottoms.size());
  // After the key C stays, the bar goes, and D never comes.
  for (int i = kStopAfter; i < kDumps; ++i)
    ASSERT_EQ(run.First("d" + std::to_string(i) + ".txt").substr(0, 8), "C ROW 7 ") << i;
  EXPECT_FALSE(Contains(run.Last("d" + std::to_string(kDumps - 1) + ".txt"), "rows"));
}

}  // namespace
}  // namespace zirconia
