// The keyboard BIOS's translation tables: one row per set-1 make code with
// the key words for no modifier, Shift, Ctrl and Alt.
#include "platform/bios/key_translation.h"

#include <array>

namespace platform {
namespace {

enum class KeyKind : uint8_t {
  None,    // modifiers, locks and unused codes: no key word
  Plain,   // the row is used as it stands
  Letter,  // Caps Lock swaps the normal and shifted columns
  Keypad,  // Num Lock swaps the normal and shifted columns
};

struct KeyRow {
  KeyKind kind;
  uint16_t normal, shift, ctrl, alt;
};

constexpr KeyKind kN = KeyKind::None;
constexpr KeyKind kP = KeyKind::Plain;
constexpr KeyKind kL = KeyKind::Letter;
constexpr KeyKind kK = KeyKind::Keypad;

// clang-format off
constexpr std::array<KeyRow, 0x59> kRows = {{
  /* 00 */ {kN, 0,      0,      0,      0},
  /* 01 Esc */ {kP, 0x011B, 0x011B, 0x011B, 0x0100},
  /* 02 1 */ {kP, 0x0231, 0x0221, 0,      0x7800},
  /* 03 2 */ {kP, 0x0332, 0x0340, 0x0300, 0x7900},
  /* 04 3 */ {kP, 0x0433, 0x0423, 0,      0x7A00},
  /* 05 4 */ {kP, 0x0534, 0x0524, 0,      0x7B00},
  /* 06 5 */ {kP, 0x0635, 0x0625, 0,      0x7C00},
  /* 07 6 */ {kP, 0x0736, 0x075E, 0x071E, 0x7D00},
  /* 08 7 */ {kP, 0x0837, 0x0826, 0,      0x7E00},
  /* 09 8 */ {kP, 0x0938, 0x092A, 0,      0x7F00},
  /* 0A 9 */ {kP, 0x0A39, 0x0A28, 0,      0x8000},
  /* 0B 0 */ {kP, 0x0B30, 0x0B29, 0,      0x8100},
  /* 0C - */ {kP, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
  /* 0D = */ {kP, 0x0D3D, 0x0D2B, 0,      0x8300},
  /* 0E Backspace */ {kP, 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
  /* 0F Tab */ {kP, 0x0F09, 0x0F00, 0x9400, 0xA500},
  /* 10 Q */ {kL, 0x1071, 0x1051, 0x1011, 0x1000},
  /* 11 W */ {kL, 0x1177, 0x1157, 0x1117, 0x1100},
  /* 12 E */ {kL, 0x1265, 0x1245, 0x1205, 0x1200},
  /* 13 R */ {kL, 0x1372, 0x1352, 0x1312, 0x1300},
  /* 14 T */ {kL, 0x1474, 0x1454, 0x1414, 0x1400},
  /* 15 Y */ {kL, 0x1579, 0x1559, 0x1519, 0x1500},
  /* 16 U */ {kL, 0x1675, 0x1655, 0x1615, 0x1600},
  /* 17 I */ {kL, 0x1769, 0x1749, 0x1709, 0x1700},
  /* 18 O */ {kL, 0x186F, 0x184F, 0x180F, 0x1800},
  /* 19 P */ {kL, 0x1970, 0x1950, 0x1910, 0x1900},
  /* 1A [ */ {kP, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},
  /* 1B ] */ {kP, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
  /* 1C Enter */ {kP, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
  /* 1D Ctrl */ {kN, 0,      0,      0,      0},
  /* 1E A */ {kL, 0x1E61, 0x1E41, 0x1E01, 0x1E00},
  /* 1F S */ {kL, 0x1F73, 0x1F53, 0x1F13, 0x1F00},
  /* 20 D */ {kL, 0x2064, 0x2044, 0x2004, 0x2000},
  /* 21 F */ {kL, 0x2166, 0x2146, 0x2106, 0x2100},
  /* 22 G */ {kL, 0x2267, 0x2247, 0x2207, 0x2200},
  /* 23 H */ {kL, 0x2368, 0x2348, 0x2308, 0x2300},
  /* 24 J */ {kL, 0x246A, 0x244A, 0x240A, 0x2400},
  /* 25 K */ {kL, 0x256B, 0x254B, 0x250B, 0x2500},
  /* 26 L */ {kL, 0x266C, 0x264C, 0x260C, 0x2600},
  /* 27 ; */ {kP, 0x273B, 0x273A, 0,      0x2700},
  /* 28 ' */ {kP, 0x2827, 0x2822, 0,      0x2800},
  /* 29 ` */ {kP, 0x2960, 0x297E, 0,      0x2900},
  /* 2A LShift */ {kN, 0,      0,      0,      0},
  /* 2B \ */ {kP, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
  /* 2C Z */ {kL, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
  /* 2D X */ {kL, 0x2D78, 0x2D58, 0x2D18, 0x2D00},
  /* 2E C */ {kL, 0x2E63, 0x2E43, 0x2E03, 0x2E00},
  /* 2F V */ {kL, 0x2F76, 0x2F56, 0x2F16, 0x2F00},
  /* 30 B */ {kL, 0x3062, 0x3042, 0x3002, 0x3000},
  /* 31 N */ {kL, 0x316E, 0x314E, 0x310E, 0x3100},
  /* 32 M */ {kL, 0x326D, 0x324D, 0x320D, 0x3200},
  /* 33 , */ {kP, 0x332C, 0x333C, 0,      0x3300},
  /* 34 . */ {kP, 0x342E, 0x343E, 0,      0x3400},
  /* 35 / */ {kP, 0x352F, 0x353F, 0,      0x3500},
  /* 36 RShift */ {kN, 0,      0,      0,      0},
  /* 37 KP* */ {kP, 0x372A, 0x372A, 0x9600, 0x3700},
  /* 38 Alt */ {kN, 0,      0,      0,      0},
  /* 39 Space */ {kP, 0x3920, 0x3920, 0x3920, 0x3920},
  /* 3A Caps */ {kN, 0,      0,      0,      0},
  /* 3B F1 */ {kP, 0x3B00, 0x5400, 0x5E00, 0x6800},
  /* 3C F2 */ {kP, 0x3C00, 0x5500, 0x5F00, 0x6900},
  /* 3D F3 */ {kP, 0x3D00, 0x5600, 0x6000, 0x6A00},
  /* 3E F4 */ {kP, 0x3E00, 0x5700, 0x6100, 0x6B00},
  /* 3F F5 */ {kP, 0x3F00, 0x5800, 0x6200, 0x6C00},
  /* 40 F6 */ {kP, 0x4000, 0x5900, 0x6300, 0x6D00},
  /* 41 F7 */ {kP, 0x4100, 0x5A00, 0x6400, 0x6E00},
  /* 42 F8 */ {kP, 0x4200, 0x5B00, 0x6500, 0x6F00},
  /* 43 F9 */ {kP, 0x4300, 0x5C00, 0x6600, 0x7000},
  /* 44 F10 */ {kP, 0x4400, 0x5D00, 0x6700, 0x7100},
  /* 45 NumLock */ {kN, 0,      0,      0,      0},
  /* 46 ScrollLock */ {kN, 0,      0,      0,      0},
  /* 47 KP7 Home */ {kK, 0x4700, 0x4737, 0x7700, 0},
  /* 48 KP8 Up */ {kK, 0x4800, 0x4838, 0x8D00, 0},
  /* 49 KP9 PgUp */ {kK, 0x4900, 0x4939, 0x8400, 0},
  /* 4A KP- */ {kP, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
  /* 4B KP4 Left */ {kK, 0x4B00, 0x4B34, 0x7300, 0},
  /* 4C KP5 */ {kK, 0x4C00, 0x4C35, 0x8F00, 0},
  /* 4D KP6 Right */ {kK, 0x4D00, 0x4D36, 0x7400, 0},
  /* 4E KP+ */ {kP, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
  /* 4F KP1 End */ {kK, 0x4F00, 0x4F31, 0x7500, 0},
  /* 50 KP2 Down */ {kK, 0x5000, 0x5032, 0x9100, 0},
  /* 51 KP3 PgDn */ {kK, 0x5100, 0x5133, 0x7600, 0},
  /* 52 KP0 Ins */ {kK, 0x5200, 0x5230, 0x9200, 0},
  /* 53 KP. Del */ {kK, 0x5300, 0x532E, 0x9300, 0},
  /* 54 */ {kN, 0,      0,      0,      0},
  /* 55 */ {kN, 0,      0,      0,      0},
  /* 56 */ {kN, 0,      0,      0,      0},
  /* 57 F11 */ {kP, 0x8500, 0x8700, 0x8900, 0x8B00},
  /* 58 F12 */ {kP, 0x8600, 0x8800, 0x8A00, 0x8C00},
}};

// The grey keys after E0h: cursor block, keypad Enter and /.
struct GreyRow {
  uint8_t make;
  uint16_t normal, ctrl, alt;  // Shift gives the normal word
};
constexpr GreyRow kGreyRows[] = {
  {0x1C, 0xE00D, 0xE00A, 0xA600},  // keypad Enter
  {0x35, 0xE02F, 0x9500, 0xA400},  // keypad /
  {0x47, 0x47E0, 0x77E0, 0x9700},  // Home
  {0x48, 0x48E0, 0x8DE0, 0x9800},  // Up
  {0x49, 0x49E0, 0x84E0, 0x9900},  // PgUp
  {0x4B, 0x4BE0, 0x73E0, 0x9B00},  // Left
  {0x4D, 0x4DE0, 0x74E0, 0x9D00},  // Right
  {0x4F, 0x4FE0, 0x75E0, 0x9F00},  // End
  {0x50, 0x50E0, 0x91E0, 0xA000},  // Down
  {0x51, 0x51E0, 0x76E0, 0xA100},  // PgDn
  {0x52, 0x52E0, 0x92E0, 0xA200},  // Insert
  {0x53, 0x53E0, 0x93E0, 0xA300},  // Delete
};
// clang-format on

}  // namespace

uint16_t TranslateKey(uint8_t make, bool extended, const ShiftState& state) {
  if (extended) {
    for (const GreyRow& row : kGreyRows) {
      if (row.make != make) continue;
      if (state.alt) return row.alt;
      if (state.ctrl) return row.ctrl;
      return row.normal;
    }
    return 0;
  }
  if (make >= kRows.size()) return 0;
  const KeyRow& row = kRows[make];
  if (row.kind == KeyKind::None) return 0;
  if (state.alt) return row.alt;
  if (state.ctrl) return row.ctrl;
  bool shifted = state.shift;
  if (row.kind == KeyKind::Letter && state.capsLock) shifted = !shifted;
  if (row.kind == KeyKind::Keypad && state.numLock) shifted = !shifted;
  return shifted ? row.shift : row.normal;
}

uint16_t ToCompatibleKey(uint16_t word) {
  uint8_t scan = word >> 8;
  uint8_t ascii = word & 0xFF;
  if (scan == 0xE0) {
    // Grey Enter and / take the main block's scan codes.
    scan = (ascii == 0x0D || ascii == 0x0A) ? 0x1C : 0x35;
  } else if (ascii == 0xE0 && scan != 0) {
    ascii = 0;
  }
  return static_cast<uint16_t>(scan << 8 | ascii);
}

}  // namespace platform
