// Set-1 scan codes of the PC keyboard, by HostKey.
//
// The keyboard controller sends a key's make code when it goes down and the
// make code with bit 7 set when it comes up. Grey keys (the cursor block,
// right Ctrl and Alt, keypad Enter and /) send an E0h prefix byte first.
// Print Screen and Pause have multi-byte sequences of their own, which the
// controller builds; this table only gives their base codes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host_key.h"

namespace platform {

struct ScanCode {
  uint8_t make = 0;       // 0: the key sends nothing
  bool extended = false;  // preceded by E0h
};

ScanCode ScanCodeOf(HostKey key);

// The HostKey of a key name as people write it ("Esc", "Enter", "PgDn",
// "F12", "A", "7", "LeftShift"...), case-insensitive; HostKey::None when the
// name is not known. For front ends that read key names from scripts.
HostKey HostKeyFromName(std::string_view name);

}  // namespace platform
