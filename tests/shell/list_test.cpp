// The list as a user browses it, through the headless front end: the place
// kept when going up and coming back, long names and the 8.3 fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archives/make_archive.h"
#include "support/process_spawner.h"

namespace {

using zctest::ReadLines;
using zctest::TempDir;

// The row (1-based) whose column 35 has the highlight's attribute 0Eh in an
// attrs dump, or 0.
int HighlightedRow(const std::vector<std::string>& attrs) {
  for (std::size_t r = 0; r < attrs.size(); ++r)
    if (attrs[r].size() >= 70 && attrs[r].substr(68, 2) == "0E") return static_cast<int>(r) + 1;
  return 0;
}

// A dump line's text from column `first` (1-based), UTF-8 cells read as one
// character each, non-ASCII shown as '?'.
std::string Columns(const std::string& line, int first, int count) {
  std::string out;
  int column = 0;
  for (std::size_t i = 0; i < line.size(); ++column) {
    auto byte = static_cast<unsigned char>(line[i]);
    int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (column >= first - 1 && column < first - 1 + count)
      out += length == 1 ? static_cast<char>(byte) : '?';
    i += static_cast<std::size_t>(length);
  }
  return out;
}

class List : public ::testing::Test {
 protected:
  List() {
    std::filesystem::create_directory(art_ / "ALPHA");
    std::filesystem::create_directory(art_ / "BETA");
    std::filesystem::create_directory(art_ / "GAMMA");
    for (const char* name : {"ONE.ANS", "TWO.ANS", "THREE.ANS"})
      zctest::WriteFile(art_ / "BETA" / name, "x");
    zctest::WriteFile(art_ / "PIECE.ANS", "piece");
  }
  std::string Out(const std::string& name) { return (out_ / name).string(); }
  // Runs the keys, then dumps the screen and its attributes as `name`.
  std::vector<std::string> Dump(const std::string& keys, const std::string& name,
                                std::vector<std::string> options = {}) {
    options.insert(
        options.end(),
        {"--keys", keys + " idle dump:" + Out(name) + " attrs:" + Out(name + ".attrs") + " Esc",
         art_.path().string()});
    zctest::RunResult result = zctest::RunHeadless(options);
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
    return ReadLines(out_ / name);
  }
  int Highlight(const std::string& name) {
    return HighlightedRow(ReadLines(out_ / (name + ".attrs")));
  }

  TempDir out_;
  TempDir art_;
};

// Rows 17-22 list the entries: `..`, ALPHA, BETA, GAMMA, PIECE.ANS.
TEST_F(List, GoingUpLandsOnTheDirectoryLeft) {
  std::vector<std::string> screen = Dump("idle Down Down Enter idle Enter", "up");
  EXPECT_EQ(Columns(screen[18], 35, 4), "BETA");
  EXPECT_EQ(Highlight("up"), 19);
  // Re-entered in the same run, BETA keeps the place of the piece last
  // opened there (its third entry), not the `..` it was left by.
  screen = Dump(
      "idle Down Down Enter idle Down Down Enter wait:30 hold:Esc:5 idle Home Enter idle "
      "Enter",
      "kept");
  EXPECT_EQ(Highlight("kept"), 19);
  EXPECT_EQ(Columns(screen[18], 35, 9), "THREE.ANS");
}

TEST_F(List, GoingUpInsideAndOutOfAnArchive) {
  ASSERT_TRUE(zctest::RunPython(art_.path(), R"(
import zipfile
with zipfile.ZipFile("PACK.ZIP", "w") as z:
    z.writestr("A.ANS", "a")
    z.writestr("SUB/INNER.ANS", "inner")
    z.writestr("Z.ANS", "z")
)"));
  // `..`, ALPHA, BETA, GAMMA, PACK.ZIP; inside: `..`, SUB, A.ANS, Z.ANS.
  std::vector<std::string> screen =
      Dump("idle Down Down Down Down Enter idle Down Enter idle Enter idle", "sub");
  EXPECT_EQ(Columns(screen[17], 35, 3), "SUB");
  EXPECT_EQ(Highlight("sub"), 18);
  screen = Dump("idle Down Down Down Down Enter idle Down Enter idle Enter idle Home Enter idle",
                "pack");
  EXPECT_EQ(Columns(screen[20], 35, 8), "PACK.ZIP");
  EXPECT_EQ(Highlight("pack"), 21);
}

}  // namespace
