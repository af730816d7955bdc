// (Skeleton: the DOS and drivers helper completes it.)
#pragma once

namespace platform {

class Machine;

class XmsDriver {
 public:
  explicit XmsDriver(Machine& machine);
  ~XmsDriver();

 private:
  Machine& machine_;
};

}  // namespace platform
