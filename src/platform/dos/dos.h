// (Skeleton: the DOS and drivers helper completes it.)
#pragma once

namespace platform {

class Machine;

class Dos {
 public:
  explicit Dos(Machine& machine);
  ~Dos();

 private:
  Machine& machine_;
};

}  // namespace platform
