// Test support: an emulated PC bound to the test's thread, with a virtual
// clock so retrace waits and pauses pass at once, and an optional queue of
// keys that arrive whenever the program waits for input.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <utility>

#include "platform/host.h"
#include "platform/machine.h"

namespace zctest {

class VirtualHost : public platform::Host {
 public:
  explicit VirtualHost(platform::Machine& machine) : machine_(machine) {}
  int64_t NowMicros() override { return now_; }
  void WaitUntil(int64_t micros) override {
    if (micros > now_) now_ = micros;
  }
  void WaitForInput() override {
    if (keys_.empty()) throw platform::HostStop{125, "no more keys"};
    auto [key, down] = keys_.front();
    keys_.pop_front();
    now_ += 14286;
    machine_.KeyEvent(key, down);
  }
  // A press and a release.
  void Press(platform::HostKey key) {
    keys_.emplace_back(key, true);
    keys_.emplace_back(key, false);
  }

 private:
  platform::Machine& machine_;
  int64_t now_ = 0;
  std::deque<std::pair<platform::HostKey, bool>> keys_;
};

// A booted machine (the user's DOS screen in mode 3) bound for pc.h calls.
class MachineTest : public ::testing::Test {
 protected:
  explicit MachineTest(platform::MachineConfig config = {})
      : machine_(std::move(config)), binding_(machine_), host_(machine_) {
    machine_.SetHost(&host_);
    machine_.Boot();
  }

  platform::Machine machine_;
  platform::MachineBinding binding_;
  VirtualHost host_;
};

}  // namespace zctest
