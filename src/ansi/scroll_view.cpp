// The scroll viewer's frame loop, its physics and the frame copy.
#include "ansi/scroll_view.h"

#include <algorithm>

#include "platform/pc.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

constexpr uint16_t kCrtcIndexPort = 0x3D4;
constexpr uint16_t kCrtcDataPort = 0x3D5;
constexpr uint8_t kPresetRowScanIndex = 0x08;
constexpr uint8_t kPresetRowScanMask = 0x1F;  // bits 5-7 are kept
constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint8_t kVerticalRetraceBit = 0x08;

constexpr int32_t kTextColumns = 80;
constexpr int32_t kCharWidth = 8;

constexpr int32_t kKeySpeedStep = 6;   // Up and Down
constexpr int32_t kPageSpeedStep = 8;  // PgUp and PgDn, and the glide
constexpr int32_t kTopKeySpeed = 64;   // Up and Down accelerate only below this
constexpr int32_t kSideSpeedStep = 8;
constexpr int32_t kTopSideSpeed = 64;

bool Down(const KeyStateTable& keys, uint8_t scanCode) {
  return keys[scanCode] != 0;
}

int16_t ToSpeed(int32_t value) {
  return static_cast<int16_t>(value);
}

void SteerVertically(ScrollState& state, const KeyStateTable& keys,
                     const ScrollGeometry& geometry) {
  const int32_t speed = state.speedY;
  if (Down(keys, kScanPgUp)) {
    state.speedY = ToSpeed(speed - kPageSpeedStep);
  } else if (Down(keys, kScanUp)) {
    if (speed > -kTopKeySpeed) state.speedY = ToSpeed(speed - kKeySpeedStep);
  } else if (Down(keys, kScanPgDn)) {
    state.speedY = ToSpeed(speed + kPageSpeedStep);
  } else if (Down(keys, kScanDown)) {
    if (speed < kTopKeySpeed) state.speedY = ToSpeed(speed + kKeySpeedStep);
  } else if (Down(keys, kScanHome)) {
    state.scrollY = 0;
  } else if (Down(keys, kScanEnd)) {
    state.scrollY = MaxScrollY(geometry);
  } else if (speed > 0) {
    // Glide; no clamp at zero, the truncating move below absorbs the rest.
    state.speedY = ToSpeed(speed - kPageSpeedStep);
  } else if (speed < 0) {
    state.speedY = ToSpeed(speed + kPageSpeedStep);
  }
}

void SteerSideways(ScrollState& state, const KeyStateTable& keys) {
  const int32_t speed = state.speedX;
  if (Down(keys, kScanLeft)) {
    if (speed > -kTopSideSpeed) state.speedX = ToSpeed(speed - kSideSpeedStep);
  } else if (Down(keys, kScanRight)) {
    if (speed < kTopSideSpeed) state.speedX = ToSpeed(speed + kSideSpeedStep);
  } else {
    state.speedX = 0;
  }
}

bool LeaveKeyDown(const KeyStateTable& keys) {
  return Down(keys, kScanEscape) || Down(keys, kScanEnter);
}

}  // namespace

int32_t MaxScrollY(const ScrollGeometry& geometry) {
  return std::max<int32_t>(0, (geometry.lines - geometry.textRows) * geometry.charHeight);
}

int32_t MaxScrollX(const ScrollGeometry& geometry) {
  // Never negative, so a page narrower than the screen cannot be shown
  // from before its first column.
  return std::max<int32_t>(0, kCharWidth * (int32_t{geometry.pageWidth} - kTextColumns));
}

void ScrollStep(ScrollState& state, const KeyStateTable& keys, const ScrollGeometry& geometry) {
  SteerSideways(state, keys);
  SteerVertically(state, keys, geometry);

  // Both divisions truncate toward zero.
  state.scrollY += state.speedY / 8;
  int32_t scrollX = state.scrollX + state.speedX / 8;

  const int32_t maxY = MaxScrollY(geometry);
  if (state.scrollY < 0) {
    state.scrollY = 0;
    state.speedY = ToSpeed(-int32_t{state.speedY} / 2);
  } else if (state.scrollY > maxY) {
    state.scrollY = maxY;
    state.speedY = ToSpeed(-int32_t{state.speedY} / 2);
  }

  const int32_t maxX = MaxScrollX(geometry);
  if (scrollX < 0) {
    scrollX = 0;
    state.speedX = 0;
  } else if (scrollX > maxX) {
    scrollX = maxX;
    state.speedX = 0;
  }
  state.scrollX = static_cast<int16_t>(scrollX);
}

void DrawPage(XmsHandle handle, uint16_t pageWidth, int32_t x, int32_t y) {
  platform::DisableInterrupts();
  const int32_t charHeight = CharHeight();
  const int32_t startRow = y / charHeight;
  const int32_t fine = y % charHeight;
  const uint32_t offset = static_cast<uint32_t>((startRow * pageWidth + x / kCharWidth) * 2);

  platform::PortOut(kCrtcIndexPort, kPresetRowScanIndex);
  const uint8_t presetRowScan = platform::PortIn(kCrtcDataPort);
  platform::PortOut(kCrtcDataPort, static_cast<uint8_t>((presetRowScan & ~kPresetRowScanMask) |
                                                        (fine & kPresetRowScanMask)));

  while (platform::PortIn(kInputStatusPort) & kVerticalRetraceBit) {
  }
  XmsRead(handle, offset, platform::FarPtr{0, platform::kTextSegment},
          (uint32_t{TextRows()} + 1) * pageWidth * 2);
  while (!(platform::PortIn(kInputStatusPort) & kVerticalRetraceBit)) {
  }
  platform::EnableInterrupts();
}

void ScrollView(XmsHandle handle, int32_t lines, uint16_t pageWidth) {
  KeyState().fill(0);
  InstallKeyboardHandler();

  const ScrollGeometry geometry{lines, pageWidth, TextRows(), CharHeight()};
  ScrollState state;
  DrawPage(handle, pageWidth, 0, 0);
  for (;;) {
    ScrollStep(state, KeyState(), geometry);
    DrawPage(handle, pageWidth, state.scrollX, state.scrollY);
    if (LeaveKeyDown(KeyState())) break;
  }

  RemoveKeyboardHandler();
  RunFade(0, 25, false);
  DrawPage(handle, pageWidth, 0, 0);
}

}  // namespace zirconia
