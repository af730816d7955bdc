// (Skeleton: the DOS and drivers helper completes it.)
#include "platform/dos/dos.h"

namespace platform {
Dos::Dos(Machine& machine) : machine_(machine) {}
Dos::~Dos() = default;
}  // namespace platform
