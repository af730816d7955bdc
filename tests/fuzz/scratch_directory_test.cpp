// The fuzz targets' scratch directories: those of ended runs go at the next
// start, those of running ones and anything else in the root stay.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../../fuzz/fuzz_directory.h"
#include "support/process_spawner.h"

namespace {

namespace fs = std::filesystem;

// The id of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(FuzzScratch, DirectoriesOfEndedRunsAreRemovedAtStart) {
  zctest::TempDir root;
  const std::string ended = "zcfuzz-" + std::to_string(EndedProcess()) + "-Ab12Cd";
  const std::string running = "zcfuzz-" + std::to_string(getppid()) + "-Ef34Gh";
  for (const std::string& name :
       {ended, running, std::string("zcfuzz-Xy56Zw"), std::string("other")})
    zctest::WriteFile(root / name / "FUZZ.ANS", "left behind");
  zctest::WriteFile(root / "zcfuzz-7-file", "a file, not a run's directory");

  const fs::path made = zcfuzz::MakeScratch(root.path());
  zcfuzz::RemoveStaleScratch(root.path());

  EXPECT_FALSE(fs::exists(root / ended));
  EXPECT_FALSE(fs::exists(root / "zcfuzz-Xy56Zw"));  // the older names carry no process
  EXPECT_TRUE(fs::exists(root / running / "FUZZ.ANS"));
  EXPECT_TRUE(fs::exists(root / "other" / "FUZZ.ANS"));
  EXPECT_TRUE(fs::exists(root / "zcfuzz-7-file"));
  // This run's own directory is named after it and kept.
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_EQ(zcfuzz::ScratchOwner(made.filename().string()), getpid());
}

TEST(FuzzScratch, OwnerIsReadFromTheNameOnly) {
  EXPECT_EQ(zcfuzz::ScratchOwner("zcfuzz-4242-Ab12Cd"), 4242);
  for (const char* name :
       {"zcfuzz-Ab12Cd", "zcfuzz--Ab12Cd", "zcfuzz-12a-x", "other-12-x", "zcfuzz-99999999999-x"})
    EXPECT_EQ(zcfuzz::ScratchOwner(name), 0) << name;
}

}  // namespace
