// Real-time waits that yield to the browser, key input and presentation.
#include "frontend/browser/browser_host.h"

#include <emscripten.h>

#include <algorithm>

#include "frontend/browser/page_bridge.h"
#include "frontend/clock_lag.h"
#include "frontend/display_geometry.h"
#include "frontend/display_state.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/vga/display_timing.h"
#include "platform/vga/input_status.h"
#include "platform/vga/vga.h"

namespace frontend {
namespace {

using platform::FrameAt;
using platform::FrameStart;
using platform::HostKey;

constexpr int64_t kCursorBlinkFrames = 8;
// The browser's timers may fire this late; the rest of a wait is spun.
constexpr int64_t kSpinMicros = 2000;

}  // namespace

BrowserHost::BrowserHost(platform::Machine& machine)
    : machine_(machine), start_(emscripten_get_now()) {}

int64_t BrowserHost::RealMicros() const {
  return static_cast<int64_t>((emscripten_get_now() - start_) * 1000.0);
}

int64_t BrowserHost::NowMicros() {
  return RealMicros() - lagMicros_;
}

int64_t BrowserHost::NowNanos() {
  return static_cast<int64_t>((emscripten_get_now() - start_) * 1'000'000.0) - lagMicros_ * 1000;
}

int64_t BrowserHost::Frame() {
  return FrameAt(NowMicros());
}

void BrowserHost::WaitUntil(int64_t micros) {
  for (;;) {
    TakeInput();
    PresentIfDue();
    int64_t now = NowMicros();
    if (now >= micros) return;
    const platform::Vga& vga = machine_.vga();
    if (const int64_t give = LagToGiveBack(vga, lagMicros_, now, micros); give > 0) {
      lagMicros_ -= give;
      continue;
    }
    int64_t nextFrame = FrameStart(FrameAt(now) + 1);
    Sleep(std::min({micros, nextFrame, keys_.NextReleaseMicros(), NextDeviceEventMicros()}) - now);
  }
}

void BrowserHost::WaitForInput() {
  Present();
  lagMicros_ = 0;  // blocked on the keyboard: the clock catches up
  zc_page_waiting_for_key(emscripten_get_now() - start_);
  for (;;) {
    if (TakeInput()) return;
    PresentIfDue();
    int64_t now = NowMicros();
    int64_t nextBlink = FrameStart((FrameAt(now) / kCursorBlinkFrames + 1) * kCursorBlinkFrames);
    Sleep(std::min({nextBlink, keys_.NextReleaseMicros(), NextDeviceEventMicros()}) - now);
  }
}

void BrowserHost::Sleep(int64_t micros) {
  if (micros <= 0) return;
  if (micros > kSpinMicros) {
    zc_page_sleep(static_cast<double>(micros - kSpinMicros) / 1000.0);
    return;  // early or not, the caller looks at the input and the time again
  }
  int64_t deadline = NowMicros() + micros;
  while (NowMicros() < deadline) {
  }
}

bool BrowserHost::TakeInput() {
  bool delivered = keys_.DeliverDue(machine_, Frame());
  delivered |= machine_.RunDueDeviceEvents();
  for (int input = zc_page_next_input(); input >= 0; input = zc_page_next_input()) {
    switch (static_cast<PageInput>(input >> 16)) {
      case PageInput::Key:
        delivered |= HandleKey(static_cast<HostKey>((input >> 1) & 0xFF), (input & 1) != 0);
        break;
      case PageInput::FocusLost:
        delivered |= keys_.ReleaseAll(machine_);
        break;
      case PageInput::NewDirectory: {
        char path[1024];
        int length = zc_page_take_directory(path, sizeof path);
        if (length > 0 && length < static_cast<int>(sizeof path)) {
          newDirectory_.assign(path, static_cast<std::size_t>(length));
          throw platform::HostStop{kExitNewDirectory, "a new directory was dropped"};
        }
        break;
      }
    }
  }
  return delivered;
}

bool BrowserHost::HandleKey(HostKey key, bool down) {
  return keys_.Handle(machine_, key, down, Frame());
}

int64_t BrowserHost::NextDeviceEventMicros() const {
  int64_t nanos = machine_.NextDeviceEventNanos();
  return nanos == platform::Machine::kNoDeviceEvent ? INT64_MAX : (nanos + 999) / 1000;
}

void BrowserHost::PresentIfDue() {
  if (Frame() != presentedFrame_) Present();
}

// Renders the frame; a changed picture, or a resized page, goes to the
// canvas.
void BrowserHost::Present() {
  int64_t begin = NowMicros();
  presentedFrame_ = FrameAt(begin);
  platform::RenderScreen(machine_.vga(), presentedFrame_, picture_);
  int areaWidth = 0;
  int areaHeight = 0;
  zc_page_area(&areaWidth, &areaHeight);
  bool changed = picture_.width != shown_.width || picture_.height != shown_.height ||
                 picture_.pixels != shown_.pixels;
  if (changed || areaWidth != areaWidth_ || areaHeight != areaHeight_) {
    areaWidth_ = areaWidth;
    areaHeight_ = areaHeight;
    Placement place = PlacePicture(picture_.width, picture_.height, areaWidth, areaHeight);
    rgba_.resize(picture_.pixels.size() * 4);
    uint8_t* out = rgba_.data();
    for (uint32_t pixel : picture_.pixels) {
      out[0] = static_cast<uint8_t>(pixel >> 16);
      out[1] = static_cast<uint8_t>(pixel >> 8);
      out[2] = static_cast<uint8_t>(pixel);
      out[3] = 0xFF;
      out += 4;
    }
    zc_page_show(rgba_.data(), picture_.width, picture_.height, place.box.x, place.box.y,
                 place.box.width, place.box.height, place.lineFactor,
                 WideningFactor(picture_.width, place.box.width));
    std::swap(picture_, shown_);
  }
  // The piece is the file the program last read from its start.
  const std::string& piece = machine_.dos().files().lastReadFromStart();
  std::string title =
      "ZiRCoNiA - " + (piece.empty() ? std::string() : piece + " - ") + DisplayModeTitle(machine_);
  if (title != title_) {
    title_ = title;
    zc_page_set_title(title_.c_str());
  }
  zc_page_log_frame(static_cast<double>(presentedFrame_), static_cast<double>(begin) / 1000.0,
                    static_cast<double>(NowMicros()) / 1000.0, changed ? 1 : 0);
  // A turn of the browser's event loop once a frame, so the canvas shows it
  // and keys come in while the program polls the adapter without waiting.
  zc_page_sleep(0);
  lagMicros_ += NowMicros() - begin;
}

}  // namespace frontend
