// SDL scancodes are USB HID usages: the shared layout table maps them.
#include "frontend/window/sdl_keys.h"

#include "frontend/key_layout.h"

namespace frontend {

platform::HostKey HostKeyFromScancode(SDL_Scancode scancode) {
  return HostKeyFromUsbUsage(static_cast<int>(scancode));
}

}  // namespace frontend
