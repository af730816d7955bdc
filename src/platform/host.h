// What a front end gives the machine: time, and a way to let it pass.
//
// The machine never sleeps or polls by itself. When the program waits (a
// retrace poll that would return what it saw last, a pause, a key read on an
// empty buffer) the machine asks its host to let time pass. The headless
// runner moves a virtual clock and plays its key script; the window sleeps in
// real time, pumps SDL events and presents frames. Input reaches the machine
// through Machine::KeyEvent, called by the host from inside these waits.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

class Host {
 public:
  virtual ~Host() = default;
  // Microseconds since the machine started.
  virtual int64_t NowMicros() = 0;
  // Let time pass until `micros`. Input may arrive meanwhile.
  virtual void WaitUntil(int64_t micros) = 0;
  // The program blocks on an empty keyboard buffer: let time pass until some
  // input may have arrived. Returns after at most one input event.
  virtual void WaitForInput() = 0;
};

// Thrown by a host to stop the run from inside a wait (window closed, key
// script used up, watchdog). The machine unwinds the program and the run
// ends with `exitCode`.
struct HostStop {
  int exitCode = 0;
  std::string message;
};

}  // namespace platform
