// ANSI playback at a baud rate; see playback.h.
#include "ansi/playback.h"

#include <algorithm>
#include <array>

#include "ansi/ansi_state_machine.h"
#include "ansi/interpret_ansi.h"
#include "ansi/terminal.h"
#include "graphics/retrace_wait.h"
#include "graphics/vga_ports.h"
#include "platform/pc.h"
#include "textscreen/text_output.h"
#include "view/view_contract.h"

namespace zirconia {
namespace {

constexpr uint64_t kBitsPerByte = 10;  // start bit, eight data bits, stop bit
constexpr uint64_t kNanosPerSecond = 1'000'000'000;
constexpr uint16_t kScreenColumns = 80;
constexpr uint32_t kReadBlockBytes = 4096;

constexpr uint16_t kMiscOutputReadPort = 0x3CC;
constexpr uint8_t kMiscClockSelect = 0x0C;  // bits 2-3: 25.175 or 28.322 MHz
constexpr uint8_t kCrtcHorizontalTotal = 0x00;
constexpr uint8_t kCrtcVerticalTotal = 0x06;
constexpr uint8_t kCrtcCursorStart = 0x0A;
constexpr uint8_t kCrtcCursorEnd = 0x0B;
constexpr uint8_t kCrtcCursorHigh = 0x0E;
constexpr uint8_t kCrtcCursorLow = 0x0F;
constexpr uint8_t kCursorOff = 0x20;    // cursor start: bit 5 hides it
constexpr uint8_t kHalfDotRate = 0x08;  // clocking mode: bit 3 halves the dot clock

uint8_t ReadCrtc(uint8_t index) {
  platform::PortOut(kCrtcIndexPort, index);
  return platform::PortIn(kCrtcDataPort);
}

void WriteCrtc(uint8_t index, uint8_t value) {
  platform::PortOut(kCrtcIndexPort, index);
  platform::PortOut(kCrtcDataPort, value);
}

// The file's text, read through DOS a block at a time as it is fed.
class TextFeed {
 public:
  TextFeed(uint16_t file, uint32_t textBytes) : file_(file), left_(textBytes) {}

  // Feeds the interpreter the next `count` bytes at most; false once the
  // text has ended (its last byte, a Ctrl-Z, or a read that failed).
  bool Feed(AnsiInterpreter& interpreter, uint64_t count) {
    while (count > 0 && !ended_) {
      if (at_ == have_ && !Refill()) break;
      const auto take = static_cast<uint32_t>(std::min<uint64_t>(count, have_ - at_));
      if (!interpreter.Feed(block_.data() + at_, take)) ended_ = true;
      at_ += take;
      count -= take;
    }
    return !ended_;
  }

 private:
  bool Refill() {
    uint32_t got = 0;
    const uint32_t wanted = std::min(kReadBlockBytes, left_);
    if (wanted == 0 ||
        platform::ReadFile(file_, block_.data(), wanted, got) != platform::DosError::None ||
        got == 0) {
      ended_ = true;
      return false;
    }
    got = std::min(got, wanted);
    left_ -= got;
    at_ = 0;
    have_ = got;
    return true;
  }

