// Moving through a directory without going back to the list: the next and
// previous piece from every viewer, the cue at either end, the highlight
// afterwards, and the slideshow. Whole-program headless runs on a small
// directory the test makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "images/gif_bytes.h"
#include "support/png_read.h"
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

// A 2x2 GIF of two frames, colour 1 then colour 0, that loops for ever.
std::string LoopingGif() {
  const std::string loop = std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16) + Le16(0) + '\0';
  const std::string control = std::string("\x21\xF9\x04\x00", 4) + Le16(10) + '\0' + '\0';
  return zctest::GifHeader(2, 2, 1) + loop + control + zctest::GifDescriptor(2, 2) +
         zctest::GifCodes(2, {4, 1, 1, 1, 1, 5}) + control + zctest::GifDescriptor(2, 2) +
         zctest::GifCodes(2, {4, 0, 0, 0, 0, 5}) + ";";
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

// An uncompressed 8-bit BMP of `width` x `height` (a multiple of 4 wide):
// greys everywhere but 10x10 blocks in the corners, red at the top left,
// green at the top right, blue at the bottom left and white at the bottom
// right (colours 1 to 4).
std::string CornerBmp(int width, int height) {
  auto le32 = [](uint32_t v) {
    return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16));
  };
  const uint32_t pixels = static_cast<uint32_t>(width * height);
  std::string bytes = "BM" + le32(54 + 1024 + pixels) + le32(0) + le32(54 + 1024) + le32(40) +
                      le32(static_cast<uint32_t>(width)) + le32(static_cast<uint32_t>(height)) +
                      Le16(1) + Le16(8) + le32(0) + le32(pixels) + le32(0) + le32(0) + le32(256) +
                      le32(0);
  const std::string corners[] = {std::string("\x00\x00\xFC", 3), std::string("\x00\xFC\x00", 3),
                                 std::string("\xFC\x00\x00", 3), std::string("\xFC\xFC\xFC", 3)};
  for (int i = 0; i < 256; ++i) {
    const std::string grey(3, static_cast<char>(i & 0xFC));
    bytes += (i >= 1 && i <= 4 ? corners[i - 1] : grey) + '\0';  // blue, green, red
  }
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const bool left = x < 10, right = x >= width - 10, top = y < 10, bottom = y >= height - 10;
      int index = 16 + (x / 10 + y / 10) % 200;
      if (top && left) index = 1;
      if (top && right) index = 2;
      if (bottom && left) index = 3;
      if (bottom && right) index = 4;
      bytes += static_cast<char>(index);
    }
  }
  return bytes;
}

