// The window's frame log: a pacing diagnostic, off unless --frame-log names
// a file. One line per frame the host presented:
//
//   FRAME BEGIN END DRAWN
//
// FRAME is the display's frame number (at the mode's rate, about 70 Hz in
// text), BEGIN the real time (microseconds since the host started, with
// none of the presenting time the machine's clock is kept from seeing taken
// off) at which the host took the frame up, END the time presenting it
// finished, and DRAWN 1 when the picture changed and went to the window, 0
// when the screen was still and nothing needed drawing. A frame number
// missing from a run of lines is a frame never shown. Lines starting with
// '#' are comments: the host's time zero on the system's monotonic clock,
// the renderer that draws the window, the display's frame rate whenever it
// changes, and each moment the program starts waiting for a key (after it,
// the host wakes only for input and cursor-blink toggles, so frame numbers
// jump). Lines are written as they happen, so a script can follow the log
// while the window runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace frontend {

class FrameLog {
 public:
  FrameLog() = default;
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  // Creates (or empties) `path`; false when it cannot be written.
  bool Open(const std::string& path);
  bool open() const { return file_ != nullptr; }
  // Notes where the host's time zero lies on the steady clock (the system's
  // monotonic clock), so that a script can line its own timestamps up with
  // the frames.
  void Start(std::chrono::steady_clock::time_point origin);
  // Names the renderer that presents the frames, in a comment line.
  void Note(const std::string& text);
  void Record(int64_t frame, int64_t beginMicros, int64_t endMicros, bool drawn);
  // A comment line: the display's frames come `hertz` times a second from
  // `frame` on (the mode's timing).
  void DisplayRate(int64_t frame, double hertz);
  // A comment line: from `micros` on, the program waits for a key.
  void WaitingForKey(int64_t micros);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace frontend
