// What a front end gives the machine: time, and a way to let it pass.
//
// The machine never sleeps or polls by itself. When the program waits (a
// retrace poll that would return what it saw last, a pause, a key read on an
// empty buffer) the machine asks its host to let time pass. The headless
// runner moves a virtual clock and plays its key script; the window sleeps in
// real time, pumps SDL events and presents frames. Input reaches the machine
// through Machine::KeyEvent, called by the host from inside these waits.
//
// Some devices also act by themselves on the machine clock (the keyboard
// repeats a held key). While it lets time pass, a host treats
// Machine::NextDeviceEventNanos like any input it has scheduled: it wakes no
// later than that and calls Machine::RunDueDeviceEvents, and a WaitForInput
// returns when that call delivered input. A host that never calls it simply
// has a machine whose devices do nothing by themselves.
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
  // The same clock in nanoseconds, for devices whose own timing must keep
  // its rate exactly (typematic repeats); never behind NowMicros() * 1000.
  virtual int64_t NowNanos() { return NowMicros() * 1000; }
  // Let time pass until `micros`. Input may arrive meanwhile.
  virtual void WaitUntil(int64_t micros) = 0;
  // The program blocks on an empty keyboard buffer: let time pass until some
  // input may have arrived. Returns after at most one input event.
  virtual void WaitForInput() = 0;

  // A device access that takes `micros` of machine time (a read of 3DAh):
  // WaitUntil(NowMicros() + micros), then the clock in nanoseconds. A poll
  // loop makes millions of these, so a host that knows nothing of its own
  // is due before then may just move its clock.
  virtual int64_t PassMicros(int64_t micros) {
    WaitUntil(NowMicros() + micros);
    return NowNanos();
  }
  // Accesses of `micros` each, one after another, as long as the next one
  // would end before `endNanos` and a PassMicros call for it would only
  // move the clock: all of them at once, each exactly `micros` on. Returns
  // how many passed; a host that keeps no such knowledge passes none, and
  // its caller makes the accesses one by one.
  virtual int64_t PassQuietAccesses(int64_t micros, int64_t endNanos) {
    (void)micros;
    (void)endNanos;
    return 0;
  }
  // A device's next event (Machine::NextDeviceEventNanos) may have come
  // sooner: a host that keeps the time of its next wake at hand looks again.
  virtual void DeviceEventsChanged() {}
};

// Thrown by a host to stop the run from inside a wait (window closed, key
// script used up, watchdog). The machine unwinds the program and the run
// ends with `exitCode`.
struct HostStop {
  int exitCode = 0;
  std::string message;
};

}  // namespace platform
