// The text views' pilot; see view_pilot.h.
#include "ansi/view_pilot.h"

#include <algorithm>
#include <cstdio>

#include "mouse/mouse_driver_calls.h"
#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr uint8_t kScanCtrl = 0x1D;
constexpr uint8_t kScanF6 = 0x40;
constexpr int32_t kScreenColumns = 80;
constexpr int32_t kRestSeconds = 2;
constexpr int32_t kCueTenths = 8;         // the end-of-list cue, in tenths of a second
constexpr int32_t kIndicatorTenths = 10;  // the position bar after the page stops
constexpr int32_t kWheelRows = 3;         // text rows a notch of the wheel
constexpr int32_t kWheelShare = 4;        // the wheel runs off a quarter of its way a frame
constexpr int32_t kWheelLeast = 2;        // scan lines a frame at least
constexpr int32_t kMouseUnit = 8;         // the mouse driver's units a text cell
constexpr platform::FarPtr kBiosShiftFlags{0x17, 0x40};
constexpr uint8_t kCtrlShiftFlag = 0x04;

// The slideshow's speed keys 1, 2, 4 and 8 of the top row: scan code and
// scan lines a frame.
struct SpeedKey {
  uint8_t scanCode;
  uint8_t scanLines;
};
constexpr SpeedKey kSpeedKeys[] = {{0x02, 1}, {0x03, 2}, {0x05, 4}, {0x09, 8}};

// Toward `target` by at most `step`.
int32_t Toward(int32_t value, int32_t target, int32_t step) {
  if (value < target) return std::min(target, value + step);
  return std::max(target, value - step);
}

// A cell of a bar's track (as DrawBar lays it out after the bar's text),
// from 0 to `last`.
struct TrackPoint {
  int32_t cell;
  int32_t last;
};

std::optional<TrackPoint> PointOnTrack(const ViewBar& bar, int32_t column) {
  const auto trackStart = static_cast<int32_t>(bar.text.size() + 1);
  const int32_t trackCells = kScreenColumns - trackStart - 1;
  if (bar.total <= 0 || trackCells <= 1 || column < trackStart || column >= trackStart + trackCells)
    return std::nullopt;
  return TrackPoint{column - trackStart, trackCells - 1};
}

}  // namespace

bool SlideStep(ScrollState& state, int32_t& pass, const ScrollGeometry& geometry,
               int32_t scanLines) {
  state.speedX = 0;
  state.speedY = 0;
  const int32_t maxX = MaxScrollX(geometry);
  const int32_t maxY = MaxScrollY(geometry);
  const int32_t targetX = std::min(maxX, pass * kScreenColumns * geometry.charWidth);
  if (state.scrollX != targetX) {
    state.scrollX = static_cast<int16_t>(Toward(state.scrollX, targetX, scanLines * 2));
    return false;
  }
  const bool downward = pass % 2 == 0;
  state.scrollY = Toward(state.scrollY, downward ? maxY : 0, scanLines);
  if (state.scrollY != (downward ? maxY : 0)) return false;
  if (targetX >= maxX) return true;
  ++pass;
  return false;
}

ViewPilot::ViewPilot(ViewSession& session, const ScrollGeometry& geometry, int32_t framesPerSecond,
                     int32_t barRow)
    : session_(session), geometry_(geometry), framesPerSecond_(framesPerSecond), barRow_(barRow) {
  // Ctrl held from the view before (tapping PgDn with Ctrl down goes from
  // piece to piece): its make code came before this key table was cleared,
  // so the BIOS's shift flags tell.
  if (platform::MemRead(kBiosShiftFlags) & kCtrlShiftFlag) KeyState()[kScanCtrl] = 1;
  // A reset also drops the clicks and wheel notches made before the view.
  mouse_ = MouseDriverAnswers();
}

bool ViewPilot::Mouse(ScrollState& state) {
  if (!mouse_) return false;
  const platform::Registers position = CallMouse(0x0003);
  const auto notches = static_cast<int8_t>(position.bh());
  const platform::Registers press = CallMouse(0x0005, 0);
  bool acted = false;
  if (notches != 0) {
    wheelLines_ += notches * kWheelRows * geometry_.charHeight;
    state.speedY = 0;
    acted = true;
  }
  if (press.bx > 0 && barRow_ >= 0 && press.dx / kMouseUnit == barRow_) {
    acted = true;
    const auto column = static_cast<int32_t>(press.cx / kMouseUnit);
    // The columns' bar is up: a click on its track goes across.
    if (columnBar_ && !Bar(state)) {
      const ViewBar bar = ColumnBar(geometry_.pageWidth, state.scrollX, geometry_.charWidth);
      if (const std::optional<TrackPoint> point = PointOnTrack(bar, column)) {
        state.scrollX = static_cast<int16_t>(point->cell * MaxScrollX(geometry_) / point->last);
        state.speedX = 0;
      }
      return acted;
    }
    indicatorFrames_ = kIndicatorTenths * framesPerSecond_ / 10;
    // On the bar's track: the page goes to that share of its length.
    const std::optional<ViewBar> bar = Bar(state);
    if (const std::optional<TrackPoint> point = bar ? PointOnTrack(*bar, column) : std::nullopt) {
      state.scrollY = point->cell * MaxScrollY(geometry_) / point->last;
      state.speedY = 0;
      wheelLines_ = 0;
    }
  }
  return acted;
}

