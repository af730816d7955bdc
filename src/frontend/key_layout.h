// The PC keyboard's layout as front ends see it: each key of the emulated
// keyboard with the USB HID usage of its position (SDL's scancodes are these
// usages) and the browser's KeyboardEvent.code name for the same position.
// One table, so the window and the page map the same physical keys.
#pragma once

#include <span>

#include "platform/host_key.h"

namespace frontend {

struct KeyPosition {
  platform::HostKey key;
  int usbUsage;         // HID usage page 7 (keyboard)
  const char* domCode;  // KeyboardEvent.code
};

// Every position a PC keyboard has, in the order of its rows. A key may
// appear twice (the ISO key beside the left Shift is Backslash too).
std::span<const KeyPosition> PcKeyLayout();

// HostKey::None for positions a PC keyboard does not have.
platform::HostKey HostKeyFromUsbUsage(int usage);

}  // namespace frontend
