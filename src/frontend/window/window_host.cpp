// Real-time waits with SDL's event wait, key translation and presentation.
#include "frontend/window/window_host.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <thread>

#include "frontend/captures.h"
#include "frontend/clock_lag.h"
#include "frontend/display_state.h"
#include "frontend/picture_saves.h"
#include "frontend/window/frame_log.h"
#include "frontend/window/sdl_display.h"
#include "frontend/window/sdl_keys.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/vga/input_status.h"
#include "platform/vga/vga.h"

namespace frontend {
namespace {

std::optional<platform::MouseButton> MouseButtonOf(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return platform::MouseButton::Left;
    case SDL_BUTTON_RIGHT:
      return platform::MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
      return platform::MouseButton::Middle;
    default:
      return std::nullopt;
  }
}

}  // namespace
namespace {

using platform::HostKey;

// Key releases and the prompt's cursor go by the hosts' 1/70 s frames
// (platform::FrameAt, FrameStart). Presenting follows the display's own
// frames (Vga::DisplayFrame), at the mode's rate, so it never drifts
// against the retrace the program sees.
using platform::FrameAt;
using platform::FrameStart;

constexpr int64_t kCursorBlinkFrames = 8;

// While the machine's clock lags the wall clock, a poll's quiet stretch ends
// this soon, past the retrace, so that the lag goes back during the display.
constexpr int64_t kLagReturnMicros = 2000;

bool HostCombinationHeld() {
  SDL_Keymod mods = SDL_GetModState();
  return (mods & KMOD_CTRL) != 0 && (mods & KMOD_ALT) != 0;
}

}  // namespace

WindowHost::WindowHost(platform::Machine& machine, SdlDisplay& display, FrameLog* frameLog)
    : machine_(machine),
      display_(display),
      frameLog_(frameLog),
      start_(std::chrono::steady_clock::now()) {
  if (frameLog_ != nullptr) frameLog_->Start(start_);
}

int64_t WindowHost::RealMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

int64_t WindowHost::WallMicros() const {
  return RealMicros() - lagMicros_;
}

int64_t WindowHost::WallNanos() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                              start_)
             .count() -
         lagMicros_ * 1000;
}

int64_t WindowHost::NowMicros() {
  return quiet_ ? quietNowNanos_ / 1000 : WallMicros();
}

int64_t WindowHost::NowNanos() {
  return quiet_ ? quietNowNanos_ : WallNanos();
}

int64_t WindowHost::Frame() {
  return FrameAt(NowMicros());
}

void WindowHost::WaitUntil(int64_t micros) {
  LeaveQuietStretch();
  for (;;) {
    PumpEvents();
    PresentIfDue();
    int64_t now = NowMicros();
    if (now >= micros) return;
    const platform::Vga& vga = machine_.vga();
    if (const int64_t give = LagToGiveBack(vga, lagMicros_, now, micros); give > 0) {
      lagMicros_ -= give;
      continue;
    }
    int64_t nextFrame = vga.DisplayFrameStartMicros(vga.DisplayFrame() + 1);
    Sleep(std::min({micros, nextFrame, NextDeviceEventMicros()}) - now);
  }
}

// A poll's reads: inside a quiet stretch (up to the next frame start, held-back
// break or repeat) nothing is to be presented, delivered or pumped, so a read
// only moves the machine's clock, which runs ahead of the wall clock by at
// most that stretch. At its end the host sleeps until the wall clock has
// caught up, then pumps the events and presents the frame as any wait does.
int64_t WindowHost::PassMicros(int64_t micros) {
  const int64_t target = NowMicros() + micros;
  if (quiet_ && target < quietUntilMicros_) {
    quietNowNanos_ += micros * 1000;
    return quietNowNanos_;
  }
  WaitUntil(target);
  const platform::Vga& vga = machine_.vga();
  quietNowNanos_ = WallNanos();
  quietUntilMicros_ =
      std::min({vga.DisplayFrameStartMicros(vga.DisplayFrame() + 1), keys_.NextReleaseMicros(),
                NextDeviceEventMicros(),
                lagMicros_ > 0 ? quietNowNanos_ / 1000 + kLagReturnMicros : INT64_MAX});
  quiet_ = true;
  return quietNowNanos_;
}

