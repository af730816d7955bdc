// A host for device tests: a virtual clock that WaitUntil moves, and a list
// of inputs that WaitForInput plays one per call (then stops the run with
// exit code 125, as the headless runner does when its script is used up).
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "platform/host.h"
#include "platform/host_key.h"
#include "platform/machine.h"

namespace devtest {

class FakeHost : public platform::Host {
 public:
  explicit FakeHost(platform::Machine& machine) : machine_(machine) { machine.SetHost(this); }
  ~FakeHost() override { machine_.SetHost(nullptr); }

  int64_t NowMicros() override { return now; }
  void WaitUntil(int64_t micros) override {
    if (micros > now) now = micros;
  }
  void WaitForInput() override {
    ++inputWaits;
    sawWaitingForKey = sawWaitingForKey || machine_.WaitingForKey();
    if (inputs.empty()) throw platform::HostStop{125, "inputs used up"};
    auto input = std::move(inputs.front());
    inputs.pop_front();
    now += 14286;
    input(machine_);
  }

  // Queues a press and release of `key` with `modifiers` held around it.
  void QueueKey(platform::HostKey key, std::initializer_list<platform::HostKey> modifiers = {}) {
    std::vector<platform::HostKey> held(modifiers);
    inputs.push_back([key, held](platform::Machine& m) {
      for (auto mod : held) m.KeyEvent(mod, true);
      m.KeyEvent(key, true);
      m.KeyEvent(key, false);
      for (auto it = held.rbegin(); it != held.rend(); ++it) m.KeyEvent(*it, false);
    });
  }

  int64_t now = 0;
  int inputWaits = 0;
  bool sawWaitingForKey = false;
  std::deque<std::function<void(platform::Machine&)>> inputs;

 private:
  platform::Machine& machine_;
};

// Presses `key` with `modifiers` on `machine` at once.
inline void Press(platform::Machine& machine, platform::HostKey key,
                  std::initializer_list<platform::HostKey> modifiers = {}) {
  for (auto mod : modifiers) machine.KeyEvent(mod, true);
  machine.KeyEvent(key, true);
  machine.KeyEvent(key, false);
  for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
    machine.KeyEvent(*it, false);
}

}  // namespace devtest
