// The sample gallery seen through the whole program, headless: every picture
// opens in the mode its size calls for, and every ANSI piece shows exactly
// its lines (its last line on the bottom row after End, nothing below it).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process_spawner.h"

namespace {

const std::filesystem::path kGallery = std::filesystem::path(ZC_SOURCE_DIR) / "samples";

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct PictureCase {
  const char* open;  // keys that open the picture from the gallery's list
  const char* mode;  // the dump's line in that picture's mode
};

class GalleryPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(GalleryPicture, OpensInTheSmallestModeThatHoldsIt) {
  zctest::TempDir out;
  std::string script = std::string("idle ") + GetParam().open +
                       " idle dump:" + (out / "mode.txt").string() + " Space idle Esc";
  zctest::RunResult run = zctest::RunHeadless({"--keys", script, kGallery.string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  EXPECT_EQ(Joined(zctest::ReadLines(out / "mode.txt")), std::string(GetParam().mode) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Gallery, GalleryPicture,
    testing::Values(
        PictureCase{"\"PLASMA.GIF\" Enter", "graphics mode 13h 320x200x256"},
        PictureCase{"\"MANDEL.GIF\" Enter", "graphics mode 101h 640x480x256"},
        PictureCase{"\"COPPER.PCX\" Enter", "graphics mode 103h 800x600x256"},
        PictureCase{"\"CHECKER.GIF\" Enter", "graphics mode 105h 1024x768x256"},
        PictureCase{"\"SUNSET.BMP\" Enter", "graphics mode 107h 1280x1024x256"},
        PictureCase{"\"MORE\" Enter idle \"TUNNEL.GIF\" Enter", "graphics mode 100h 640x400x256"},
        PictureCase{"\"MORE\" Enter idle \"JULIA.PCX\" Enter", "graphics mode 13h 320x200x256"},
        PictureCase{"\"MORE\" Enter idle \"WAVES.BMP\" Enter", "graphics mode 101h 640x480x256"}));

struct AnsiCase {
  const char* open;  // keys that open the piece (with Alt-F2 for 80x50)
  std::size_t rows;  // rows of the text mode it is shown in
  std::size_t line;  // a line of the first screen, 1-based, and a text on it
  const char* text;
  const char* lastText;  // the bottom row after End, for a piece taller than the screen
};

class GalleryAnsi : public testing::TestWithParam<AnsiCase> {};

TEST_P(GalleryAnsi, ShowsItsLinesAndNoMore) {
  const AnsiCase& piece = GetParam();
  zctest::TempDir out;
  std::string script =
      std::string("idle ") + piece.open + " wait:20 dump:" + (out / "top.txt").string() +
      " hold:End:2 wait:100 dump:" + (out / "end.txt").string() + " hold:Esc:2 idle Esc";
  zctest::RunResult run = zctest::RunHeadless({"--keys", script, kGallery.string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  std::vector<std::string> top = zctest::ReadLines(out / "top.txt");
  std::vector<std::string> end = zctest::ReadLines(out / "end.txt");
  ASSERT_EQ(top.size(), piece.rows);
  EXPECT_NE(top[piece.line - 1].find(piece.text), std::string::npos) << Joined(top);
  if (piece.lastText == nullptr) {
    // A piece as tall as the screen has no line below it to scroll to.
    EXPECT_EQ(Joined(end), Joined(top));
  } else {
    ASSERT_EQ(end.size(), piece.rows);
    EXPECT_NE(end.back().find(piece.lastText), std::string::npos) << Joined(end);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gallery, GalleryAnsi,
    testing::Values(AnsiCase{"\"WELCOME.ANS\" Enter", 25, 12, "WELCOME.ANS  this screen", nullptr},
                    AnsiCase{"\"PALETTE.ANS\" Enter", 25, 25, "bit 7 makes the text blink",
                             nullptr},
                    AnsiCase{"\"TOWER.ANS\" Enter", 25, 19, "■■", "bottom of the page"},
                    AnsiCase{"Alt-F2 \"MORE\" Enter idle \"NIGHT.ANS\" Enter", 50, 50,
                             "a night for 80x50", nullptr},
                    AnsiCase{"\"MORE\" Enter idle \"CHARSET.ANS\" Enter", 25, 1,
                             "CP437: the 256 characters", nullptr}));

}  // namespace
