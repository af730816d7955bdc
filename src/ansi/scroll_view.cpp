// The scroll viewer's frame loop, its physics and the frame copy.
#include "ansi/scroll_view.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "ansi/playback.h"
#include "ansi/view_pilot.h"
#include "graphics/retrace_wait.h"
#include "graphics/vga_ports.h"
#include "platform/pc.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

constexpr int32_t kTextColumns = 80;

constexpr uint16_t kNoSplit = 0x3FF;

constexpr uint32_t kTextMemoryBytes = 0x8000;
constexpr uint16_t kWindowCells = 82;  // 81 cells to show, rounded up to the pitch unit
constexpr uint8_t kBarAttribute = 0x1F;
constexpr uint8_t kTrackAttribute = 0x19;
constexpr uint8_t kThumbAttribute = 0x1E;

constexpr int32_t kKeySpeedStep = 6;   // Up and Down
constexpr int32_t kPageSpeedStep = 8;  // PgUp and PgDn, and the glide
constexpr int32_t kTopKeySpeed = 64;   // Up and Down accelerate only below this
constexpr int32_t kTextFramesPerSecond = 70;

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

// Sideways as Up and Down: speed up while held, glide when let go.
void SteerSideways(ScrollState& state, const KeyStateTable& keys) {
  const int32_t speed = state.speedX;
  if (Down(keys, kScanLeft)) {
    if (speed > -kTopKeySpeed) state.speedX = ToSpeed(speed - kKeySpeedStep);
  } else if (Down(keys, kScanRight)) {
    if (speed < kTopKeySpeed) state.speedX = ToSpeed(speed + kKeySpeedStep);
  } else if (speed > 0) {
    state.speedX = ToSpeed(speed - kPageSpeedStep);
  } else if (speed < 0) {
    state.speedX = ToSpeed(speed + kPageSpeedStep);
  }
}

void WriteCrtc(uint8_t index, uint8_t value) {
  platform::PortOut(kCrtcIndexPort, index);
  platform::PortOut(kCrtcDataPort, value);
}

uint8_t ReadCrtc(uint8_t index) {
  platform::PortOut(kCrtcIndexPort, index);
  return platform::PortIn(kCrtcDataPort);
}

// The attribute controller's flip-flop is at the index after every read of
// the input status register, so these run straight after a retrace wait
// and always leave it at the index again (no extra status reads, which
// would cost a frame of polling).
void WriteAttribute(uint8_t index, uint8_t value) {
  platform::PortOut(kAttributePort, index | kAttributeVideoOn);
  platform::PortOut(kAttributePort, value);
}

void SetPanTopOnly(bool on) {
  platform::PortOut(kAttributePort, kAttributeModeControl | kAttributeVideoOn);
  const uint8_t control = platform::PortIn(kAttributeReadPort);
  platform::PortOut(kAttributePort,
                    static_cast<uint8_t>(on ? control | kPanTopOnly : control & ~kPanTopOnly));
}

// The line after which the display starts again at address 0: bits 0-7 in
// 18h, bit 8 in the overflow register's bit 4, bit 9 in 09h bit 6.
void SetLineCompare(uint16_t line) {
  WriteCrtc(kCrtcLineCompareIndex, static_cast<uint8_t>(line));
  WriteCrtc(kCrtcOverflowIndex,
            static_cast<uint8_t>((ReadCrtc(kCrtcOverflowIndex) & ~kOverflowLineCompare8) |
                                 ((line >> 4) & kOverflowLineCompare8)));
  WriteCrtc(kCrtcMaxScanLineIndex,
            static_cast<uint8_t>((ReadCrtc(kCrtcMaxScanLineIndex) & ~kMaxScanLineCompare9) |
                                 ((line >> 3) & kMaxScanLineCompare9)));
}

void SetStartAddress(uint16_t cells) {
  WriteCrtc(kCrtcStartHighIndex, static_cast<uint8_t>(cells >> 8));
  WriteCrtc(kCrtcStartLowIndex, static_cast<uint8_t>(cells));
}

// Panning register value for a shift of `dots` within a cell.
uint8_t PanningFor(int32_t dots, int32_t cellDots) {
  if (cellDots == 9) return static_cast<uint8_t>(dots == 0 ? 8 : dots - 1);
  return static_cast<uint8_t>(dots);
}

