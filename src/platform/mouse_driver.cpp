// (Skeleton: the DOS and drivers helper completes it.)
#include "platform/mouse_driver.h"

namespace platform {
MouseDriver::MouseDriver(Machine& machine) : machine_(machine) {}
MouseDriver::~MouseDriver() = default;
}  // namespace platform