class PieceRun {
 public:
  PieceRun() { fs::create_directory(dir_ / "SUB"); }
  void Add(const std::string& name, const std::string& bytes) {
    zctest::WriteFile(dir_ / name, bytes);
  }
  // Runs the keys after the intro; every capture token names a file of the
  // run's directory.
  zctest::RunResult Run(std::string script, std::vector<std::string> options = {}) {
    for (const char* kind : {"dump:", "attrs:", "title:", "shot:"}) {
      const std::string prefix = std::string(kind) + (dir_ / "").string();
      for (std::size_t at = script.find(kind); at != std::string::npos;
           at = script.find(kind, at + prefix.size()))
        script.replace(at, std::string(kind).size(), prefix);
    }
    options.insert(options.end(), {"--keys", "wait:700 " + script, dir_.path().string()});
    return zctest::RunHeadless(options);
  }
  fs::path File(const std::string& name) const { return dir_ / name; }
  // The run's directory as the program names it: C: and its host path.
  std::string DosPath() const {
    std::string path = "C:" + dir_.path().string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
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
  // Back in the list it names the directory the list shows.
  EXPECT_EQ(run.First("list.title"), run.DosPath());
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

// In 640x400 a 700x450 picture is panned: the slideshow moves over all of
// it, each corner reaching its corner of the screen, rests and goes on.
TEST(PieceMoves, SlideshowPansAPictureLargerThanTheScreenWhole) {
  constexpr int kShots = 70;
  auto showRun = [](PieceRun& run) {
    run.Add("A.BMP", CornerBmp(700, 450));
    run.Add("B.ANS", "B PIECE\r\n");
    std::string script = "\"A.BMP\" F6";
    for (int i = 0; i < kShots; ++i) script += " wait:2 shot:s" + std::to_string(i) + ".png";
    const zctest::RunResult result = run.Run(
        script + " wait:400 dump:next.txt Space wait:10 Esc wait:30 Esc", {"--vesa-modes", "100"});
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  };
  PieceRun run;
  showRun(run);
  // The screen's corners, each with the colour of the picture's corner
  // block (BGR in the file, shown as 6-bit levels).
  struct Corner {
    int x, y;
    zctest::RgbImage::Pixel colour;
  };
  const Corner corners[] = {{0, 0, {255, 0, 0}},
                            {639, 0, {0, 255, 0}},
                            {0, 399, {0, 0, 255}},
                            {639, 399, {255, 255, 255}}};
  bool reached[4] = {};
  for (int i = 0; i < kShots; ++i) {
    const zctest::RgbImage shot = zctest::ReadPng(run.File("s" + std::to_string(i) + ".png"));
    ASSERT_EQ(shot.width, 640) << i;
    for (int c = 0; c < 4; ++c) {
      const auto pixel = shot.At(corners[c].x, corners[c].y);
      reached[c] |= pixel.r == corners[c].colour.r && pixel.g == corners[c].colour.g &&
                    pixel.b == corners[c].colour.b;
    }
  }
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(reached[c]) << "corner " << c;
  EXPECT_EQ(run.First("next.txt").substr(0, 7), "B PIECE");

  // The run again: the same screens, frame for frame.
  PieceRun again;
  showRun(again);
  for (int i = 0; i < kShots; ++i) {
    const std::string name = "s" + std::to_string(i) + ".png";
    ASSERT_EQ(zctest::ReadFile(run.File(name)), zctest::ReadFile(again.File(name))) << name;
  }
}

// A key stops the slideshow on a panned picture and leaves it there; its
// next and previous keys then move as in every viewer.
TEST(PieceMoves, PannedPictureStopsOnAKeyAndMovesToItsNeighbours) {
  PieceRun run;
  run.Add("A.BMP", CornerBmp(700, 450));
  run.Add("B.ANS", "B PIECE\r\n");
  const zctest::RunResult result = run.Run(
      "\"A.BMP\" F6 wait:20 Space wait:500 dump:stopped.txt Ctrl-PgUp wait:40 dump:first.txt "
      "KeypadPlus wait:60 dump:next.txt KeypadMinus wait:60 dump:back.txt Esc wait:60 "
      "dump:list.txt attrs:list.attrs",
      {"--vesa-modes", "100"});
  ASSERT_EQ(result.exitCode, 125) << result.stderrText;
  const std::string mode = "graphics mode 100h 640x400x256";
  EXPECT_EQ(run.First("stopped.txt"), mode);
  EXPECT_EQ(run.First("first.txt"), mode);
  EXPECT_EQ(run.First("next.txt").substr(0, 7), "B PIECE");
  EXPECT_EQ(run.First("back.txt"), mode);
  EXPECT_TRUE(Highlighted(run.Lines("list.txt"), run.Lines("list.attrs"), "A.BMP"));
}

// An animation that loops for ever does not hold the slideshow: it stays
// its seconds like any picture.
TEST(PieceMoves, SlideshowMovesOnFromAnAnimationThatLoopsForEver) {
  PieceRun run;
  run.Add("A.GIF", LoopingGif());
  run.Add("B.ANS", "B PIECE\r\n");
  const zctest::RunResult result =
      run.Run("\"A.GIF\" F6 wait:200 dump:a.txt wait:300 dump:b.txt Space wait:10 Esc wait:30 Esc");
  ASSERT_EQ(result.exitCode, 0) << result.stderrText;
  EXPECT_EQ(run.First("a.txt"), kMode13);
  EXPECT_EQ(run.First("b.txt").substr(0, 7), "B PIECE");
}

}  // namespace
}  // namespace zirconia