// The row pitch of a wide page in text memory: the page's own width when
// the screen's rows of it fit, else a window.
uint16_t WidePitch(uint16_t pageWidth) {
  const uint32_t rowsHeld = uint32_t{TextRows()} + 1;  // the bar row, the shown rows and one more
  if (pageWidth % 2 == 0 && pageWidth / 2 <= 0xFF && rowsHeld * pageWidth * 2 <= kTextMemoryBytes)
    return pageWidth;
  return kWindowCells;
}

// A bar at address 0, shown below the split.
void DrawBar(const ViewBar& bar) {
  BarCells(bar, kTextColumns, platform::TextMemory());
}

}  // namespace

void BarCells(const ViewBar& bar, int32_t columns, uint8_t* cells) {
  const int32_t length = std::min<int32_t>(columns, static_cast<int32_t>(bar.text.size()));
  const int32_t trackStart = length + 1;
  const int32_t trackCells = bar.total > 0 ? std::max<int32_t>(0, columns - trackStart - 1) : 0;
  const int64_t total = std::max<int32_t>(1, bar.total);
  const auto thumbStart = static_cast<int32_t>((bar.first - 1) * int64_t{trackCells} / total);
  const int32_t thumbEnd =
      std::max(thumbStart + 1, static_cast<int32_t>(bar.last * int64_t{trackCells} / total));
  for (int32_t c = 0; c < columns; ++c) {
    uint8_t character = ' ';
    uint8_t attribute = kBarAttribute;
    if (c < length) {
      character = static_cast<uint8_t>(bar.text[static_cast<std::size_t>(c)]);
    } else if (c >= trackStart && c < trackStart + trackCells) {
      const int32_t t = c - trackStart;
      const bool thumb = t >= thumbStart && t < thumbEnd;
      character = thumb ? 0xDB : 0xB1;
      attribute = thumb ? kThumbAttribute : kTrackAttribute;
    }
    cells[c * 2] = character;
    cells[c * 2 + 1] = attribute;
  }
}

