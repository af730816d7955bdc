// (Skeleton: the keyboard helper completes it.)
#include "platform/bios/keyboard_bios.h"

namespace platform {
KeyboardBios::KeyboardBios(Machine& machine) : machine_(machine) {}
KeyboardBios::~KeyboardBios() = default;
}  // namespace platform
