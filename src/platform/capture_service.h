// The capture service: a host service for a program that hands what it
// shows to the host (the batch renderer), in place of a monitor.
//
// The program calls, through pc.h:
//   CaptureNote(key, value)       a fact about the piece it shows (its name,
//                                 format, size, SAUCE fields), before its screens
//   CaptureScreen(column, row)    the screen is complete now: it shows the
//                                 piece from cell (or pixel) column, row on
//   CaptureDone(status)           the piece is over; empty status: shown
//   CaptureNextInput(name)        the next file (or directory) to render: the
//                                 host makes its folder the current directory
//                                 and gives its DOS name; false when there is none
// Each call goes to the listener bound on this thread; without one the
// calls do nothing, so the program also runs under any other front end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class CaptureListener {
 public:
  virtual ~CaptureListener() = default;
  virtual void Note(std::string_view key, std::string_view value) = 0;
  virtual void Screen(int32_t column, int32_t row) = 0;
  virtual void Done(std::string_view status) = 0;
  virtual bool NextInput(std::string& dosName) = 0;
};

// Binds `listener` to this thread for the scope's life.
class CaptureBinding {
 public:
  explicit CaptureBinding(CaptureListener& listener);
  ~CaptureBinding();
  CaptureBinding(const CaptureBinding&) = delete;
  CaptureBinding& operator=(const CaptureBinding&) = delete;

 private:
  CaptureListener* previous_;
};

}  // namespace platform