namespace {

void SetPresetRowScan(int32_t fine) {
  platform::PortOut(kCrtcIndexPort, kPresetRowScanIndex);
  const uint8_t presetRowScan = platform::PortIn(kCrtcDataPort);
  platform::PortOut(kCrtcDataPort, static_cast<uint8_t>((presetRowScan & ~kPresetRowScanMask) |
                                                        (fine & kPresetRowScanMask)));
}

void DrawWidePage(XmsHandle handle, uint16_t pageWidth, int32_t x, int32_t y, const ViewBar* bar) {
  const int32_t charHeight = CharHeight();
  const int32_t cellDots = CellDots();
  const int32_t startRow = y / charHeight;
  const int32_t fine = y % charHeight;
  const int32_t column = x / cellDots;  // 0-based first column shown
  const uint16_t pitch = WidePitch(pageWidth);
  const bool whole = pitch == pageWidth;
  const int32_t shownRows = TextRows() - 1;

  SetPresetRowScan(fine);
  WriteCrtc(kCrtcOffsetIndex, static_cast<uint8_t>(pitch / 2));
  SetStartAddress(static_cast<uint16_t>(pitch + (whole ? column : 0)));
  SetLineCompare(static_cast<uint16_t>(shownRows * charHeight - 1));

  // The display takes the start address at the next retrace start and the
  // panning at this retrace's end: a page at its own pitch moves by the
  // start address, so its panning follows the retrace; copied windows move
  // with the copy made after it, so theirs goes in now (a status read puts
  // the attribute flip-flop at the index first).
  const uint8_t panning = PanningFor(x % cellDots, cellDots);
  if (!whole) {
    platform::PortIn(kInputStatusPort);
    WriteAttribute(kAttributePanning, panning);
  }
  WaitForRetraceEnd();
  if (whole) WriteAttribute(kAttributePanning, panning);
  SetPanTopOnly(true);
  const platform::FarPtr below{static_cast<uint16_t>(pitch * 2), platform::kTextSegment};
  if (whole) {
    XmsRead(handle, static_cast<uint32_t>(startRow) * pageWidth * 2, below,
            uint32_t(shownRows + 1) * pageWidth * 2);
  } else {
    const uint32_t cells = static_cast<uint32_t>(std::min<int32_t>(81, pageWidth - column));
    for (int32_t r = 0; r <= shownRows; ++r)
      XmsRead(handle, (uint32_t(startRow + r) * pageWidth + uint32_t(column)) * 2,
              platform::FarPtr{static_cast<uint16_t>((r + 1) * pitch * 2), platform::kTextSegment},
              cells * 2);
  }
  DrawBar(bar != nullptr ? *bar : ColumnBar(pageWidth, x, cellDots));
  WaitUntilInRetrace();
}

// The start address the last narrow page was drawn with. The display takes
// a start address at a retrace start, and DrawPage writes it just after one,
// so each frame shows the start address of the call before: a frame that
// changes it keeps the memory layout the display still uses.
uint16_t lastNarrowStart = 0;

// A narrow page in the layout of `start` (0: at address 0; the page width:
// one row in, under the bar's row), with no split.
void DrawNarrowPage(XmsHandle handle, uint16_t pageWidth, int32_t y, uint16_t start,
                    uint16_t layout) {
  const int32_t charHeight = CharHeight();
  SetPresetRowScan(y % charHeight);
  SetStartAddress(start);
  SetLineCompare(kNoSplit);
  WaitForRetraceEnd();
  XmsRead(handle, static_cast<uint32_t>(y / charHeight) * pageWidth * 2,
          platform::FarPtr{static_cast<uint16_t>(layout * 2), platform::kTextSegment},
          (uint32_t{TextRows()} + 1) * pageWidth * 2);
  WaitUntilInRetrace();
  lastNarrowStart = start;
}

// A page as wide as the screen under a bar: the page one row into text
// memory, the bar at address 0 below the split.
void DrawBarredPage(XmsHandle handle, uint16_t pageWidth, int32_t y, const ViewBar& bar) {
  // The frame the bar comes in still shows the page at address 0; the bar
  // follows a frame later.
  if (lastNarrowStart != pageWidth) return DrawNarrowPage(handle, pageWidth, y, pageWidth, 0);
  const int32_t charHeight = CharHeight();
  const int32_t startRow = y / charHeight;
  const int32_t shownRows = TextRows() - 1;
  lastNarrowStart = pageWidth;
  SetPresetRowScan(y % charHeight);
  SetStartAddress(pageWidth);
  SetLineCompare(static_cast<uint16_t>(shownRows * charHeight - 1));
  WaitForRetraceEnd();
  SetPanTopOnly(true);
  XmsRead(handle, static_cast<uint32_t>(startRow) * pageWidth * 2,
          platform::FarPtr{static_cast<uint16_t>(pageWidth * 2), platform::kTextSegment},
          (uint32_t(shownRows) + 1) * pageWidth * 2);
  DrawBar(bar);
  WaitUntilInRetrace();
}

// Back to the plain 80-column layout for whatever is drawn next; runs
// after a DrawPage, whose retrace wait left the flip-flop at the index.
void EndWideLayout() {
  SetLineCompare(kNoSplit);
  SetStartAddress(0);
  WriteCrtc(kCrtcOffsetIndex, kTextColumns / 2);
  WriteAttribute(kAttributePanning, PanningFor(0, CellDots()));
  SetPanTopOnly(false);
}

}  // namespace

ViewBar ColumnBar(uint16_t pageWidth, int32_t x, int32_t cellDots) {
  const int32_t first = x / cellDots + 1;
  const int32_t last =
      std::min<int32_t>(pageWidth, first - 1 + kTextColumns + (x % cellDots ? 1 : 0));
  char text[48];
  std::snprintf(text, sizeof text, " columns %d-%d of %u ", static_cast<int>(first),
                static_cast<int>(last), unsigned{pageWidth});
  return ViewBar{text, first, last, pageWidth};
}

int32_t MaxScrollY(const ScrollGeometry& geometry) {
  return std::max<int32_t>(0, (geometry.lines - geometry.textRows) * geometry.charHeight);
}

int32_t MaxScrollX(const ScrollGeometry& geometry) {
  // Never negative, so a page narrower than the screen cannot be shown
  // from before its first column.
  return std::max<int32_t>(0, geometry.charWidth * (int32_t{geometry.pageWidth} - kTextColumns));
}