  uint16_t file_;
  uint32_t left_;
  std::array<uint8_t, kReadBlockBytes> block_{};
  uint32_t at_ = 0;
  uint32_t have_ = 0;
  bool ended_ = false;
};

// The terminal's cells into text memory (rows padded to 80 columns) and
// the hardware cursor where the next byte goes.
void DrawTerminal(const Terminal& terminal, const AnsiInterpreter& interpreter) {
  uint8_t* text = platform::TextMemory();
  for (int32_t r = 1; r <= terminal.rows(); ++r) {
    uint8_t* row = text + std::size_t(r - 1) * kScreenColumns * 2;
    std::copy_n(terminal.Row(r), std::size_t{terminal.width()} * 2, row);
    for (uint16_t c = terminal.width(); c < kScreenColumns; ++c) {
      row[c * 2] = ' ';
      row[c * 2 + 1] = kBlankAttribute;
    }
  }
  const auto place =
      static_cast<uint16_t>((interpreter.row - 1) * kScreenColumns + (interpreter.column - 1));
  WriteCrtc(kCrtcCursorHigh, static_cast<uint8_t>(place >> 8));
  WriteCrtc(kCrtcCursorLow, static_cast<uint8_t>(place));
  const uint8_t height = CharHeight();
  WriteCrtc(kCrtcCursorStart,
            terminal.cursorVisible ? static_cast<uint8_t>(height - 2) : kCursorOff);
  WriteCrtc(kCrtcCursorEnd, static_cast<uint8_t>(height - 1));
}

// Keys gone down since the frame before.
bool NewlyDown(const KeyStateTable& keys, const KeyStateTable& last, uint8_t scanCode) {
  return keys[scanCode] != 0 && last[scanCode] == 0;
}

bool AnyNewlyDown(const KeyStateTable& keys, const KeyStateTable& last) {
  for (std::size_t k = 1; k < keys.size(); ++k)
    if (keys[k] != 0 && last[k] == 0) return true;
  return false;
}

}  // namespace

uint32_t NextBaud(uint32_t baud, bool wrap) {
  const auto* at = std::find(kBaudRates.begin(), kBaudRates.end(), baud);
  if (at == kBaudRates.end()) return kBaudRates[0];
  if (at + 1 == kBaudRates.end()) return wrap ? kBaudRates[0] : baud;
  return *(at + 1);
}

uint32_t ArrivalClock::NextFrame() {
  carried_ += uint64_t{baud_} * static_cast<uint64_t>(frameNanos_);
  const uint64_t whole = kBitsPerByte * kNanosPerSecond;
  const uint64_t bytes = carried_ / whole;
  carried_ %= whole;
  return static_cast<uint32_t>(bytes);
}

int64_t FrameNanos() {
  const bool clock28 = (platform::PortIn(kMiscOutputReadPort) & kMiscClockSelect) != 0;
  platform::PortOut(kSequencerIndexPort, kClockingModeIndex);
  const uint8_t clocking = platform::PortIn(kSequencerDataPort);
  const int64_t dotsPerCharacter = (clocking & kEightDotCells) ? 8 : 9;
  const int64_t lineDots = (int64_t{ReadCrtc(kCrtcHorizontalTotal)} + 5) * dotsPerCharacter *
                           ((clocking & kHalfDotRate) ? 2 : 1);
  const uint8_t overflow = ReadCrtc(kCrtcOverflowIndex);
  const int64_t lines = int64_t{ReadCrtc(kCrtcVerticalTotal)} + ((overflow & 0x01) << 8) +
                        ((overflow & 0x20) << 4) + 2;
  const int64_t dotClockHz = clock28 ? 28'322'000 : 25'175'000;
  return lineDots * lines * static_cast<int64_t>(kNanosPerSecond) / dotClockHz;
}

void PlayAnsi(std::string_view fileName, uint32_t baud, const PlaybackScreen& screen, bool hold) {
  platform::DosFile opened(fileName);
  if (!opened.IsOpen()) return;
  Terminal terminal(std::min(screen.width, kScreenColumns), screen.rows);
  AnsiInterpreter interpreter(terminal);
  TextFeed feed(opened.handle(), AnsiTextBytes(fileName));
  ArrivalClock clock(baud, FrameNanos());

  KeyStateTable last = KeyState();
  bool arriving = true;
  DrawTerminal(terminal, interpreter);
  while (arriving) {
    WaitUntilInRetrace();
    const KeyStateTable keys = KeyState();
    if (HeldKeysEnd(keys)) {
      hold = false;  // the view ends: the rest goes in and the view goes on at once
      feed.Feed(interpreter, UINT64_MAX);
      arriving = false;
    } else if (NewlyDown(keys, last, kScanSkip)) {
      feed.Feed(interpreter, UINT64_MAX);
      arriving = false;
    } else {
      if (NewlyDown(keys, last, kScanFaster)) clock.SetBaud(NextBaud(clock.baud(), false));
      arriving = feed.Feed(interpreter, clock.NextFrame());
    }
    last = keys;
    DrawTerminal(terminal, interpreter);
    WaitForRetraceEnd();
  }
  while (hold) {
    WaitUntilInRetrace();
    const KeyStateTable keys = KeyState();
    if (AnyNewlyDown(keys, last) || HeldKeysEnd(keys)) hold = false;
    last = keys;
    WaitForRetraceEnd();
  }
  WriteCrtc(kCrtcCursorStart, kCursorOff);
}

}  // namespace zirconia
