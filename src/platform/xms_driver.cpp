// (Skeleton: the DOS and drivers helper completes it.)
#include "platform/xms_driver.h"

namespace platform {
XmsDriver::XmsDriver(Machine& machine) : machine_(machine) {}
XmsDriver::~XmsDriver() = default;
}  // namespace platform
