// Retrace timing and the sleeping poll of 3DAh.
#include "platform/vga/input_status.h"

#include "platform/machine.h"

namespace platform {

uint8_t InputStatusAt(int64_t micros) {
  bool retrace = micros < FrameStart(FrameAt(micros)) + kRetraceMicros;
  return retrace ? (kStatusRetrace | kStatusDisplayDisabled) : 0;
}

int64_t NextStatusChange(int64_t micros) {
  int64_t frame = FrameAt(micros);
  int64_t retraceEnd = FrameStart(frame) + kRetraceMicros;
  return micros < retraceEnd ? retraceEnd : FrameStart(frame + 1);
}

uint8_t InputStatus::Read() {
  int64_t now = machine_.NowMicros();
  uint8_t value = InputStatusAt(now);
  if (havePrevious_ && value == previous_) {
    int64_t change = NextStatusChange(now);
    machine_.WaitUntil(change);
    // The value the port took at the change. A host that lets more time
    // pass (or none, without a clock) still ends the caller's loop.
    value = InputStatusAt(change);
  }
  havePrevious_ = true;
  previous_ = value;
  return value;
}

}  // namespace platform
