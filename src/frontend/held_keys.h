// The keys a real-time host has let through to the machine, and the breaks
// it holds back: a key's break reaches the machine no sooner than
// kMinimumHoldFrames frame starts after its make. The scroll viewer looks
// at the keys once a frame, and a tap quicker than a frame (a fast typist,
// a remote desktop, xdotool) would otherwise come and go unseen. Shared by
// the window and the page.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/host_key.h"
#include "platform/machine.h"
#include "platform/vga/input_status.h"

namespace frontend {

class HeldKeys {
 public:
  static constexpr int64_t kMinimumHoldFrames = 2;

  // A make or break from the user at host frame `frame`; true when the
  // machine got it now. A break of a key whose make it never got is dropped.
  bool Handle(platform::Machine& machine, platform::HostKey key, bool down, int64_t frame) {
    const auto index = static_cast<std::size_t>(key);
    if (key == platform::HostKey::None || index >= kKeys) return false;
    if (!down && !down_[index]) return false;
    down_[index] = down;
    if (down) {
      if (releasePending_[index]) {  // pressed again before its break went out
        releasePending_[index] = false;
        machine.KeyEvent(key, false);
      }
      makeFrame_[index] = frame;
    } else if (frame < makeFrame_[index] + kMinimumHoldFrames) {
      releasePending_[index] = true;
      return false;
    }
    machine.KeyEvent(key, down);
    return true;
  }

  // The held-back breaks whose time has come by `frame`; true when any went.
  bool DeliverDue(platform::Machine& machine, int64_t frame) {
    bool delivered = false;
    for (std::size_t i = 0; i < kKeys; ++i) {
      if (!releasePending_[i] || frame < makeFrame_[i] + kMinimumHoldFrames) continue;
      releasePending_[i] = false;
      machine.KeyEvent(static_cast<platform::HostKey>(i), false);
      delivered = true;
    }
    return delivered;
  }

  // When the next held-back break is due (INT64_MAX: none is).
  int64_t NextReleaseMicros() const {
    int64_t next = INT64_MAX;
    for (std::size_t i = 0; i < kKeys; ++i)
      if (releasePending_[i])
        next = std::min(next, platform::FrameStart(makeFrame_[i] + kMinimumHoldFrames));
    return next;
  }

  // Every key up at once (the host lost the keyboard); true when any was down.
  bool ReleaseAll(platform::Machine& machine) {
    bool released = false;
    for (std::size_t i = 0; i < kKeys; ++i) {
      if (!down_[i] && !releasePending_[i]) continue;
      down_[i] = false;
      releasePending_[i] = false;
      machine.KeyEvent(static_cast<platform::HostKey>(i), false);
      released = true;
    }
    return released;
  }

 private:
  static constexpr std::size_t kKeys = static_cast<std::size_t>(platform::HostKey::Count);
  std::array<bool, kKeys> down_{};
  std::array<bool, kKeys> releasePending_{};
  std::array<int64_t, kKeys> makeFrame_{};  // host frame of each key's last make
};

}  // namespace frontend
