// Settings that stay: the settings file read at start and written at a
// normal end, options winning for the run, a damaged file, and headless
// runs leaving the file alone unless asked. XDG_CONFIG_HOME points every
// run at a temporary directory, never at the user's.
#include "frontend/settings_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process_spawner.h"

namespace {

using zctest::ReadLines;
using zctest::TempDir;

class SettingsFile : public ::testing::Test {
 protected:
  SettingsFile() {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old != nullptr) saved_ = old;
    hadOld_ = old != nullptr;
    setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    zctest::WriteFile(art_ / "A.ANS", "a");
  }
  ~SettingsFile() override {
    if (hadOld_) {
      setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
  }
  std::filesystem::path File() const { return config_ / "zirconia" / "settings"; }
  // A headless run with the settings file on; the status line rows as dumped.
  zctest::RunResult Run(const std::string& keys, std::vector<std::string> options = {}) {
    options.insert(options.begin(), {"--settings", "on"});
    options.insert(options.end(), {"--keys", keys, art_.path().string()});
    return zctest::RunHeadless(options);
  }
  std::vector<std::string> Status(std::vector<std::string> options = {}) {
    const std::string dump = (out_ / "status").string();
    zctest::RunResult result = Run("idle dump:" + dump + " Esc", std::move(options));
    EXPECT_EQ(result.exitCode, 0) << result.stderrText;
    std::vector<std::string> lines = ReadLines(dump);
    return lines.size() == 25 ? std::vector<std::string>{lines[23], lines[24]}
                              : std::vector<std::string>{};
  }

  TempDir config_, art_, out_;
  std::string saved_;
  bool hadOld_ = false;
};

TEST_F(SettingsFile, ReadValidatedAndWritten) {
  std::string warning;
  EXPECT_TRUE(frontend::ReadSettingsFile(File().string(), warning).empty());  // none yet
  EXPECT_EQ(warning, "");
  std::string error;
  ASSERT_TRUE(frontend::WriteSettingsFile(File().string(), {"ice=blink", "sort=size-desc"}, error))
      << error;
  EXPECT_EQ(frontend::ReadSettingsFile(File().string(), warning),
            (std::vector<std::string>{"ice=blink", "sort=size-desc"}));
  EXPECT_EQ(frontend::SettingsPath(), File().string());
  const char* damaged[] = {"ice = sometimes\n", "load\n", "colour = red\n", "ice = blink\n\xff=\n"};
  for (const char* text : damaged) {
    zctest::WriteFile(File(), text);
    EXPECT_TRUE(frontend::ReadSettingsFile(File().string(), warning).empty()) << text;
    EXPECT_NE(warning.find("using the defaults"), std::string::npos) << text;
  }
  zctest::WriteFile(File(), "# a comment\n\n  list =  full  # trailing\n");
  EXPECT_EQ(frontend::ReadSettingsFile(File().string(), warning),
            std::vector<std::string>{"list=full"});
}

TEST_F(SettingsFile, OneRunsSettingsAreThereInTheNext) {
  // Alt-F2 (80x50), Alt-F4 (Big), Alt-F5 (iCE), Alt-F6 twice (1200
  // baud), then leave normally.
  EXPECT_EQ(Run("idle Alt-F2 Alt-F4 Alt-F5 Alt-F6 Alt-F6 Esc").exitCode, 0);
  std::vector<std::string> lines = ReadLines(File());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "baud = 1200"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "text-mode = 80x50"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "load = big"), lines.end());
  std::vector<std::string> status = Status();
  ASSERT_EQ(status.size(), 2u);
  EXPECT_NE(status[0].find("80x50 Text"), std::string::npos) << status[0];
  EXPECT_NE(status[0].find("Big"), std::string::npos) << status[0];
  EXPECT_NE(status[1].find("iCE"), std::string::npos) << status[1];
  // An option wins for its run.
  status = Status({"--text-mode", "80x25"});
  ASSERT_EQ(status.size(), 2u);
  EXPECT_NE(status[0].find("80x25 Text"), std::string::npos) << status[0];
  // --no-settings neither reads nor writes: defaults, the file as it was.
  const std::vector<std::string> before = ReadLines(File());
  status = Status({"--no-settings", "--ice", "blink"});
  ASSERT_EQ(status.size(), 2u);
  EXPECT_NE(status[0].find("Fast"), std::string::npos) << status[0];
  EXPECT_EQ(ReadLines(File()), before);
}

TEST_F(SettingsFile, ADamagedFileWarnsOnceAndStartsWithDefaults) {
  zctest::WriteFile(File(), "text-mode = 80x50\nice = purple\n");
  const std::string dump = (out_ / "d").string();
  zctest::RunResult result = Run("idle dump:" + dump + " Esc");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.stderrText.find("line 2"), std::string::npos) << result.stderrText;
  EXPECT_EQ(std::count(result.stderrText.begin(), result.stderrText.end(), '\n'), 1)
      << result.stderrText;
  std::vector<std::string> screen = ReadLines(dump);
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_NE(screen[23].find("80x25 Text"), std::string::npos) << screen[23];
}

TEST_F(SettingsFile, HeadlessRunsLeaveItAloneUnlessAsked) {
  zctest::RunResult result =
      zctest::RunHeadless({"--keys", "idle Alt-F2 Esc", art_.path().string()});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(File()));
  // A run that does not end normally writes nothing either.
  EXPECT_EQ(Run("idle Alt-F2").exitCode, 125);
  EXPECT_FALSE(std::filesystem::exists(File()));
}

}  // namespace
