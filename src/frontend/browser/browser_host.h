// The browser front end's Host: real time from performance.now(), keys from
// the page, frames on a canvas.
//
// The program runs on the page's own thread. When it waits, the host
// delivers the input the page has queued, presents a frame at each 1/70 s
// boundary of the machine's clock, and hands the rest of the wait to the
// browser (zc_page_sleep, which unwinds the program's stack with Asyncify
// and resumes it when the time is up or input arrives). The last one or two
// milliseconds before a frame are spun rather than slept, since the
// browser's timers wake late. A break reaches the machine no sooner than two
// frame starts after its make, as in the window, so a quick tap is seen.
// A dropped directory ends the run (HostStop) so the next one starts there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/held_keys.h"
#include "platform/host.h"
#include "platform/host_key.h"
#include "platform/render/render.h"

namespace platform {
class Machine;
}

namespace frontend {

// Exit code of a run the page ended to start again in a new directory.
inline constexpr int kExitNewDirectory = 200;

class BrowserHost : public platform::Host {
 public:
  explicit BrowserHost(platform::Machine& machine);

  int64_t NowMicros() override;
  int64_t NowNanos() override;
  void WaitUntil(int64_t micros) override;
  void WaitForInput() override;

  // The directory the page dropped, once the run ended for it.
  const std::string& newDirectory() const { return newDirectory_; }

 private:
  bool TakeInput();  // true when key input reached the machine
  bool HandleKey(platform::HostKey key, bool down);
  int64_t NextDeviceEventMicros() const;
  int64_t Frame();
  void PresentIfDue();
  void Present();
  // Lets up to `micros` pass, giving the browser all but the last stretch
  // of it; returns early when input arrives (queued for TakeInput).
  void Sleep(int64_t micros);

  platform::Machine& machine_;
  double start_;  // performance.now() when the machine started, in ms
  int64_t presentedFrame_ = -1;
  // Presenting time (a frame to the canvas, a turn of the browser's event
  // loop) the machine's clock has not seen yet: a program polling 3DAh must
  // not find the retrace gone while the page drew. Given back where no state
  // a poll waits for is skipped, as the window does.
  int64_t lagMicros_ = 0;
  int64_t RealMicros() const;
  HeldKeys keys_;
  int areaWidth_ = 0;  // the page area the canvas was last placed in
  int areaHeight_ = 0;
  platform::RgbImage picture_;
  platform::RgbImage shown_;
  std::vector<uint8_t> rgba_;
  std::string title_;
  std::string newDirectory_;
};

}  // namespace frontend
