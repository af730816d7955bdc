// (Skeleton: the DOS and drivers helper completes it.)
#include "platform/console.h"

namespace platform {
Console::Console(Machine& machine) : machine_(machine) {}
Console::~Console() = default;
}  // namespace platform
