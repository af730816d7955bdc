// The headless front end's Host: a virtual clock and the key script.
//
// Time passes only when the program waits. The clock counts in 1/70 us so
// that frame n begins exactly at n * 1000000 / 70 us. Script actions happen
// at their virtual times inside the waits: key changes go to the machine
// through Machine::KeyEvent (makes and breaks only: the machine's keyboard
// repeats held keys, on this clock, as any other event the host waits for),
// captures read the adapter. When the script is
// used up and the program blocks on an empty keyboard the run stops with
// 125; when the script cannot advance (used up, or at `idle`) and the
// program runs on for the stall limit of virtual time without blocking, or
// the script does not advance for the wall-clock limit, it stops with 124.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frontend/exit_codes.h"
#include "frontend/key_script.h"
#include "frontend/wall_watchdog.h"
#include "platform/host.h"
#include "platform/host_key.h"

namespace platform {
class Machine;
}

namespace frontend {

struct HeadlessSettings {
  int64_t stallLimitSeconds = 60;  // virtual
  int64_t wallLimitSeconds = 120;  // real
  bool typematic = true;           // off: the keyboard never repeats a held key
};

// Exit codes of the headless front end itself.

// Clock units: 70 per microsecond, one million per frame of 1/70 s.
constexpr int64_t kTicksPerMicro = 70;
constexpr int64_t kTicksPerFrame = 1'000'000;

class HeadlessHost : public platform::Host {
 public:
  HeadlessHost(platform::Machine& machine, std::vector<ScriptAction> script,
               HeadlessSettings settings);
  ~HeadlessHost() override;

  int64_t NowMicros() override;
  int64_t NowNanos() override;
  void WaitUntil(int64_t micros) override;
  void WaitForInput() override;
  int64_t PassMicros(int64_t micros) override;
  int64_t PassQuietAccesses(int64_t micros, int64_t endNanos) override;
  void DeviceEventsChanged() override { quietEndMicros_ = 0; }

  // The display's frame now, for the blink phase of captures.
  int64_t Frame() const;
  bool ScriptUsedUp() const;

 private:
  struct KeyChange {
    platform::HostKey key;
    bool down;
  };

  void RunDue(bool blockedOnKeyboard, bool& delivered);
  void Execute(const ScriptAction& action);
  void Deliver(platform::HostKey key, bool down);
  bool HostCombinationHeld() const;  // Ctrl and Alt down: the next key may be the host's
  void MouseAction(const MouseStep& step);
  void Capture(const ScriptAction& action);
  int64_t NextEventTicks() const;
  void AdvanceTo(int64_t ticks);
  bool Stalled() const;
  // After a wait: the time up to which a wait would only move the clock.
  void FindQuietStretch();
  void CheckWallClock();
  [[noreturn]] void Stop(int exitCode, const std::string& message);

  platform::Machine& machine_;
  std::vector<ScriptAction> script_;
  HeadlessSettings settings_;
  WallWatchdog wallWatchdog_;

  int64_t now_ = 0;                            // virtual clock in ticks
  std::size_t cursor_ = 0;                     // next script action
  int64_t scriptDue_ = 0;                      // when it may run
  std::multimap<int64_t, KeyChange> pending_;  // releases, by time (in order)
  int64_t stallSince_ = -1;                    // since when the script cannot advance, or -1
  // Waits for whole microseconds before this only move the clock (nothing
  // of the script's or a device's is due, no stall limit met); 0 while not
  // known. While it is known, quietNowMicros_ is now_ / kTicksPerMicro.
  int64_t quietEndMicros_ = 0;
  int64_t quietNowMicros_ = 0;
  static constexpr std::size_t kKeys = static_cast<std::size_t>(platform::HostKey::Count);
  std::array<bool, kKeys> keysDown_{};      // as the machine was told
  std::array<bool, kKeys> hostKeysDown_{};  // save keys held, kept from the machine
};

}  // namespace frontend