uint8_t CellDots() {
  platform::PortOut(kSequencerIndexPort, kClockingModeIndex);
  return (platform::PortIn(kSequencerDataPort) & kEightDotCells) ? 8 : 9;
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

  // Both edges bounce as the top and bottom do.
  const int32_t maxX = MaxScrollX(geometry);
  if (scrollX < 0) {
    scrollX = 0;
    state.speedX = ToSpeed(-int32_t{state.speedX} / 2);
  } else if (scrollX > maxX) {
    scrollX = maxX;
    state.speedX = ToSpeed(-int32_t{state.speedX} / 2);
  }
  state.scrollX = static_cast<int16_t>(scrollX);
}

void DrawPage(XmsHandle handle, uint16_t pageWidth, int32_t x, int32_t y, const ViewBar* bar) {
  platform::DisableInterrupts();
  if (pageWidth > kTextColumns) {
    DrawWidePage(handle, pageWidth, x, y, bar);
    platform::EnableInterrupts();
    return;
  }
  if (bar != nullptr) {
    DrawBarredPage(handle, pageWidth, y, *bar);
    platform::EnableInterrupts();
    return;
  }
  const int32_t charHeight = CharHeight();
  const int32_t startRow = y / charHeight;
  const int32_t fine = y % charHeight;
  const uint32_t offset = static_cast<uint32_t>((startRow * pageWidth + x / 8) * 2);

  // The frame after the bar went away still shows the page one row in.
  if (lastNarrowStart != 0) {
    DrawNarrowPage(handle, pageWidth, y, 0, lastNarrowStart);
    platform::EnableInterrupts();
    return;
  }
  SetPresetRowScan(fine);
  SetStartAddress(0);
  SetLineCompare(kNoSplit);
  WaitForRetraceEnd();
  XmsRead(handle, offset, platform::FarPtr{0, platform::kTextSegment},
          (uint32_t{TextRows()} + 1) * pageWidth * 2);
  WaitUntilInRetrace();
  platform::EnableInterrupts();
}

ViewResult ScrollView(XmsHandle handle, int32_t lines, uint16_t pageWidth, ViewSession& session,
                      const PlayFunction& play) {
  lastNarrowStart = 0;  // a text mode set leaves the start address at 0
  KeyState().fill(0);
  InstallKeyboardHandler();

  // A wide page gives up the bottom row to the column bar.
  const bool wide = pageWidth > kTextColumns;
  const ScrollGeometry geometry{lines, pageWidth, static_cast<uint8_t>(TextRows() - (wide ? 1 : 0)),
                                CharHeight(), CellDots()};
  ScrollState state;
  ViewPilot pilot(session, geometry, kTextFramesPerSecond, TextRows() - 1);
  if (wide) pilot.TrackColumns();
  // With a baud rate set the piece plays first, in place of the page's
  // first frame.
  const uint32_t baud = session.settings.baud;
  bool playNow = play && baud != 0;
  if (!playNow) DrawPage(handle, pageWidth, 0, 0);
  std::optional<ViewResult> end;
  bool replayDown = false;
  while (!end) {
    // The replay key plays the piece again on the plain 80-column screen,
    // then the page comes back from its top. The key that ended the
    // playback reaches the pilot in the same frame.
    const bool replay = play && KeyState()[kScanReplay] != 0;
    if (playNow || (replay && !replayDown)) {
      if (!playNow) EndWideLayout();
      lastNarrowStart = 0;
      play(playNow ? baud : (baud != 0 ? baud : kReplayBaud));
      state = ScrollState{};
      playNow = false;
    }
    replayDown = replay;
    end = pilot.Frame(KeyState(), state);
    // A wide page always has a bar: the rows while they move, else the columns.
    const std::optional<ViewBar> bar = pilot.Bar(state);
    DrawPage(handle, pageWidth, state.scrollX, state.scrollY, bar ? &*bar : nullptr);
  }

  RemoveKeyboardHandler();
  RunFade(FadeDirection::Out, 25, false);
  // Faded out, nothing shows a frame's layout: the top goes to address 0.
  lastNarrowStart = 0;
  DrawPage(handle, pageWidth, 0, 0);
  if (wide) EndWideLayout();
  return *end;
}

}  // namespace zirconia
