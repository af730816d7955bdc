// The key-name table of the key script and the US layout for typed text.
#include "frontend/key_names.h"

#include <array>
#include <cctype>

namespace frontend {
namespace {

using platform::HostKey;

struct NamedKey {
  std::string_view name;
  HostKey key;
};

// The first name of each key is its canonical one; the others are aliases.
constexpr NamedKey kKeyNames[] = {
    {"Esc", HostKey::Escape},
    {"Escape", HostKey::Escape},
    {"Enter", HostKey::Enter},
    {"Return", HostKey::Enter},
    {"Backspace", HostKey::Backspace},
    {"Tab", HostKey::Tab},
    {"Space", HostKey::Space},
    {"Up", HostKey::Up},
    {"Down", HostKey::Down},
    {"Left", HostKey::Left},
    {"Right", HostKey::Right},
    {"Home", HostKey::Home},
    {"End", HostKey::End},
    {"PgUp", HostKey::PageUp},
    {"PageUp", HostKey::PageUp},
    {"PgDn", HostKey::PageDown},
    {"PageDown", HostKey::PageDown},
    {"Insert", HostKey::Insert},
    {"Ins", HostKey::Insert},
    {"Delete", HostKey::Delete},
    {"Del", HostKey::Delete},
    {"F1", HostKey::F1},
    {"F2", HostKey::F2},
    {"F3", HostKey::F3},
    {"F4", HostKey::F4},
    {"F5", HostKey::F5},
    {"F6", HostKey::F6},
    {"F7", HostKey::F7},
    {"F8", HostKey::F8},
    {"F9", HostKey::F9},
    {"F10", HostKey::F10},
    {"F11", HostKey::F11},
    {"F12", HostKey::F12},
    {"A", HostKey::A},
    {"B", HostKey::B},
    {"C", HostKey::C},
    {"D", HostKey::D},
    {"E", HostKey::E},
    {"F", HostKey::F},
    {"G", HostKey::G},
    {"H", HostKey::H},
    {"I", HostKey::I},
    {"J", HostKey::J},
    {"K", HostKey::K},
    {"L", HostKey::L},
    {"M", HostKey::M},
    {"N", HostKey::N},
    {"O", HostKey::O},
    {"P", HostKey::P},
    {"Q", HostKey::Q},
    {"R", HostKey::R},
    {"S", HostKey::S},
    {"T", HostKey::T},
    {"U", HostKey::U},
    {"V", HostKey::V},
    {"W", HostKey::W},
    {"X", HostKey::X},
    {"Y", HostKey::Y},
    {"Z", HostKey::Z},
    {"0", HostKey::Digit0},
    {"1", HostKey::Digit1},
    {"2", HostKey::Digit2},
    {"3", HostKey::Digit3},
    {"4", HostKey::Digit4},
    {"5", HostKey::Digit5},
    {"6", HostKey::Digit6},
    {"7", HostKey::Digit7},
    {"8", HostKey::Digit8},
    {"9", HostKey::Digit9},
    {"Minus", HostKey::Minus},
    {"-", HostKey::Minus},
    {"Equals", HostKey::Equals},
    {"=", HostKey::Equals},
    {"LeftBracket", HostKey::LeftBracket},
    {"[", HostKey::LeftBracket},
    {"RightBracket", HostKey::RightBracket},
    {"]", HostKey::RightBracket},
    {"Semicolon", HostKey::Semicolon},
    {";", HostKey::Semicolon},
    {"Apostrophe", HostKey::Apostrophe},
    {"'", HostKey::Apostrophe},
    {"Grave", HostKey::Grave},
    {"`", HostKey::Grave},
    {"Backslash", HostKey::Backslash},
    {"\\", HostKey::Backslash},
    {"Comma", HostKey::Comma},
    {",", HostKey::Comma},
    {"Period", HostKey::Period},
    {".", HostKey::Period},
    {"Slash", HostKey::Slash},
    {"/", HostKey::Slash},
    {"LeftShift", HostKey::LeftShift},
    {"Shift", HostKey::LeftShift},
    {"RightShift", HostKey::RightShift},
    {"LeftCtrl", HostKey::LeftCtrl},
    {"Ctrl", HostKey::LeftCtrl},
    {"RightCtrl", HostKey::RightCtrl},
    {"LeftAlt", HostKey::LeftAlt},
    {"Alt", HostKey::LeftAlt},
    {"RightAlt", HostKey::RightAlt},
    {"CapsLock", HostKey::CapsLock},
    {"NumLock", HostKey::NumLock},
    {"ScrollLock", HostKey::ScrollLock},
    {"Keypad0", HostKey::Keypad0},
    {"Keypad1", HostKey::Keypad1},
    {"Keypad2", HostKey::Keypad2},
    {"Keypad3", HostKey::Keypad3},
    {"Keypad4", HostKey::Keypad4},
    {"Keypad5", HostKey::Keypad5},
    {"Keypad6", HostKey::Keypad6},
    {"Keypad7", HostKey::Keypad7},
    {"Keypad8", HostKey::Keypad8},
    {"Keypad9", HostKey::Keypad9},
    {"KeypadPeriod", HostKey::KeypadPeriod},
    {"KeypadPlus", HostKey::KeypadPlus},
    {"KeypadMinus", HostKey::KeypadMinus},
    {"KeypadMultiply", HostKey::KeypadMultiply},
    {"KeypadSlash", HostKey::KeypadSlash},
    {"KeypadEnter", HostKey::KeypadEnter},
    {"PrintScreen", HostKey::PrintScreen},
    {"Pause", HostKey::Pause},
    {"Break", HostKey::Pause},
};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Printable ASCII 20h-7Eh on a US keyboard: the key, and whether Shift is held.
constexpr std::array<TypedKey, 95> kTypedKeys = [] {
  std::array<TypedKey, 95> table{};
  auto set = [&table](char c, HostKey key, bool shift) { table[c - 0x20] = TypedKey{key, shift}; };
  constexpr HostKey kLetters[] = {
      HostKey::A, HostKey::B, HostKey::C, HostKey::D, HostKey::E, HostKey::F, HostKey::G,
      HostKey::H, HostKey::I, HostKey::J, HostKey::K, HostKey::L, HostKey::M, HostKey::N,
      HostKey::O, HostKey::P, HostKey::Q, HostKey::R, HostKey::S, HostKey::T, HostKey::U,
      HostKey::V, HostKey::W, HostKey::X, HostKey::Y, HostKey::Z};
  for (int i = 0; i < 26; ++i) {
    set(static_cast<char>('a' + i), kLetters[i], false);
    set(static_cast<char>('A' + i), kLetters[i], true);
  }
  constexpr HostKey kDigits[] = {HostKey::Digit0, HostKey::Digit1, HostKey::Digit2, HostKey::Digit3,
                                 HostKey::Digit4, HostKey::Digit5, HostKey::Digit6, HostKey::Digit7,
                                 HostKey::Digit8, HostKey::Digit9};
  constexpr char kShiftedDigits[] = ")!@#$%^&*(";
  for (int i = 0; i < 10; ++i) {
    set(static_cast<char>('0' + i), kDigits[i], false);
    set(kShiftedDigits[i], kDigits[i], true);
  }
  struct Pair {
    char plain, shifted;
    HostKey key;
  };
  constexpr Pair kPunctuation[] = {
      {'-', '_', HostKey::Minus},       {'=', '+', HostKey::Equals},
      {'[', '{', HostKey::LeftBracket}, {']', '}', HostKey::RightBracket},
      {';', ':', HostKey::Semicolon},   {'\'', '"', HostKey::Apostrophe},
      {'`', '~', HostKey::Grave},       {'\\', '|', HostKey::Backslash},
      {',', '<', HostKey::Comma},       {'.', '>', HostKey::Period},
      {'/', '?', HostKey::Slash},
  };
  for (const Pair& p : kPunctuation) {
    set(p.plain, p.key, false);
    set(p.shifted, p.key, true);
  }
  set(' ', HostKey::Space, false);
  return table;
}();

}  // namespace

std::optional<platform::HostKey> KeyFromName(std::string_view name) {
  for (const NamedKey& entry : kKeyNames)
    if (SameName(entry.name, name)) return entry.key;
  return std::nullopt;
}

std::string_view KeyName(platform::HostKey key) {
  for (const NamedKey& entry : kKeyNames)
    if (entry.key == key) return entry.name;
  return "None";
}

std::optional<TypedKey> KeyForCharacter(char c) {
  if (c < 0x20 || c > 0x7E) return std::nullopt;
  return kTypedKeys[c - 0x20];
}

}  // namespace frontend
