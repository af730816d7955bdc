// How the text viewers hand the keyboard back to the selector, run headless:
// modifiers let go inside a viewer are up for the selector, typematic
// repeats of a held Enter do not reopen the file, and an ANSI file that
// fails to read returns to the list instead of ending the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process_spawner.h"

namespace {

namespace fs = std::filesystem;

// One small file of each kind of text viewer: the scroll view (ANSI, PCB)
// and the 160-column view (BIN).
void WriteArt(const zctest::TempDir& dir) {
  zctest::WriteFile(dir / "ART.ANS", "\x1b[1;33mart\x1b[0m\r\nsecond row\r\n");
  zctest::WriteFile(dir / "BOARD.PCB", "@X1Fboard@X07\r\nline two\r\n");
  std::string wide;
  for (int i = 0; i < 160 * 25; ++i) wide += std::string{static_cast<char>('a' + i % 26), '\x1e'};
  zctest::WriteFile(dir / "WIDE.BIN", wide);
  zctest::WriteFile(dir / "ZED.TXT", "a file for the letters typed at the end\r\n");
}

zctest::RunResult RunKeys(const zctest::TempDir& dir, const std::string& keys) {
  return zctest::RunHeadless({"--keys", keys, dir.path().string()});
}

struct KeysCase {
  const char* name;
  const char* keys;
};

// Each script ends in the selector, which then gets a letter and Esc. A
// modifier the selector still thinks down turns them into Alt keys, or
// ScrollLock into Ctrl-Break (exit 255). A held Enter opens the file, whose
// view ends at the key's first repeat; the repeats after it, queued in the
// BIOS buffer, must not open it again. Repeats of an Esc or Enter held to
// leave a view must not end the program or open the file again.
class KeysAcrossViewsTest : public ::testing::TestWithParam<KeysCase> {
 protected:
  KeysAcrossViewsTest() { WriteArt(dir_); }
  zctest::TempDir dir_;
};

TEST_P(KeysAcrossViewsTest, SelectorGetsTheKeysAsTheyAre) {
  const zctest::RunResult run =
      RunKeys(dir_, std::string(GetParam().keys) +
                        " wait:60 idle \"Z\" dump:" + (dir_ / "end.txt").string() + " Esc");
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const auto lines = zctest::ReadLines(dir_ / "end.txt");
  ASSERT_FALSE(lines.empty());
  // The typed letter reached the search field as a letter.
  EXPECT_NE(lines.front().find("[Z..."), std::string::npos) << lines.front();
}

INSTANTIATE_TEST_SUITE_P(
    Views, KeysAcrossViewsTest,
    ::testing::Values(
        KeysCase{"AltLetGoInAnsi", "idle \"ART\" Enter down:Alt wait:60 up:Alt wait:10 Esc"},
        KeysCase{"AltLetGoInBin", "idle \"WIDE\" Enter down:Alt wait:60 up:Alt wait:10 Esc"},
        KeysCase{"CtrlLetGoInAnsi",
                 "idle \"ART\" Enter down:Ctrl wait:60 up:Ctrl wait:10 Esc "
                 "wait:60 idle ScrollLock wait:5 ScrollLock"},
        KeysCase{"RightAltLetGoInPcb",
                 "idle \"BOARD\" Enter down:RightAlt wait:60 up:RightAlt wait:10 Esc"},
        KeysCase{"EnterHeldIntoAnsi", "idle \"ART\" hold:Enter:50 wait:100"},
        KeysCase{"EnterHeldIntoBin", "idle \"WIDE\" hold:Enter:50 wait:100"},
        KeysCase{"EnterHeldIntoPcb", "idle \"BOARD\" hold:Enter:50 wait:100"},
        KeysCase{"EscHeldOutOfAnsi", "idle \"ART\" Enter wait:60 hold:Esc:40"},
        KeysCase{"EnterHeldOutOfBin", "idle \"WIDE\" Enter wait:60 hold:Enter:60"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first bytes of these host files fail to read (the loopback device has
// no link speed or duplex); a link to one is an ANSI file with a size that
// cannot be read.
std::string UnreadableHostFile() {
  for (const char* path :
       {"/sys/class/net/lo/speed", "/sys/class/net/lo/duplex", "/sys/class/net/lo/phys_port_id"}) {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) == 0) continue;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) continue;
    char byte = 0;
    const bool failed = std::fread(&byte, 1, 1, file) == 0 && std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return path;
  }
  return "";
}

TEST(AnsiReadError, ReturnsToTheList) {
  const std::string unreadable = UnreadableHostFile();
  if (unreadable.empty()) GTEST_SKIP() << "no host file here fails to read";
  const zctest::TempDir dir;
  WriteArt(dir);
  fs::create_symlink(unreadable, dir / "EIO.ANS");
  // The list after the failed view, then the next file still opens.
  const zctest::RunResult run = RunKeys(
      dir, "idle \"EIO\" Enter wait:100 idle dump:" + (dir / "list.txt").string() +
               " \"ART\" Enter wait:100 dump:" + (dir / "art.txt").string() + " Esc idle Esc");
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const auto list = zctest::ReadLines(dir / "list.txt");
  ASSERT_FALSE(list.empty());
  EXPECT_NE(list.front().find("ZiRCoNiA"), std::string::npos) << list.front();
  const auto art = zctest::ReadLines(dir / "art.txt");
  ASSERT_FALSE(art.empty());
  EXPECT_EQ(art.front().substr(0, 3), "art");
}

}  // namespace
