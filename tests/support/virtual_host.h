// Test support: a front end for an emulated PC in unit tests. Its clock
// moves only when the machine waits, so retrace polls and pauses pass at
// once. It keeps every time it was asked to wait until, plays a queue of
// inputs one per WaitForInput (then stops the run with exit code 125, as the
// headless runner does when its script is used up), and can deliver key
// transitions at given frames as the clock passes them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/host_key.h"
#include "platform/machine.h"
#include "platform/vga/input_status.h"

namespace zctest {

// One frame of the 70 Hz display, whole microseconds.
constexpr int64_t kFrameMicros = 1000000 / 70;

// Presses and releases `key` on `machine` at once, with `modifiers` held
// around it (released in reverse order).
inline void Press(platform::Machine& machine, platform::HostKey key,
                  const std::vector<platform::HostKey>& modifiers = {}) {
  for (auto mod : modifiers) machine.KeyEvent(mod, true);
  machine.KeyEvent(key, true);
  machine.KeyEvent(key, false);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) machine.KeyEvent(*it, false);
}

// Becomes the machine's host for as long as it lives.
class VirtualHost : public platform::Host {
 public:
  using Input = std::function<void(platform::Machine&)>;

  explicit VirtualHost(platform::Machine& machine) : machine_(machine) { machine.SetHost(this); }
  ~VirtualHost() override {
    if (machine_.host() == this) machine_.SetHost(nullptr);
  }
  VirtualHost(const VirtualHost&) = delete;
  VirtualHost& operator=(const VirtualHost&) = delete;

  int64_t NowMicros() override { return now; }

  void WaitUntil(int64_t micros) override {
    waits.push_back(micros);
    now = std::max(now, micros);
    if (onWait) onWait(now);
    while (!scheduled_.empty() && scheduled_.front().at <= now) {
      const Transition due = scheduled_.front();
      scheduled_.pop_front();
      machine_.KeyEvent(due.key, due.down);
    }
  }

  void WaitForInput() override {
    ++inputWaits;
    if (onInputWait) onInputWait();
    if (inputs.empty()) throw platform::HostStop{125, "inputs used up"};
    Input input = std::move(inputs.front());
    inputs.pop_front();
    now += platform::FrameStart(1);  // the input comes a frame later
    input(machine_);
  }

  // Queues a press and release of `key`, with `modifiers` held around it,
  // as one input.
  void QueueKey(platform::HostKey key, std::vector<platform::HostKey> modifiers = {}) {
    inputs.push_back([key, held = std::move(modifiers)](platform::Machine& machine) {
      Press(machine, key, held);
    });
  }

  // A key going down or up at the first wait at or after `frame`.
  void KeyAt(int frame, platform::HostKey key, bool down) {
    const Transition transition{frame * kFrameMicros, key, down};
    auto later =
        std::upper_bound(scheduled_.begin(), scheduled_.end(), transition.at,
                         [](int64_t at, const Transition& other) { return at < other.at; });
    scheduled_.insert(later, transition);
  }

  int64_t now = 0;
  std::vector<int64_t> waits;  // the time of every WaitUntil, in order
  int inputWaits = 0;
  std::deque<Input> inputs;
  // Called at every WaitUntil once the clock has moved, before the keys due
  // are delivered.
  std::function<void(int64_t now)> onWait;
  // Called at every WaitForInput, before the next input is played.
  std::function<void()> onInputWait;

 private:
  struct Transition {
    int64_t at;
    platform::HostKey key;
    bool down;
  };
  platform::Machine& machine_;
  std::deque<Transition> scheduled_;
};

}  // namespace zctest
