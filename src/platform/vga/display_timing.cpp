// Timing from the CRTC, sequencer and clock select; the frame clock and its
// register latches.
#include "platform/vga/display_timing.h"

#include <algorithm>
#include <array>

#include "platform/vga/crtc.h"
#include "platform/vga/sequencer.h"

namespace platform {
namespace {

constexpr int64_t kPicosPerSecond = 1'000'000'000'000;
constexpr int64_t kPicosPerNano = 1000;
constexpr int64_t kMaxFrameHz = 200;

// VESA's 60 Hz timings of the SuperVGA resolutions: clock, line and frame
// totals, what is shown, and where the vertical retrace starts and for how
// many lines.
struct ExtendedMode {
  int width;
  int height;
  DisplayTiming timing;
};
constexpr std::array<ExtendedMode, 3> kExtendedModes = {{
    {800, 600, {40'000'000, 1056, 800, 628, 600, 601, 4}},
    {1024, 768, {65'000'000, 1344, 1024, 806, 768, 771, 6}},
    {1280, 1024, {108'000'000, 1688, 1280, 1066, 1024, 1025, 3}},
}};

}  // namespace

uint8_t DisplayTiming::StatusAt(int64_t dots) const {
  const int64_t line = dots / lineDots;
  const int64_t dot = dots % lineDots;
  const bool retrace = line < retraceLines;
  const int64_t scan = (retraceStart + line) % totalLines;
  const bool shown = !retrace && scan < displayLines && dot < displayDots;
  return static_cast<uint8_t>((retrace ? kStatusRetrace : 0) |
                              (shown ? 0 : kStatusDisplayDisabled));
}

int64_t DisplayTiming::StatusHoldsUntil(int64_t dots) const {
  const int64_t line = dots / lineDots;
  const int64_t lineStart = line * lineDots;
  if (line < retraceLines) return int64_t{retraceLines} * lineDots;
  const int64_t scan = (retraceStart + line) % totalLines;
  if (scan < displayLines && dots - lineStart < displayDots) return lineStart + displayDots;
  return lineStart + lineDots;
}

DisplayTiming TimingFromRegisters(const Crtc& crtc, const Sequencer& sequencer, uint8_t miscOutput,
                                  const DisplayTiming* extended) {
  const int clockSelect = (miscOutput >> 2) & 3;
  if (clockSelect >= 2 && extended != nullptr) return *extended;
  DisplayTiming t;
  t.dotClockHz = clockSelect == 1 ? kDotClock28 : kDotClock25;
  int characterClocks = sequencer.CharacterDots();
  if (sequencer.Register(Sequencer::kClockingMode) & 0x08) characterClocks *= 2;  // dot clock / 2
  t.lineDots = (crtc.Register(0x00) + 5) * characterClocks;
  t.displayDots = std::min((crtc.Register(0x01) + 1) * characterClocks, t.lineDots);
  const int overflow = crtc.Register(Crtc::kOverflow);
  const int total = crtc.Register(0x06) | (overflow & 0x01) << 8 | (overflow & 0x20) << 4;
  const int displayEnd = crtc.Register(0x12) | (overflow & 0x02) << 7 | (overflow & 0x40) << 3;
  const int retraceStart = crtc.Register(0x10) | (overflow & 0x04) << 6 | (overflow & 0x80) << 2;
  t.totalLines = total + 2;
  t.displayLines = std::min(displayEnd + 1, t.totalLines);
  // A retrace placed past the total would never come; it is taken where the
  // counter would wrap to it.
  t.retraceStart = retraceStart % t.totalLines;
  int retraceLines = ((crtc.Register(0x11) & 0x0F) - retraceStart) & 0x0F;
  t.retraceLines = std::min(retraceLines == 0 ? 16 : retraceLines, t.totalLines);
  // Totals no monitor could follow (a frame faster than kMaxFrameHz) get
  // lines added at the bottom, so that a front end presenting each frame
  // keeps up.
  const int64_t minimumDots = t.dotClockHz / kMaxFrameHz;
  if (t.FrameDots() < minimumDots)
    t.totalLines = static_cast<int>((minimumDots + t.lineDots - 1) / t.lineDots);
  return t;
}

const DisplayTiming* ExtendedTiming(int width, int height) {
  for (const ExtendedMode& mode : kExtendedModes)
    if (mode.width == width && mode.height == height) return &mode.timing;
  return nullptr;
}

// --- The frame clock -----------------------------------------------------------

int64_t DisplayClock::FramePicos(const DisplayTiming& timing) const {
  return (timing.FrameDots() * kPicosPerSecond + timing.dotClockHz / 2) / timing.dotClockHz;
}

int64_t DisplayClock::DotsInFrame() const {
  return (nowPicos_ - frameStartPicos_) * timing_.dotClockHz / kPicosPerSecond;
}

int64_t DisplayClock::PicosAtDot(int64_t dots) const {
  return frameStartPicos_ + (dots * kPicosPerSecond + timing_.dotClockHz - 1) / timing_.dotClockHz;
}

void DisplayClock::StartFrame(const DisplayTiming& timing) {
  timing_ = timing;
  frameEndPicos_ = frameStartPicos_ + FramePicos(timing_);
  retraceEndPicos_ = PicosAtDot(int64_t{timing_.retraceLines} * timing_.lineDots);
  statusUntilPicos_ = -1;
}

void DisplayClock::Advance(int64_t nanos, const DisplayTiming& live,
                           const DisplayLatches& latches) {
  const int64_t now = std::max(nowPicos_, nanos * kPicosPerNano);
  auto takeRetraceEnd = [&] {
    current_.presetRowScan = latches.presetRowScan;
    current_.panning = latches.panning;
    retraceOver_ = true;
  };
  liveLineCompare_ = latches.lineCompare;
  if (now >= frameEndPicos_) {
    if (!retraceOver_) takeRetraceEnd();
    if (!compareMet_ && liveLineCompare_ < timing_.totalLines)
      CheckLineCompare(LineAt(nowPicos_) + 1, timing_.totalLines);
    previous_ = current_;
    ++frame_;
    frameStartPicos_ = frameEndPicos_;
    const int64_t period = FramePicos(live);
    if (now - frameStartPicos_ >= period) {
      // Whole frames passed with the registers as they are.
      const int64_t frames = (now - frameStartPicos_) / period;
      frame_ += frames;
      frameStartPicos_ += frames * period;
      previous_ = latches;
    }
    StartFrame(live);
    current_ = latches;  // the start address now; the rest is taken again at the retrace end
    current_.lineCompare = 0x3FF;
    compareMet_ = false;
    retraceOver_ = false;
    CheckLineCompare(0, LineAt(now) + 1);
  } else {
    // The line of the last call was checked then, with the value it had.
    if (!compareMet_ && liveLineCompare_ < timing_.totalLines)
      CheckLineCompare(LineAt(nowPicos_) + 1, LineAt(now) + 1);
  }
  nowPicos_ = now;
  if (!retraceOver_ && now >= retraceEndPicos_) takeRetraceEnd();
}

int64_t DisplayClock::LineAt(int64_t picos) const {
  return (picos - frameStartPicos_) * timing_.dotClockHz / kPicosPerSecond / timing_.lineDots;
}

int64_t DisplayClock::CompareLine(int lineCompare) const {
  if (lineCompare >= timing_.totalLines) return -1;
  return (lineCompare - timing_.retraceStart + timing_.totalLines) % timing_.totalLines;
}

void DisplayClock::CheckLineCompare(int64_t fromLine, int64_t toLine) {
  if (compareMet_) return;
  const int64_t line = CompareLine(liveLineCompare_);
  if (line >= fromLine && line < toLine) {
    compareMet_ = true;
    current_.lineCompare = liveLineCompare_;
  }
}

DisplayLatches DisplayClock::Displayed() const {
  if (!retraceOver_) return previous_;
  DisplayLatches shown = current_;
  if (!compareMet_ && CompareLine(liveLineCompare_) > LineAt(nowPicos_))
    shown.lineCompare = liveLineCompare_;
  return shown;
}

void DisplayClock::Reset(const DisplayLatches& latches) {
  current_ = latches;
  previous_ = latches;
  retraceOver_ = true;
  compareMet_ = true;
  liveLineCompare_ = latches.lineCompare;
}

uint8_t DisplayClock::Status() const {
  if (nowPicos_ < statusUntilPicos_) return status_;
  const int64_t dots = DotsInFrame();
  status_ = timing_.StatusAt(dots);
  // The moment the next dot after the stretch begins, cut at the frame end.
  statusUntilPicos_ = std::min(PicosAtDot(timing_.StatusHoldsUntil(dots)), frameEndPicos_);
  return status_;
}

int64_t DisplayClock::StatusUntilNanos() const {
  Status();
  return (statusUntilPicos_ + kPicosPerNano - 1) / kPicosPerNano;
}

int64_t DisplayClock::StatusBitsUntilNanos(uint8_t mask) const {
  if (mask & kStatusDisplayDisabled) return StatusUntilNanos();
  // The retrace bit is set from the frame start up to the retrace end.
  const int64_t until =
      Status() & kStatusRetrace ? std::min(retraceEndPicos_, frameEndPicos_) : frameEndPicos_;
  return (until + kPicosPerNano - 1) / kPicosPerNano;
}

int64_t DisplayClock::FrameStartNanos(int64_t frame, const DisplayTiming& live) const {
  int64_t picos = frameStartPicos_;
  if (frame > frame_) {
    // Far futures are cut where the arithmetic would overflow.
    const int64_t later = std::min<int64_t>(frame - frame_ - 1, int64_t{1} << 24);
    picos = frameEndPicos_ + later * FramePicos(live);
  }
  return (picos + kPicosPerNano - 1) / kPicosPerNano;
}

int64_t DisplayClock::FrameAtNanos(int64_t nanos, const DisplayTiming& live) const {
  const int64_t picos = nanos * kPicosPerNano;
  if (picos < frameEndPicos_) return frame_;
  return frame_ + 1 + (picos - frameEndPicos_) / FramePicos(live);
}

}  // namespace platform