void ViewPilot::RunWheel(ScrollState& state) {
  if (wheelLines_ == 0) return;
  const int32_t size = std::abs(wheelLines_);
  const int32_t step = std::min(size, std::max(kWheelLeast, size / kWheelShare));
  const int32_t move = wheelLines_ > 0 ? step : -step;
  const int32_t target = std::clamp(state.scrollY + move, 0, MaxScrollY(geometry_));
  // At either end what is left of the turn is dropped.
  wheelLines_ = target == state.scrollY + move ? wheelLines_ - move : 0;
  state.scrollY = target;
}

void ViewPilot::SlideshowKeys(const KeyStateTable& keys) {
  Slideshow& show = session_.slideshow;
  for (std::size_t code = 1; code < keys.size(); ++code) {
    if (keys[code] == 0 || last_[code] != 0) continue;
    const auto scanCode = static_cast<uint8_t>(code);
    if (scanCode == kScanF6) {
      if (!show.running) {
        show.running = true;
        restFrames_ = -1;
        pass_ = 0;
      }
      swallowed_ = kScanF6;
      continue;
    }
    if (!show.running) continue;
    const SpeedKey* speed = std::find_if(std::begin(kSpeedKeys), std::end(kSpeedKeys),
                                         [&](const SpeedKey& k) { return k.scanCode == scanCode; });
    if (speed != std::end(kSpeedKeys)) {
      show.scanLines = speed->scanLines;
      swallowed_ = scanCode;
      continue;
    }
    // Any other key stops the slideshow and does nothing else.
    show.running = false;
    swallowed_ = scanCode;
  }
}

std::optional<ViewResult> ViewPilot::Frame(const KeyStateTable& keys, ScrollState& state) {
  SlideshowKeys(keys);
  const KeyStateTable before = last_;
  last_ = keys;
  KeyStateTable acting = keys;
  if (swallowed_ != 0) {
    if (keys[swallowed_] == 0) swallowed_ = 0;
    acting[swallowed_] = 0;
  }
  // The viewer's key to show the file another way ends the view for it.
  const uint8_t reshow = session_.reshowKey;
  if (reshow != 0 && reshow < keys.size() && acting[reshow] != 0 && before[reshow] == 0) {
    session_.reshowAsked = true;
    return ViewResult::BackToList;
  }
  // Ctrl-PgUp and Ctrl-PgDn move between pieces, not in the page.
  KeyStateTable steering = acting;
  if (steering[kScanCtrl] != 0) steering[kScanPgUp] = steering[kScanPgDn] = 0;

  std::optional<ViewResult> end;
  Slideshow& show = session_.slideshow;
  // The mouse, like a key, stops the slideshow.
  if (Mouse(state) && show.running) {
    show.running = false;
    wheelLines_ = 0;
  }
  if (show.running) {
    if (restFrames_ < 0 && SlideStep(state, pass_, geometry_, show.scanLines)) restFrames_ = 0;
    if (restFrames_ >= 0 && ++restFrames_ > kRestSeconds * framesPerSecond_) {
      if (session_.neighbours.next) {
        end = ViewResult::NextPiece;
      } else {
        show.running = false;  // the last piece: the slideshow is over, the view goes on
      }
    }
  } else {
    ScrollStep(state, steering, geometry_);
    RunWheel(state);
  }
  if (!end) end = HeldKeysEnd(acting);
  if (end && !MoveAllowed(*end, session_.neighbours)) {
    cueAtEnd_ = *end == ViewResult::NextPiece;
    cueFrames_ = kCueTenths * framesPerSecond_ / 10;
    end.reset();
  } else if (cueFrames_ > 0) {
    --cueFrames_;
  }
  if (state.scrollY != lastY_) {
    indicatorFrames_ = kIndicatorTenths * framesPerSecond_ / 10;
  } else if (indicatorFrames_ > 0) {
    --indicatorFrames_;
  }
  lastY_ = state.scrollY;
  return end;
}

std::optional<ViewBar> ViewPilot::Bar(const ScrollState& state) const {
  if (cueFrames_ > 0) {
    return ViewBar{cueAtEnd_ ? " the last piece of the list " : " the first piece of the list ", 1,
                   1, 0};
  }
  if (indicatorFrames_ == 0 && !session_.slideshow.running) return std::nullopt;
  const int32_t charHeight = std::max<int32_t>(1, geometry_.charHeight);
  const int32_t total = std::max<int32_t>(1, geometry_.lines);
  const int32_t first = std::min(total, state.scrollY / charHeight + 1);
  const int32_t last = std::min(
      total, (state.scrollY + int32_t{geometry_.textRows} * charHeight - 1) / charHeight + 1);
  char text[48];
  std::snprintf(text, sizeof text, " rows %d-%d of %d ", static_cast<int>(first),
                static_cast<int>(last), static_cast<int>(total));
  return ViewBar{text, first, last, total};
}

}  // namespace zirconia
