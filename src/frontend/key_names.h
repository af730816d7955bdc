// Names of PC keys as the key script writes them, and the key (with or
// without Shift) that types a character on a US keyboard.
#pragma once

#include <optional>
#include <string_view>

#include "platform/host_key.h"

namespace frontend {

// The key a script name stands for ("Esc", "PgDn", "F12", "a", "7", "Keypad5"
// ...); names are matched without regard to case. nullopt for an unknown name.
std::optional<platform::HostKey> KeyFromName(std::string_view name);

// The name of a key as KeyFromName accepts it, for messages and tests.
std::string_view KeyName(platform::HostKey key);

struct TypedKey {
  platform::HostKey key = platform::HostKey::None;
  bool shift = false;
};

// The key that types a printable ASCII character; nullopt for other bytes.
std::optional<TypedKey> KeyForCharacter(char c);

}  // namespace frontend
