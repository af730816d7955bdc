// (Skeleton: the DOS and drivers helper completes it.)
#pragma once

namespace platform {

class Machine;

class Console {
 public:
  explicit Console(Machine& machine);
  ~Console();

 private:
  Machine& machine_;
};

}  // namespace platform