// The reads of a poll that end before `endNanos` and inside the quiet
// stretch, all at once: each would only have moved the machine's clock by
// its time in PassMicros.
int64_t WindowHost::PassQuietAccesses(int64_t micros, int64_t endNanos) {
  if (!quiet_ || micros <= 0 || endNanos <= 0) return 0;
  const int64_t step = micros * 1000;
  const int64_t inStretch = (quietUntilMicros_ - 1 - quietNowNanos_ / 1000) / micros;
  const int64_t beforeEnd = (endNanos - 1 - quietNowNanos_) / step;
  const int64_t count = std::min(inStretch, beforeEnd);
  if (count <= 0) return 0;
  quietNowNanos_ += count * step;
  return count;
}

// The machine's clock stands at the stretch's end while the wall clock
// catches up; events that arrive meanwhile are handled at that machine time.
// Wall time the machine has not seen (the program's own work between reads)
// joins the presenting lag, given back where no state a poll waits for is
// skipped.
void WindowHost::LeaveQuietStretch() {
  if (!quiet_) return;
  for (;;) {
    const int64_t aheadNanos = quietNowNanos_ - WallNanos();
    if (aheadNanos <= 0) {
      lagMicros_ += -aheadNanos / 1000;
      break;
    }
    Sleep((aheadNanos + 999) / 1000);
  }
  quiet_ = false;
  quietUntilMicros_ = 0;
}

void WindowHost::WaitForInput() {
  // The program has just drawn what it waits over: show it at once.
  LeaveQuietStretch();
  Present();
  lagMicros_ = 0;  // blocked on the keyboard: the clock catches up
  if (frameLog_ != nullptr) frameLog_->WaitingForKey(RealMicros());
  for (;;) {
    if (PumpEvents()) return;
    PresentIfDue();
    int64_t now = NowMicros();
    int64_t nextBlink = FrameStart((FrameAt(now) / kCursorBlinkFrames + 1) * kCursorBlinkFrames);
    if (Sleep(std::min({nextBlink, keys_.NextReleaseMicros(), NextDeviceEventMicros()}) - now))
      return;
  }
}

// SDL's event wait counts whole milliseconds and may wake a little late:
// it waits until one to two milliseconds before the deadline, and a fine
// sleep covers the rest. Waking early would present a frame before its time
// (and once more at it); waking late would show frames late.
bool WindowHost::Sleep(int64_t micros) {
  int64_t deadline = WallMicros() + micros;
  for (;;) {
    int64_t left = deadline - WallMicros();
    if (left <= 0) return false;
    if (left < 2000) {
      // The last stretch, and the short waits of a program polling 3DAh (a
      // read costs a microsecond), are spun: a sleep this short wakes tens of
      // microseconds late, longer than the two-line retrace of 80x25.
      if (left > 200) {
        std::this_thread::sleep_for(std::chrono::microseconds(left - 150));
      } else {
        std::this_thread::yield();
      }
      continue;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(left / 1000 - 1)) != 0)
      return HandleEvent(event);
  }
}

bool WindowHost::PumpEvents() {
  if (display_.DisplayGone()) throw platform::HostStop{kExitNoDisplay, "the display went away"};
  if (display_.WindowDestroyed()) throw platform::HostStop{kExitWindowClosed, "window destroyed"};
  bool delivered = keys_.DeliverDue(machine_, Frame());
  delivered |= machine_.RunDueDeviceEvents();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) delivered |= HandleEvent(event);
  return delivered;
}

bool WindowHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw platform::HostStop{kExitWindowClosed, "window closed"};
    case SDL_SYSWMEVENT:
      if (display_.WindowDestroyed(event))
        throw platform::HostStop{kExitWindowClosed, "window destroyed"};
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return HandleKey(event.key);
    case SDL_MOUSEMOTION:
      MovePointer(event.motion.x, event.motion.y);
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      MovePointer(event.button.x, event.button.y);
      if (const std::optional<platform::MouseButton> button = MouseButtonOf(event.button.button))
        machine_.mouse().Button(*button, event.type == SDL_MOUSEBUTTONDOWN);
      // A press is input a program idling for it waits for (INT 2Fh 1680h).
      return event.type == SDL_MOUSEBUTTONDOWN;
    case SDL_MOUSEWHEEL: {
      // SDL counts away from the user as positive, the driver toward.
      const int notches =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? event.wheel.y : -event.wheel.y;
      if (notches != 0) machine_.mouse().Wheel(notches);
      return notches != 0;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw platform::HostStop{kExitWindowClosed, "window closed"};
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys held when the focus goes would otherwise stay down forever.
          return keys_.ReleaseAll(machine_);
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          display_.SetKeyboardGrab(display_.keyboardGrab());
          return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          display_.Redraw();
          return false;
        default:
          return false;
      }
    default:
      return false;
  }
}

