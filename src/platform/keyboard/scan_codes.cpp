// HostKey -> set-1 make code, with the names front ends use for the keys.
#include "platform/keyboard/scan_codes.h"

#include <array>
#include <cctype>

namespace platform {
namespace {

// Keeps one compile-time list of keys and answers two questions from it: which make code a HostKey
// has, and which HostKey a written name means. The rows of kKeys are the single source. BuildTable
// spreads their codes into kTable, indexed by key, so ScanCodeOf is one array read, while
// HostKeyFromName walks the rows themselves and then the aliases. Nothing here changes at run
// time, so calls need no set-up and no order. A new key needs one row, and both lookups then know
// it.
struct KeyRow {
  HostKey key;
  // Not unique by itself: Enter and KeypadEnter share 0x1C and differ only in `extended`, while
  // NumLock and Pause share both 0x45 and kMain. A reverse lookup from code to key would therefore
  // be ambiguous.
  uint8_t make;
  bool extended;
  // The main spelling, compared without regard to case. Any further spelling of the same key goes
  // into kAliases.
  std::string_view name;
};

// Value for the `extended` column: the key's code needs the E0h prefix.
constexpr bool kGrey = true;
// No prefix. The numeric keypad mostly belongs here too: Keypad7 is 0x47 with kMain, Home is 0x47
// with kGrey.
constexpr bool kMain = false;

// clang-format off
constexpr KeyRow kKeys[] = {
  {HostKey::Escape,         0x01, kMain, "Esc"},
  {HostKey::Digit1,         0x02, kMain, "1"},
  {HostKey::Digit2,         0x03, kMain, "2"},
  {HostKey::Digit3,         0x04, kMain, "3"},
  {HostKey::Digit4,         0x05, kMain, "4"},
  {HostKey::Digit5,         0x06, kMain, "5"},
  {HostKey::Digit6,         0x07, kMain, "6"},
  {HostKey::Digit7,         0x08, kMain, "7"},
  {HostKey::Digit8,         0x09, kMain, "8"},
  {HostKey::Digit9,         0x0A, kMain, "9"},
  {HostKey::Digit0,         0x0B, kMain, "0"},
  {HostKey::Minus,          0x0C, kMain, "Minus"},
  {HostKey::Equals,         0x0D, kMain, "Equals"},
  {HostKey::Backspace,      0x0E, kMain, "Backspace"},
  {HostKey::Tab,            0x0F, kMain, "Tab"},
  {HostKey::Q,              0x10, kMain, "Q"},
  {HostKey::W,              0x11, kMain, "W"},
  {HostKey::E,              0x12, kMain, "E"},
  {HostKey::R,              0x13, kMain, "R"},
  {HostKey::T,              0x14, kMain, "T"},
  {HostKey::Y,              0x15, kMain, "Y"},
  {HostKey::U,              0x16, kMain, "U"},
  {HostKey::I,              0x17, kMain, "I"},
  {HostKey::O,              0x18, kMain, "O"},
  {HostKey::P,              0x19, kMain, "P"},
  {HostKey::LeftBracket,    0x1A, kMain, "LeftBracket"},
  {HostKey::RightBracket,   0x1B, kMain, "RightBracket"},
  {HostKey::Enter,          0x1C, kMain, "Enter"},
  {HostKey::LeftCtrl,       0x1D, kMain, "LeftCtrl"},
  {HostKey::A,              0x1E, kMain, "A"},
  {HostKey::S,              0x1F, kMain, "S"},
  {HostKey::D,              0x20, kMain, "D"},
  {HostKey::F,              0x21, kMain, "F"},
  {HostKey::G,              0x22, kMain, "G"},
  {HostKey::H,              0x23, kMain, "H"},
  {HostKey::J,              0x24, kMain, "J"},
  {HostKey::K,              0x25, kMain, "K"},
  {HostKey::L,              0x26, kMain, "L"},
  {HostKey::Semicolon,      0x27, kMain, "Semicolon"},
  {HostKey::Apostrophe,     0x28, kMain, "Apostrophe"},
  {HostKey::Grave,          0x29, kMain, "Grave"},
  {HostKey::LeftShift,      0x2A, kMain, "LeftShift"},
  {HostKey::Backslash,      0x2B, kMain, "Backslash"},
  {HostKey::Z,              0x2C, kMain, "Z"},
  {HostKey::X,              0x2D, kMain, "X"},
  {HostKey::C,              0x2E, kMain, "C"},
  {HostKey::V,              0x2F, kMain, "V"},
  {HostKey::B,              0x30, kMain, "B"},
  {HostKey::N,              0x31, kMain, "N"},
  {HostKey::M,              0x32, kMain, "M"},
  {HostKey::Comma,          0x33, kMain, "Comma"},
  {HostKey::Period,         0x34, kMain, "Period"},
  {HostKey::Slash,          0x35, kMain, "Slash"},
  {HostKey::RightShift,     0x36, kMain, "RightShift"},
  {HostKey::KeypadMultiply, 0x37, kMain, "KeypadMultiply"},
  {HostKey::LeftAlt,        0x38, kMain, "LeftAlt"},
  {HostKey::Space,          0x39, kMain, "Space"},
  {HostKey::CapsLock,       0x3A, kMain, "CapsLock"},
  {HostKey::F1,             0x3B, kMain, "F1"},
  {HostKey::F2,             0x3C, kMain, "F2"},
  {HostKey::F3,             0x3D, kMain, "F3"},
  {HostKey::F4,             0x3E, kMain, "F4"},
  {HostKey::F5,             0x3F, kMain, "F5"},
  {HostKey::F6,             0x40, kMain, "F6"},
  {HostKey::F7,             0x41, kMain, "F7"},
  {HostKey::F8,             0x42, kMain, "F8"},
  {HostKey::F9,             0x43, kMain, "F9"},
  {HostKey::F10,            0x44, kMain, "F10"},
  {HostKey::NumLock,        0x45, kMain, "NumLock"},
  {HostKey::ScrollLock,     0x46, kMain, "ScrollLock"},
  {HostKey::Keypad7,        0x47, kMain, "Keypad7"},
  {HostKey::Keypad8,        0x48, kMain, "Keypad8"},
  {HostKey::Keypad9,        0x49, kMain, "Keypad9"},
  {HostKey::KeypadMinus,    0x4A, kMain, "KeypadMinus"},
  {HostKey::Keypad4,        0x4B, kMain, "Keypad4"},
  {HostKey::Keypad5,        0x4C, kMain, "Keypad5"},
  {HostKey::Keypad6,        0x4D, kMain, "Keypad6"},
  {HostKey::KeypadPlus,     0x4E, kMain, "KeypadPlus"},
  {HostKey::Keypad1,        0x4F, kMain, "Keypad1"},
  {HostKey::Keypad2,        0x50, kMain, "Keypad2"},
  {HostKey::Keypad3,        0x51, kMain, "Keypad3"},
  {HostKey::Keypad0,        0x52, kMain, "Keypad0"},
  {HostKey::KeypadPeriod,   0x53, kMain, "KeypadPeriod"},
  {HostKey::F11,            0x57, kMain, "F11"},
  {HostKey::F12,            0x58, kMain, "F12"},
  {HostKey::KeypadEnter,    0x1C, kGrey, "KeypadEnter"},
  {HostKey::RightCtrl,      0x1D, kGrey, "RightCtrl"},
  {HostKey::KeypadSlash,    0x35, kGrey, "KeypadSlash"},
  {HostKey::RightAlt,       0x38, kGrey, "RightAlt"},
  {HostKey::Home,           0x47, kGrey, "Home"},
  {HostKey::Up,             0x48, kGrey, "Up"},
  {HostKey::PageUp,         0x49, kGrey, "PgUp"},
  {HostKey::Left,           0x4B, kGrey, "Left"},
  {HostKey::Right,          0x4D, kGrey, "Right"},
  {HostKey::End,            0x4F, kGrey, "End"},
  {HostKey::Down,           0x50, kGrey, "Down"},
  {HostKey::PageDown,       0x51, kGrey, "PgDn"},
  {HostKey::Insert,         0x52, kGrey, "Insert"},
  {HostKey::Delete,         0x53, kGrey, "Delete"},
  {HostKey::PrintScreen,    0x37, kGrey, "PrintScreen"},
  {HostKey::Pause,          0x45, kMain, "Pause"},
};
// clang-format on

// Other spellings accepted by HostKeyFromName.
struct KeyAlias {
  std::string_view name;
  HostKey key;
};
// Searched only after kKeys, so an alias spelled like a row's name would never be reached. Names
// that give no side mean the left key: "Ctrl" gives LeftCtrl, which has make code 0x1D without
// prefix.
constexpr KeyAlias kAliases[] = {
    {"Escape", HostKey::Escape},     {"Return", HostKey::Enter}, {"PageUp", HostKey::PageUp},
    {"PageDown", HostKey::PageDown}, {"Ins", HostKey::Insert},   {"Del", HostKey::Delete},
    {"Ctrl", HostKey::LeftCtrl},     {"Alt", HostKey::LeftAlt},  {"Shift", HostKey::LeftShift},
    {"Break", HostKey::Pause},
};

// Runs during compilation, because kTable is constexpr. A row whose key lies at or beyond
// HostKey::Count would index outside the array and so stop the build.
constexpr std::array<ScanCode, static_cast<std::size_t>(HostKey::Count)> BuildTable() {
  // The braces give every entry make 0 and no prefix, so a key without a row reads as one that
  // sends nothing.
  std::array<ScanCode, static_cast<std::size_t>(HostKey::Count)> table{};
  // Row order does not matter for the codes, but if two rows named the same key, the later one
  // would win here.
  for (const KeyRow& row : kKeys)
    table[static_cast<std::size_t>(row.key)] = {row.make, row.extended};
  return table;
}
constexpr auto kTable = BuildTable();

bool SameName(std::string_view a, std::string_view b) {
  // Also keeps the loop in bounds, as it indexes `b` by the length of `a`. Prefixes and names with
  // stray spaces do not match.
  if (a.size() != b.size()) return false;
  // std::tolower is defined only for EOF and values that fit unsigned char, hence the casts: a
  // plain char above 7Fh may be negative.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

ScanCode ScanCodeOf(HostKey key) {
  auto index = static_cast<std::size_t>(key);
  // Values from Count upwards, and negative ones, which the cast makes huge, get the empty code
  // instead of a read past the table.
  return index < kTable.size() ? kTable[index] : ScanCode{};
}

// Linear search with the first match winning. "pgup" matches a row directly; "PAGEUP" passes all
// rows and is found among the aliases, both giving HostKey::PageUp. An empty name matches nothing
// and ends as None.
HostKey HostKeyFromName(std::string_view name) {
  for (const KeyRow& row : kKeys)
    if (SameName(row.name, name)) return row.key;
  for (const KeyAlias& alias : kAliases)
    if (SameName(alias.name, name)) return alias.key;
  return HostKey::None;
}

}  // namespace platform
