// The front end's save keys, driven by a key script: Ctrl+Alt+S saves the
// screen as the viewer shows it, Ctrl+Alt+P the whole piece as the render
// command draws it, both into $XDG_PICTURES_DIR (here the test's own) and
// never over a file already there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archives/make_archive.h"
#include "support/png_read.h"
#include "support/process_spawner.h"

namespace {

namespace fs = std::filesystem;
const fs::path kGallery = fs::path(ZC_SOURCE_DIR) / "samples";

bool SamePixels(const zctest::RgbImage& a, const zctest::RgbImage& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return false;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (!(a.At(x, y) == b.At(x, y))) return false;
  return true;
}

TEST(SaveKeys, ScreenAndPieceLandInThePicturesDirectoryUnderNewNames) {
  zctest::TempDir dir;
  const fs::path pictures = dir / "pictures";
  fs::create_directories(pictures);
  // A file of an earlier save keeps its bytes: the piece takes the next number.
  zctest::WriteFile(pictures / "TOWER.ANS.png", "kept");
  const std::string script =
      "idle \"TOWER.ANS\" Enter wait:80 shot:" + (dir / "shot.png").string() +
      " Ctrl-Alt-S Ctrl-Alt-S Ctrl-Alt-P shot:" + (dir / "after.png").string() +
      " hold:Esc:2 idle Esc";
  zctest::SpawnOptions options;
  options.environment = {{"XDG_PICTURES_DIR", pictures.string()}};
  const zctest::SpawnResult run =
      zctest::Spawn({"--headless", "--keys", script, kGallery.string()}, options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("saved " + (pictures / "TOWER.ANS-2.png").string()), std::string::npos)
      << run.err;

  const zctest::RgbImage shot = zctest::ReadPng(dir / "shot.png");
  EXPECT_TRUE(SamePixels(zctest::ReadPng(pictures / "TOWER.ANS-screen.png"), shot));
  EXPECT_TRUE(SamePixels(zctest::ReadPng(pictures / "TOWER.ANS-screen-2.png"), shot));
  // The keys never reached the viewer: it shows what it showed before.
  EXPECT_TRUE(SamePixels(zctest::ReadPng(dir / "after.png"), shot));
  EXPECT_EQ(zctest::ReadFile(pictures / "TOWER.ANS.png"), "kept");

  const zctest::SpawnResult render =
      zctest::Spawn({"render", (kGallery / "TOWER.ANS").string(), "-o", (dir / "out").string()});
  ASSERT_EQ(render.exitCode, 0) << render.err;
  EXPECT_TRUE(SamePixels(zctest::ReadPng(pictures / "TOWER.ANS-2.png"),
                         zctest::ReadPng(dir / "out" / "TOWER.ANS.png")));
  // Nothing else: no scratch directory of the piece's render is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 4);
}

// A piece inside an art pack, as the render command draws the pack's members.
TEST(SaveKeys, APieceInsideAnArchiveIsSavedWhole) {
  zctest::TempDir dir;
  const fs::path pictures = dir / "pictures";
  fs::create_directories(pictures);
  const fs::path in = dir / "in";
  fs::create_directories(in);
  std::string tall;
  for (int row = 0; row < 60; ++row) tall += "\x1b[1;3" + std::to_string(row % 8) + "mrow\r\n";
  zctest::WriteFile(dir / "tall.ans", tall);
  ASSERT_TRUE(zctest::RunPython(in,
                                "import zipfile\nwith zipfile.ZipFile('pack.zip', 'w') as z:\n"
                                "    z.write('" +
                                    (dir / "tall.ans").string() +
                                    "', 'tall.ans')\n    z.writestr('other.ans', 'other')\n"));
  zctest::SpawnOptions options;
  options.environment = {{"XDG_PICTURES_DIR", pictures.string()}};
  const zctest::SpawnResult run = zctest::Spawn(
      {"--headless", "--keys",
       "idle \"PACK.ZIP\" Enter idle \"TALL.ANS\" Enter wait:80 Ctrl-Alt-P hold:Esc:2 idle Esc "
       "idle Esc",
       in.string()},
      options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const zctest::SpawnResult render =
      zctest::Spawn({"render", (in / "pack.zip").string(), "-o", (dir / "out").string()});
  ASSERT_EQ(render.exitCode, 0) << render.err;
  const zctest::RgbImage saved = zctest::ReadPng(pictures / "tall.ans.png");
  EXPECT_EQ(saved.height, 61 * 16) << run.err;
  EXPECT_TRUE(SamePixels(saved, zctest::ReadPng(dir / "out" / "pack.zip" / "tall.ans.png")));
  EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 1);
}

TEST(SaveKeys, WithNoPieceOpenThePieceKeySaysSoAndWritesNothing) {
  zctest::TempDir dir;
  const fs::path pictures = dir / "pictures";
  fs::create_directories(pictures);
  zctest::SpawnOptions options;
  options.environment = {{"XDG_PICTURES_DIR", pictures.string()}};
  const zctest::SpawnResult run = zctest::Spawn(
      {"--headless", "--keys", "idle Ctrl-Alt-P Ctrl-Alt-S idle Esc", kGallery.string()}, options);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("cannot save the piece"), std::string::npos) << run.err;
  // The list's screen, named for no piece.
  EXPECT_TRUE(fs::exists(pictures / "zirconia-screen.png")) << run.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()), 1);
}

}  // namespace
