// Test support: the fixtures of the unit tests that run on an emulated PC. A
// machine built from the test's configuration, bound to the test's thread
// for pc.h calls, with a VirtualHost as its front end; booted to the user's
// DOS screen (mode 3, a prompt, the cursor below it) unless the test wants
// the machine as it is at power-on. MachineInDirectoryTest adds a fresh
// temporary directory as DOS's current directory.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "platform/machine.h"
#include "support/process_spawner.h"
#include "support/virtual_host.h"

namespace zctest {

class MachineTest : public ::testing::Test {
 protected:
  enum class Start { Booted, PoweredOn };

  explicit MachineTest(platform::MachineConfig config = {}, Start start = Start::Booted)
      : machine_(std::move(config)), binding_(machine_), host_(machine_) {
    if (start == Start::Booted) machine_.Boot();
  }

  platform::Machine machine_;
  platform::MachineBinding binding_;
  VirtualHost host_;
};

// Comes first among the bases so that the directory exists before the
// machine is built on it.
struct TempDirHolder {
  TempDir directory;
};

class MachineInDirectoryTest : protected TempDirHolder, public MachineTest {
 protected:
  explicit MachineInDirectoryTest(platform::MachineConfig config = {}, Start start = Start::Booted)
      : MachineTest(InDirectory(directory, std::move(config)), start) {}

 private:
  static platform::MachineConfig InDirectory(const TempDir& dir, platform::MachineConfig config) {
    config.startDirectory = dir.path().string();
    return config;
  }
};

}  // namespace zctest
