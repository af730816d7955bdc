// The window front end's Host: real time, SDL events and the display's frames.
//
// While the program waits for a time, the host sleeps in SDL's event wait
// until that time or the next frame boundary of the display (at the mode's
// rate), delivering key events and presenting a frame at each boundary. While it waits for a key,
// the host wakes only for input, window events and the next cursor-blink toggle, so an idle viewer
// costs almost no CPU. Key-down and key-up events go to the machine as make and break codes; SDL's
// own key repeats are dropped, since the machine's keyboard repeats a held key itself (the host
// wakes for its device events as for frames). A break comes no sooner than two frame starts after
// its make, so even a very quick tap is seen by a program that samples the keys once a frame.
//
// A program polling 3DAh runs ahead of real time: its reads only move the
// machine's clock up to the next frame start (a held-back break, a repeat),
// where the host sleeps until real time has caught up, then pumps the events
// and presents. Keys reach the program at most a frame later than they came.
//
// The machine's clock is real time less the time the host spends
// presenting (and the program's own work between a poll's reads): a frame is shown at its retrace,
// and a program polling 3DAh there must not find the retrace gone while the picture went out. The
// lag is given back where no state a poll waits for is skipped: during the display short of the
// next retrace, in waits for a later time, and for a key. A poll's own waits have mostly passed
// by the time the host looks and give none back, so while a program polls the machine's clock
// falls behind real time by each frame's presenting (the frame log, in real time, shows it).
//
// Host keys: Ctrl+Alt+G releases or takes back the keyboard grab, Ctrl+Alt+F
// toggles full screen, Ctrl+Alt+S and Ctrl+Alt+P save the screen and the
// piece (picture_saves.h); none reaches the program. Closing the window, or
// its being destroyed from outside, ends the run with exit code 0; losing
// the display ends it with 1.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "frontend/exit_codes.h"
#include "frontend/held_keys.h"
#include "frontend/picture_saves.h"
#include "platform/host.h"
#include "platform/host_key.h"
#include "platform/render/render.h"

namespace platform {
class Machine;
}

namespace frontend {

class FrameLog;
class SdlDisplay;

class WindowHost : public platform::Host {
 public:
  // `frameLog`, when not null, gets a line for every frame presented.
  WindowHost(platform::Machine& machine, SdlDisplay& display, FrameLog* frameLog = nullptr);

  int64_t NowMicros() override;
  int64_t NowNanos() override;
  void WaitUntil(int64_t micros) override;
  void WaitForInput() override;
  int64_t PassMicros(int64_t micros) override;
  int64_t PassQuietAccesses(int64_t micros, int64_t endNanos) override;
  void DeviceEventsChanged() override { quietUntilMicros_ = 0; }

  int64_t Frame();

 private:
  // Handles every queued event; true when key input reached the machine.
  bool PumpEvents();
  bool HandleEvent(const SDL_Event& event);
  bool HandleKey(const SDL_KeyboardEvent& key);
  void MovePointer(int x, int y);
  int64_t NextDeviceEventMicros() const;  // when the machine's keyboard next repeats
  // Presents when a frame boundary has passed since the last frame shown.
  void Save(SaveKind kind);
  void PresentIfDue();
  void Present();
  // Sleeps `micros`, or until an event arrives (handled; true when it was
  // key input for the machine).
  bool Sleep(int64_t micros);
  int64_t RealMicros() const;  // since the start, with no lag taken off
  int64_t WallMicros() const;  // real time less the lag
  int64_t WallNanos() const;
  // Ends a poll's quiet stretch: waits until the wall clock reaches the
  // machine's, which then follows it again.
  void LeaveQuietStretch();

  platform::Machine& machine_;
  SdlDisplay& display_;
  FrameLog* frameLog_;
  std::chrono::steady_clock::time_point start_;
  int64_t presentedFrame_ = -1;
  int64_t lagMicros_ = 0;  // presenting time the machine's clock has not seen
  // Inside a quiet stretch the reads of a poll before quietUntilMicros_ only
  // move the machine's clock (quietNowNanos_), which may run ahead of the
  // wall clock until the stretch ends: nothing is to be presented, delivered
  // or pumped before.
  bool quiet_ = false;
  int64_t quietNowNanos_ = 0;
  int64_t quietUntilMicros_ = 0;
  HeldKeys keys_;
  platform::RgbImage picture_;  // rendered now
  platform::RgbImage shown_;    // on screen
  std::string shownTitle_;      // on the title bar
  std::string notice_;          // what the last save did, shown until noticeUntil_
  int64_t noticeUntil_ = 0;     // real microseconds
  double loggedRateHz_ = 0;     // the display rate the frame log last noted
};

}  // namespace frontend
