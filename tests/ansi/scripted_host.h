// Test support: a virtual clock for the emulated PC that delivers key
// transitions at scheduled frames as the program waits, and lets a test look
// at the machine at every wait.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host.h"
#include "platform/host_key.h"
#include "platform/machine.h"

namespace zctest {

constexpr int64_t kFrameMicros = 1000000 / 70;

// A virtual clock that delivers scheduled key transitions as time passes
// and notes whether interrupts were enabled at each wait.
class ScriptedHost : public platform::Host {
 public:
  explicit ScriptedHost(platform::Machine& machine) : machine_(machine) {}
  int64_t NowMicros() override { return now_; }
  void WaitUntil(int64_t micros) override {
    now_ = std::max(now_, micros);
    ++waits;
    if (machine_.InterruptsEnabled()) ++waitsWithInterrupts;
    if (onWait) onWait(now_);
    while (!events_.empty() && events_.front().at <= now_) {
      machine_.KeyEvent(events_.front().key, events_.front().down);
      events_.erase(events_.begin());
    }
  }
  void WaitForInput() override { throw platform::HostStop{125, "no input"}; }

  void At(int frame, platform::HostKey key, bool down) {
    events_.push_back({frame * kFrameMicros, key, down});
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Event& a, const Event& b) { return a.at < b.at; });
  }

  // Called at every wait, before the keys due are delivered.
  std::function<void(int64_t)> onWait;
  int waits = 0;
  int waitsWithInterrupts = 0;

 private:
  struct Event {
    int64_t at;
    platform::HostKey key;
    bool down;
  };
  platform::Machine& machine_;
  int64_t now_ = 0;
  std::vector<Event> events_;
};

}  // namespace zctest
