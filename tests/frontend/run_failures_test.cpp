// Whole runs that cannot do what they were asked: a capture that cannot be
// written ends the run with its own exit code, a start directory that cannot
// be entered is refused with the system's reason, and a script's wait past
// the limit is refused naming the limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/captures.h"
#include "support/process_spawner.h"

namespace {

const std::string kSamples = std::string(ZC_SOURCE_DIR) + "/samples";

struct CaptureCase {
  const char* name;
  std::vector<std::string> args;  // {} holds the place of the unwritable path
};

TEST(RunFailures, UnwritableCaptureEndsTheRunWithItsOwnCode) {
  zctest::TempDir dir;
  // A path under a regular file can never be created, whoever runs the test.
  zctest::WriteFile(dir / "plain", "x");
  const std::string bad = (dir / "plain" / "out").string();
  const std::string good = (dir / "good.txt").string();
  const std::vector<CaptureCase> cases = {
      {"shot", {"--keys", "idle shot:" + bad + " Esc"}},
      {"dump", {"--keys", "idle dump:" + bad + " Esc"}},
      {"attrs", {"--keys", "idle attrs:" + bad + " Esc"}},
      {"dump at exit", {"--keys", "idle Esc", "--dump-at-exit", bad}},
      {"shot at exit", {"--keys", "idle Esc", "--shot-at-exit", bad}},
      // One good and one bad capture at exit: the good one is still written.
      {"both at exit", {"--keys", "idle Esc", "--dump-at-exit", good, "--shot-at-exit", bad}},
  };
  for (const CaptureCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.push_back(kSamples);
    zctest::RunResult run = zctest::RunHeadless(args);
    EXPECT_EQ(run.exitCode, frontend::kExitCaptureFailed);
    EXPECT_NE(run.stderrText.find("cannot write " + bad + ": Not a directory"), std::string::npos)
        << run.stderrText;
  }
  EXPECT_FALSE(zctest::ReadFile(good).empty());
  // The same runs with a writable path end as the program does.
  zctest::RunResult fine =
      zctest::RunHeadless({"--keys", "idle shot:" + good + ".png Esc", kSamples});
  EXPECT_EQ(fine.exitCode, 0) << fine.stderrText;
}

TEST(RunFailures, WaitAndHoldPastTheLimitNameIt) {
  for (const char* script : {"wait:999999999", "hold:Down:10000001", "wait:x"}) {
    SCOPED_TRACE(script);
    zctest::RunResult run = zctest::RunHeadless({"--keys", script, kSamples});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.stderrText.find("number of frames from 0 to 10000000"), std::string::npos)
        << run.stderrText;
  }
}

// Runs the binary headless on `directory` as a user without the right to
// enter it: as the test's own user when that is not root (root enters any
// directory), else as nobody, who owns nothing here.
zctest::SpawnResult RunWithoutRights(const std::string& directory, const std::string& errPath) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(96);
    if (!freopen(errPath.c_str(), "w", stderr)) _exit(99);
    execl(ZC_BINARY, ZC_BINARY, "--headless", "--keys", "idle Esc", directory.c_str(),
          static_cast<char*>(nullptr));
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  zctest::SpawnResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.err = zctest::ReadFile(errPath);
  return result;
}

TEST(RunFailures, DirectoryThatCannotBeEnteredSaysWhy) {
  zctest::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::filesystem::create_directory(dir / "locked");
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0), 0);
  // The error file must be writable by the other user too.
  const std::string errPath = (dir / "err.txt").string();
  zctest::WriteFile(errPath, "");
  ASSERT_EQ(chmod(errPath.c_str(), 0666), 0);

  zctest::SpawnResult run = RunWithoutRights((dir / "locked").string(), errPath);
  chmod((dir / "locked").c_str(), 0755);
  ASSERT_NE(run.exitCode, 96) << "could not become another user";
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find(std::string("cannot enter directory ") + (dir / "locked").string() + ": " +
                         std::strerror(EACCES)),
            std::string::npos)
      << run.err;

  zctest::SpawnResult missing = RunWithoutRights((dir / "gone").string(), errPath);
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;
}

}  // namespace
