// The display's timing, as the registers set it, and the clock of frames it
// runs on.
//
// A line lasts the CRTC's horizontal total (register 00h + 5 character
// clocks) of 8 or 9 dots (sequencer 01h bit 0; bit 3 halves the dot rate),
// at the dot clock the miscellaneous output register picks (3C2h bits 2-3:
// 25.175 or 28.322 MHz; the SuperVGA modes have clocks of their own). A
// frame lasts the vertical total (06h, with bits 8-9 in 07h) + 2 lines. So
// 80x25 text (9-dot, 449 lines) and 320x200 (8-dot, 449 lines) run at 70 Hz
// and the 480-line modes (525 lines) at 60 Hz.
//
// A frame begins with the vertical retrace: at the line of the vertical
// retrace start (10h) the retrace runs until the line whose low four bits
// are the retrace end (11h bits 0-3). The line counter wraps to 0 at the
// vertical total; the display shows lines 0 to the vertical display end
// (12h) and, on each of them, the first horizontal display end (01h) + 1
// characters. Input status 1 (3DAh) shows the
// vertical retrace in bit 3 and in bit 0 every moment the display is off:
// the end of every line and every line outside the display, retrace
// included.
#pragma once

#include <cstdint>

namespace platform {

class Crtc;
class Sequencer;

constexpr uint8_t kStatusRetrace = 0x08;
constexpr uint8_t kStatusDisplayDisabled = 0x01;

constexpr int64_t kDotClock25 = 25'175'000;
constexpr int64_t kDotClock28 = 28'322'000;

struct DisplayTiming {
  int64_t dotClockHz = kDotClock28;
  int lineDots = 900;     // dots a line, display and blanking
  int displayDots = 720;  // dots shown at the start of each line
  int totalLines = 449;
  int displayLines = 400;
  int retraceStart = 412;  // the line the frame (and its retrace) begins on
  int retraceLines = 2;

  int64_t FrameDots() const { return int64_t{lineDots} * totalLines; }
  // The status bits (3DAh bits 0 and 3) `dots` dot clocks into a frame, and
  // a dot after `dots` up to which they hold (at most the next line start
  // or the retrace end).
  uint8_t StatusAt(int64_t dots) const;
  int64_t StatusHoldsUntil(int64_t dots) const;
  friend bool operator==(const DisplayTiming&, const DisplayTiming&) = default;
};

// The timing the registers give. `extended` stands in for a SuperVGA's own
// clock and totals, used while 3C2h selects clock 2 or 3.
DisplayTiming TimingFromRegisters(const Crtc& crtc, const Sequencer& sequencer, uint8_t miscOutput,
                                  const DisplayTiming* extended);

// The timing of a SuperVGA mode of this resolution at 60 Hz (VESA's
// timings), or nullptr for the resolutions the VGA's own clocks show.
const DisplayTiming* ExtendedTiming(int width, int height);

// The register values a frame displays, each taken when the hardware
// takes it: the start address at the start of the vertical retrace, the
// preset row scan and the horizontal panning at its end, before the first
// line is shown, and the line compare when the line counter reaches it (a
// frame whose counter never met it has no split: 3FFh).
struct DisplayLatches {
  uint16_t startAddress = 0;
  uint8_t presetRowScan = 0;
  uint8_t panning = 0;
  int lineCompare = 0x3FF;
};

// The run of frames over machine time. Frame 0 starts at time 0; each
// frame lasts what the timing in force at its start says (a register
// change shows from the next frame on). Times are picoseconds inside, so a
// frame of a non-whole number of nanoseconds adds no drift.
class DisplayClock {
 public:
  DisplayClock() { StartFrame(DisplayTiming{}); }
  // Moves the clock on to `nanos` (never back). `live` is the timing and
  // `latches` the register values the registers hold now, unchanged since
  // the previous call.
  void Advance(int64_t nanos, const DisplayTiming& live, const DisplayLatches& latches);
  // Starts over with `latches` displayed at once (a mode set).
  void Reset(const DisplayLatches& latches);

  int64_t Frame() const { return frame_; }
  uint8_t Status() const;
  // The first nanosecond from which Status() may differ (the next dot after
  // the stretch it holds for, at most the frame end).
  int64_t StatusUntilNanos() const;
  // The same for the status bits in `mask` alone: without bit 0 the stretch
  // runs to the retrace's end or the frame's.
  int64_t StatusBitsUntilNanos(uint8_t mask) const;
  // When `frame` (at or after the current one) starts, in nanoseconds
  // rounded up, the frames after the current one taken at `live` timing.
  int64_t FrameStartNanos(int64_t frame, const DisplayTiming& live) const;
  // The frame a moment falls in (at or after the last Advance).
  int64_t FrameAtNanos(int64_t nanos, const DisplayTiming& live) const;
  // What the frame on show displays: the last frame whose retrace has
  // ended; the current frame's line compare, when its line is still to
  // come, as the register holds it now.
  DisplayLatches Displayed() const;
  const DisplayTiming& Timing() const { return timing_; }

 private:
  int64_t FramePicos(const DisplayTiming& timing) const;
  int64_t DotsInFrame() const;
  int64_t PicosAtDot(int64_t dots) const;  // the moment a dot of the current frame begins
  void StartFrame(const DisplayTiming& timing);
  // The line compare of the current frame, checked over the lines the
  // counter passed from `fromLine` (frame-relative) up to `toLine`.
  void CheckLineCompare(int64_t fromLine, int64_t toLine);
  // Lines since the current frame began, at `picos`.
  int64_t LineAt(int64_t picos) const;
  // The frame-relative line on which the counter meets `lineCompare`, or -1.
  int64_t CompareLine(int lineCompare) const;

  int64_t nowPicos_ = 0;
  int64_t frame_ = 0;
  int64_t frameStartPicos_ = 0;
  int64_t frameEndPicos_ = 0;
  int64_t retraceEndPicos_ = 0;
  DisplayTiming timing_;  // of the current frame
  // The last status worked out and until when it holds: polls read it many
  // times between changes.
  mutable uint8_t status_ = 0;
  mutable int64_t statusUntilPicos_ = -1;
  bool retraceOver_ = true;
  bool compareMet_ = false;      // the current frame's counter met the line compare
  int liveLineCompare_ = 0x3FF;  // the register, as of the last Advance
  DisplayLatches current_;       // latched for the current frame
  DisplayLatches previous_;      // of the frame before it
};

}  // namespace platform
