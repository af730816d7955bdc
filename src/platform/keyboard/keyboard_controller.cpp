// (Skeleton: the keyboard helper completes it.)
#include "platform/keyboard/keyboard_controller.h"

namespace platform {
KeyboardController::KeyboardController(Machine& machine) : machine_(machine) {}
KeyboardController::~KeyboardController() = default;
void KeyboardController::KeyEvent(HostKey, bool) {}
}  // namespace platform
