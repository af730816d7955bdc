// (Skeleton: the DOS and drivers helper completes it.)
#pragma once

namespace platform {

class Machine;

class MouseDriver {
 public:
  explicit MouseDriver(Machine& machine);
  ~MouseDriver();

 private:
  Machine& machine_;
};

}  // namespace platform
