// ANSI playback: a piece shown as it arrived over a modem, a byte at a
// time at a chosen baud rate (8N1: ten bits a byte), on a terminal screen
// in text mode with the hardware cursor where the next byte goes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "ansi/keyboard_state.h"

namespace zirconia {

// The rates the setting steps through; 0 is off.
constexpr std::array<uint32_t, 11> kBaudRates = {0,     300,   1200,  2400,  9600,  14400,
                                                 19200, 28800, 38400, 57600, 115200};
// What the replay key plays at when the setting is off.
constexpr uint32_t kReplayBaud = 2400;

// The rate after `baud` in kBaudRates (the last stays the last); wraps to
// off after the last when `wrap`, as the list's setting key does.
uint32_t NextBaud(uint32_t baud, bool wrap);

// How many bytes have arrived at the end of each frame: baud / 10 bytes a
// second, the fraction of a byte carried from frame to frame, so the
// bytes come spread over the frames as the line delivers them.
class ArrivalClock {
 public:
  ArrivalClock(uint32_t baud, int64_t frameNanos) : baud_(baud), frameNanos_(frameNanos) {}
  // The bytes that arrive during the next frame.
  uint32_t NextFrame();
  void SetBaud(uint32_t baud) { baud_ = baud; }
  uint32_t baud() const { return baud_; }

 private:
  uint32_t baud_;
  int64_t frameNanos_;
  uint64_t carried_ = 0;  // bits times nanoseconds not yet a whole byte
};

// How long a frame of the display lasts, from the adapter's registers
// (dot clock, character clocks a line, lines a frame).
int64_t FrameNanos();

// Where a playback's screen goes: width columns (80, or a SAUCE width
// below it) by the text mode's rows.
struct PlaybackScreen {
  uint16_t width = 80;
  uint8_t rows = 25;
};

// Plays the file's text at `baud` on a terminal drawn straight into text
// memory, a frame at a time, reading the keys from KeyState (the view's
// handler installed): the speed-up key goes to the next rate, the skip
// key, or any key that ends a view, shows the end at once. Once it has
// all arrived, the last screen stays until a key is pressed (not when
// `hold` is false). Leaves the cursor hidden.
void PlayAnsi(std::string_view fileName, uint32_t baud, const PlaybackScreen& screen, bool hold);

// Scan codes of the playback keys: the replay key in the viewer, the
// speed-up and skip keys while it plays.
constexpr uint8_t kScanReplay = 0x19;  // P
constexpr uint8_t kScanFaster = 0x21;  // F
constexpr uint8_t kScanSkip = 0x39;    // Space

}  // namespace zirconia
