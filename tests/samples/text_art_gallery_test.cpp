// The gallery's binary text art seen through the whole program: each piece
// opens from the list in the view its width calls for and shows its text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process_spawner.h"

namespace {

const std::filesystem::path kGallery = std::filesystem::path(ZC_SOURCE_DIR) / "samples";

struct ArtCase {
  const char* name;
  std::size_t line;  // 1-based line of the dump, and a text on it
  const char* text;
};

class GalleryTextArt : public testing::TestWithParam<ArtCase> {};

TEST_P(GalleryTextArt, OpensAndShowsItsText) {
  zctest::TempDir out;
  const std::string script = std::string("idle \"") + GetParam().name +
                             "\" Enter wait:20 dump:" + (out / "art.txt").string() +
                             " hold:Esc:2 idle Esc";
  zctest::RunResult run = zctest::RunHeadless({"--keys", script, kGallery.string()});
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;
  const std::vector<std::string> dump = zctest::ReadLines(out / "art.txt");
  ASSERT_GE(dump.size(), GetParam().line);
  EXPECT_NE(dump[GetParam().line - 1].find(GetParam().text), std::string::npos)
      << dump[GetParam().line - 1];
}

INSTANTIATE_TEST_SUITE_P(Gallery, GalleryTextArt,
                         testing::Values(ArtCase{"WIDE.BIN", 1, "graphics mode 107h 1280x1024x256"},
                                         ArtCase{"OWNFONT.XB", 9, "this XBIN brings its glyphs"},
                                         ArtCase{"SEA.ADF", 25, "ADF: 64 palette entries"},
                                         ArtCase{"ICE.IDF", 1, "iCE colours: sixteen backgrounds"},
                                         ArtCase{"BOARD.PCB", 19,
                                                 "PCBoard: colours from @X codes"}));

}  // namespace
