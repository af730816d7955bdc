// The console's break handling and the DOS view of a directory as a user of
// the whole program sees them, through the headless front end.
#include <gtest/gtest.h>

#include <string>

#include "support/process_spawner.h"

namespace {

TEST(WholeProgram, CtrlBreakAtTheSelectorPrintsCaretCAndEndsWith255) {
  zctest::TempDir art;
  zctest::TempDir out;
  zctest::RunResult run = zctest::RunHeadless({"--keys", "idle Ctrl-Break", "--dump-at-exit",
                                               (out / "exit.txt").string(), art.path().string()});
  EXPECT_EQ(run.exitCode, 255) << run.stderrText;
  std::string screen = zctest::ReadFile(out / "exit.txt");
  EXPECT_NE(screen.find("^C"), std::string::npos) << screen;
}

TEST(WholeProgram, CtrlCIsAnOrdinaryKey) {
  zctest::TempDir art;
  zctest::RunResult run =
      zctest::RunHeadless({"--keys", "idle Ctrl-C idle Esc", art.path().string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
}

TEST(WholeProgram, LongAndHiddenNamesInTheFileList) {
  zctest::TempDir art;
  zctest::TempDir out;
  zctest::WriteFile(art / "a rather long name.ans", "x");
  zctest::WriteFile(art / ".hidden.ans", "x");
  zctest::WriteFile(art / "short.ans", "x");
  zctest::RunResult run = zctest::RunHeadless(
      {"--keys", "idle dump:" + (out / "list.txt").string() + " Esc", art.path().string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  std::string screen = zctest::ReadFile(out / "list.txt");
  EXPECT_NE(screen.find("ARATHE~1.ANS"), std::string::npos) << screen;
  EXPECT_NE(screen.find("SHORT.ANS"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("HIDDEN"), std::string::npos) << screen;
}

}  // namespace