// The pointer where the window's point falls on the picture, in the mouse
// driver's virtual screen; nothing outside the picture.
void WindowHost::MovePointer(int x, int y) {
  double across = 0, down = 0;
  if (!display_.PointOnPicture(x, y, across, down)) return;
  platform::MouseDriver& mouse = machine_.mouse();
  mouse.MoveTo(static_cast<int>(across * mouse.Width()), static_cast<int>(down * mouse.Height()));
}

bool WindowHost::HandleKey(const SDL_KeyboardEvent& key) {
  if (key.type == SDL_KEYDOWN && HostCombinationHeld()) {
    if (key.keysym.scancode == SDL_SCANCODE_G) {
      if (key.repeat == 0) display_.SetKeyboardGrab(!display_.keyboardGrab());
      return false;
    }
    if (key.keysym.scancode == SDL_SCANCODE_F) {
      if (key.repeat == 0) display_.ToggleFullscreen();
      return false;
    }
    if (const std::optional<SaveKind> save = SaveKeyOf(HostKeyFromScancode(key.keysym.scancode))) {
      if (key.repeat == 0) Save(*save);
      return false;
    }
  }
  if (key.repeat != 0) return false;  // the machine's keyboard repeats by itself
  HostKey hostKey = HostKeyFromScancode(key.keysym.scancode);
  if (hostKey == HostKey::None) return false;
  // A break whose make went to the host, not the program, is dropped.
  return keys_.Handle(machine_, hostKey, key.type == SDL_KEYDOWN, Frame());
}

int64_t WindowHost::NextDeviceEventMicros() const {
  int64_t nanos = machine_.NextDeviceEventNanos();
  return nanos == platform::Machine::kNoDeviceEvent ? INT64_MAX : (nanos + 999) / 1000;
}

// The save's time is kept off the machine's clock, as presenting is; the
// title bar says what became of it for a few seconds.
void WindowHost::Save(SaveKind kind) {
  constexpr int64_t kNoticeMicros = 3'000'000;
  const int64_t begin = WallMicros();
  notice_ = SavePicture(machine_, presentedFrame_, kind);
  noticeUntil_ = RealMicros() + kNoticeMicros;
  lagMicros_ += WallMicros() - begin;
  Present();
}

void WindowHost::PresentIfDue() {
  if (machine_.vga().DisplayFrame() != presentedFrame_) Present();
}

// Renders the frame and shows it when it differs from the one on screen, so
// a still screen costs one render per wake and no drawing.
void WindowHost::Present() {
  const int64_t realBegin = RealMicros();
  presentedFrame_ = machine_.vga().DisplayFrame();
  platform::RenderScreen(machine_.vga(), presentedFrame_, picture_);
  // The piece the program shows, when it names one (host services).
  const std::string program = ProgramTitle(machine_);
  if (!notice_.empty() && RealMicros() >= noticeUntil_) notice_.clear();
  const std::string title = (notice_.empty() ? "" : notice_ + " - ") +
                            (program.empty() ? "" : program + " - ") + "ZiRCoNiA - " +
                            DisplayModeTitle(machine_);
  bool changed = picture_.width != shown_.width || picture_.height != shown_.height ||
                 picture_.pixels != shown_.pixels || title != shownTitle_;
  if (changed) {
    display_.Show(picture_, title);
    shownTitle_ = title;
    std::swap(picture_, shown_);
  }
  const int64_t realEnd = RealMicros();
  // The log is in real time: the machine's clock stands still while a frame
  // is presented, and pacing is what the user sees.
  if (frameLog_ != nullptr) {
    if (const double rate = machine_.vga().FrameRateHz(); rate != loggedRateHz_) {
      frameLog_->DisplayRate(presentedFrame_, rate);
      loggedRateHz_ = rate;
    }
    frameLog_->Record(presentedFrame_, realBegin, realEnd, changed);
  }
  lagMicros_ += realEnd - realBegin;
}

}  // namespace frontend
