// SDL scancodes (positions on the keyboard, not the symbols they type) to
// the PC keys of the emulated keyboard.
#pragma once

#include <SDL.h>

#include "platform/host_key.h"

namespace frontend {

// HostKey::None for keys a PC keyboard does not have.
platform::HostKey HostKeyFromScancode(SDL_Scancode scancode);

}  // namespace frontend
