// The virtual clock and the playing of the key script.
#include "frontend/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "frontend/captures.h"
#include "frontend/picture_saves.h"
#include "platform/keyboard/keyboard_controller.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/vga/vga.h"

namespace frontend {
namespace {

using platform::HostKey;

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
constexpr int64_t kTicksPerSecond = kTicksPerMicro * 1'000'000;

// Machine-clock nanoseconds and ticks (1/70 us): a tick is 100/7 ns. A
// time in nanoseconds is due at the first tick at or after it, so a repeat
// a whole number of microseconds after a make falls on the exact tick.
constexpr int64_t TicksAtNanos(int64_t nanos) {
  return (nanos * 7 + 99) / 100;
}

}  // namespace

HeadlessHost::HeadlessHost(platform::Machine& machine, std::vector<ScriptAction> script,
                           HeadlessSettings settings)
    : machine_(machine),
      script_(std::move(script)),
      settings_(settings),
      wallWatchdog_(settings.wallLimitSeconds) {
  machine_.keyboard().SetRepeatEnabled(settings.typematic);
}

HeadlessHost::~HeadlessHost() = default;

int64_t HeadlessHost::Frame() const {
  return machine_.vga().DisplayFrame();
}

int64_t HeadlessHost::NowMicros() {
  return now_ / kTicksPerMicro;
}

int64_t HeadlessHost::NowNanos() {
  return now_ * 100 / 7;
}

void HeadlessHost::WaitUntil(int64_t micros) {
  // A target beyond any script keeps the arithmetic in range.
  int64_t target = std::min<int64_t>(micros, kNever / (2 * kTicksPerMicro)) * kTicksPerMicro;
  bool delivered = false;
  quietEndMicros_ = 0;  // waits nested in what runs now take the whole path too
  for (;;) {
    CheckWallClock();
    RunDue(false, delivered);
    if (now_ >= target) {
      FindQuietStretch();
      return;
    }
    AdvanceTo(std::min(target, NextEventTicks()));
  }
}

// The reads of a poll: inside the quiet stretch a wait would find nothing
// due before or at its target, and only move the clock. The stretch's own
// count of whole microseconds spares the division a read would cost.
int64_t HeadlessHost::PassMicros(int64_t micros) {
  const int64_t micro = quietNowMicros_ + micros;
  if (micros > 0 && micro < quietEndMicros_) {
    quietNowMicros_ = micro;
    now_ = micro * kTicksPerMicro;
    return micro * 1000;
  }
  WaitUntil(NowMicros() + micros);
  return NowNanos();
}

// As many of those reads as end inside the quiet stretch and before
// endNanos, at once.
int64_t HeadlessHost::PassQuietAccesses(int64_t micros, int64_t endNanos) {
  if (micros <= 0 || endNanos <= 0 || quietEndMicros_ == 0) return 0;
  const int64_t last = std::min(quietEndMicros_ - 1, (endNanos - 1) / 1000);
  const int64_t count = (last - quietNowMicros_) / micros;
  if (count <= 0) return 0;
  quietNowMicros_ += count * micros;
  now_ = quietNowMicros_ * kTicksPerMicro;
  return count;
}

// Everything due at now_ has run. A wait to a time before the next event
// would run nothing and, once the stall watch has taken the present state
// (AdvanceTo's first step), change nothing but the clock while it stays
// within the stall limit. The stretch ends after a frame at most, so the
// wall-clock watchdog is still asked that often.
void HeadlessHost::FindQuietStretch() {
  quietEndMicros_ = 0;
  const bool stalled = Stalled();
  if (stalled != (stallSince_ >= 0)) return;
  int64_t until = std::min(NextEventTicks(), now_ + kTicksPerFrame);
  if (stalled)
    until = std::min(until, stallSince_ + settings_.stallLimitSeconds * kTicksPerSecond + 1);
  // A wait to microsecond m is quiet when m * kTicksPerMicro < until.
  quietEndMicros_ = (until + kTicksPerMicro - 1) / kTicksPerMicro;
  quietNowMicros_ = now_ / kTicksPerMicro;
}

void HeadlessHost::WaitForInput() {
  // Every caller is a key read on an empty buffer: the program is blocked on
  // the keyboard whether or not it announced it with SetWaitingForKey.
  bool delivered = false;
  quietEndMicros_ = 0;
  for (;;) {
    CheckWallClock();
    RunDue(true, delivered);
    if (delivered) {
      FindQuietStretch();
      return;
    }
    int64_t next = NextEventTicks();
    if (ScriptUsedUp() || next == kNever)
      Stop(kExitScriptUsedUp, "key script used up; the program waits for a key");
    AdvanceTo(next);
  }
}

// Used up: every action has run, every release is out, and the time of the
// last action (a trailing wait or hold) has passed.
bool HeadlessHost::ScriptUsedUp() const {
  return cursor_ >= script_.size() && pending_.empty() && scriptDue_ <= now_;
}

// Runs everything due now, in order: timed key changes, the machine's own
// device events (typematic repeats), then script actions. `idle` completes
// only when the program is blocked on the keyboard and nothing delivered in
// this wait is still on its way.
void HeadlessHost::RunDue(bool blockedOnKeyboard, bool& delivered) {
  for (;;) {
    if (!pending_.empty() && pending_.begin()->first <= now_) {
      KeyChange change = pending_.begin()->second;
      pending_.erase(pending_.begin());
      Deliver(change.key, change.down);
      delivered = true;
      continue;
    }
    if (int64_t device = machine_.NextDeviceEventNanos();
        device != platform::Machine::kNoDeviceEvent && TicksAtNanos(device) <= now_) {
      delivered |= machine_.RunDueDeviceEvents();
      continue;
    }
    if (cursor_ < script_.size() && scriptDue_ <= now_) {
      if (script_[cursor_].kind == ActionKind::Idle && (!blockedOnKeyboard || delivered)) return;
      // The cursor moves on before the action runs: a key can run program
      // code (its interrupt handler), which might wait and so come back here.
      ScriptAction action = script_[cursor_++];
      wallWatchdog_.Progress();
      if (action.kind == ActionKind::Idle) {
        // The script goes on at the next frame start, as after every other
        // token, so a one-frame key press after `idle` meets a whole frame.
        scriptDue_ = (now_ + kTicksPerFrame - 1) / kTicksPerFrame * kTicksPerFrame;
        continue;
      }
      Execute(action);
      // A button pressed or the wheel turned is input too: a program idling
      // until input comes (INT 2Fh 1680h) wakes for it.
      const bool mouseInput =
          action.kind == ActionKind::Mouse && (action.mouse.kind == MouseStep::Kind::Down ||
                                               action.mouse.kind == MouseStep::Kind::Wheel);
      if (action.kind == ActionKind::Press || action.kind == ActionKind::Down ||
          action.kind == ActionKind::Up || mouseInput)
        delivered = true;
      continue;
    }
    return;
  }
}

// The time the script goes on is set before any key reaches the machine.
void HeadlessHost::Execute(const ScriptAction& action) {
  const KeyChord& chord = action.chord;
  switch (action.kind) {
    case ActionKind::Press: {
      int64_t release = now_ + action.frames * kTicksPerFrame;
      scriptDue_ = release;
      pending_.emplace(release, KeyChange{chord.key, false});
      for (auto it = chord.modifiers.rbegin(); it != chord.modifiers.rend(); ++it)
        pending_.emplace(release, KeyChange{*it, false});
      for (HostKey modifier : chord.modifiers) Deliver(modifier, true);
      Deliver(chord.key, true);
      return;
    }
    case ActionKind::Down:
      scriptDue_ = now_;
      for (HostKey modifier : chord.modifiers) Deliver(modifier, true);
      Deliver(chord.key, true);
      return;
    case ActionKind::Up:
      scriptDue_ = now_;
      Deliver(chord.key, false);
      for (auto it = chord.modifiers.rbegin(); it != chord.modifiers.rend(); ++it)
        Deliver(*it, false);
      return;
    case ActionKind::Wait:
      scriptDue_ = now_ + action.frames * kTicksPerFrame;
      return;
    case ActionKind::Mouse:
      scriptDue_ = now_;
      MouseAction(action.mouse);
      return;
    case ActionKind::Shot:
    case ActionKind::Dump:
    case ActionKind::Attrs:
    case ActionKind::Title:
      scriptDue_ = now_;
      Capture(action);
      return;
    case ActionKind::Idle:
      return;
  }
}

void HeadlessHost::MouseAction(const MouseStep& step) {
  platform::MouseDriver& mouse = machine_.mouse();
  switch (step.kind) {
    case MouseStep::Kind::Move:
      mouse.MoveTo(step.x, step.y);
      return;
    case MouseStep::Kind::Down:
    case MouseStep::Kind::Up:
      mouse.Button(static_cast<platform::MouseButton>(step.button),
                   step.kind == MouseStep::Kind::Down);
      return;
    case MouseStep::Kind::Wheel:
      mouse.Wheel(step.notches);
      return;
  }
}

void HeadlessHost::Deliver(HostKey key, bool down) {
  const auto index = static_cast<std::size_t>(key);
  // The save keys are the front end's, as in the window: with Ctrl and Alt
  // held their make saves and neither it nor its break reach the machine.
  if (const std::optional<SaveKind> save = SaveKeyOf(key)) {
    if (down && HostCombinationHeld()) {
      hostKeysDown_[index] = true;
      std::fprintf(stderr, "zirconia: %s\n", SavePicture(machine_, Frame(), *save).c_str());
      return;
    }
    if (!down && hostKeysDown_[index]) {
      hostKeysDown_[index] = false;
      return;
    }
  }
  keysDown_[index] = down;
  machine_.KeyEvent(key, down);
}

bool HeadlessHost::HostCombinationHeld() const {
  auto held = [&](HostKey key) { return keysDown_[static_cast<std::size_t>(key)]; };
  return (held(HostKey::LeftCtrl) || held(HostKey::RightCtrl)) &&
         (held(HostKey::LeftAlt) || held(HostKey::RightAlt));
}

void HeadlessHost::Capture(const ScriptAction& action) {
  CaptureKind kind = action.kind == ActionKind::Shot    ? CaptureKind::Shot
                     : action.kind == ActionKind::Dump  ? CaptureKind::Dump
                     : action.kind == ActionKind::Title ? CaptureKind::Title
                                                        : CaptureKind::Attrs;
  std::string error;
  // A script that reads its captures afterwards must not find stale files:
  // the run ends here, with a code of its own.
  if (!WriteCapture(machine_, kind, action.path, Frame(), error))
    Stop(kExitCaptureFailed, "cannot write " + action.path + ": " + error);
}

int64_t HeadlessHost::NextEventTicks() const {
  int64_t next = kNever;
  if (!pending_.empty()) next = std::min(next, pending_.begin()->first);
  if (int64_t device = machine_.NextDeviceEventNanos(); device != platform::Machine::kNoDeviceEvent)
    next = std::min(next, TicksAtNanos(device));
  bool atIdle = cursor_ < script_.size() && script_[cursor_].kind == ActionKind::Idle;
  if (scriptDue_ > now_ || (cursor_ < script_.size() && !atIdle)) next = std::min(next, scriptDue_);
  return next;
}

bool HeadlessHost::Stalled() const {
  if (ScriptUsedUp()) return true;
  return cursor_ < script_.size() && script_[cursor_].kind == ActionKind::Idle &&
         scriptDue_ <= now_ && pending_.empty();
}

void HeadlessHost::AdvanceTo(int64_t ticks) {
  if (!Stalled()) {
    stallSince_ = -1;
  } else if (stallSince_ < 0) {
    stallSince_ = now_;
  }
  if (stallSince_ >= 0) {
    int64_t limit = stallSince_ + settings_.stallLimitSeconds * kTicksPerSecond;
    if (ticks > limit) {
      now_ = limit;
      Stop(kExitWatchdog,
           ScriptUsedUp() ? "watchdog: key script used up and the program has not waited for "
                            "a key for " +
                                std::to_string(settings_.stallLimitSeconds) + " virtual seconds"
                          : "watchdog: the program has not waited for a key at 'idle' for " +
                                std::to_string(settings_.stallLimitSeconds) + " virtual seconds");
    }
  }
  now_ = std::max(now_, ticks);
}

void HeadlessHost::CheckWallClock() {
  if (wallWatchdog_.Expired()) {
    Stop(kExitWatchdog, "watchdog: the key script has not advanced for " +
                            std::to_string(wallWatchdog_.limitSeconds()) + " real seconds");
  }
}

void HeadlessHost::Stop(int exitCode, const std::string& message) {
  std::fprintf(stderr, "zirconia: %s\n", message.c_str());
  std::fflush(stderr);
  throw platform::HostStop{exitCode, message};
}

}  // namespace frontend
