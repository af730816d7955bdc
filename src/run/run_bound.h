// State a program module keeps for one program run. It is made afresh, as
// T{}, the first time it is reached in a run, so every run (and every test
// run after another in the same process) starts from the same state without
// anyone resetting it. The run is told apart by the machine's run serial;
// the state is one run's at a time, so reached under another serial it is
// that run's from then on.
#pragma once

#include <cstdint>

#include "platform/pc.h"

namespace zirconia {

template <typename T>
class RunBound {
 public:
  // The state of the run going on now: one compare a call, so a loop takes
  // the reference once before it rather than on every pass.
  T& operator*() {
    const uint64_t run = platform::ProgramRunSerial();
    if (run != madeFor_) {
      value_ = T{};
      madeFor_ = run;
    }
    return value_;
  }
  T* operator->() { return &**this; }

 private:
  T value_{};
  uint64_t madeFor_ = 0;  // no run has serial 0
};

}  // namespace zirconia
