// DisplayMode: the two text modes and six 256-colour graphics modes, their
// names, their video mode numbers, and which graphics modes the start-up
// probe found available.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zirconia {

using DisplayMode = uint8_t;  // 0 .. 7
constexpr DisplayMode kDisplayModeCount = 8;
constexpr DisplayMode kFirstGraphicsMode = 2;

// The video mode number of each DisplayMode: 13h through the BIOS, the rest
// VBE modes. The two text modes have none (0).
constexpr std::array<uint16_t, kDisplayModeCount> kDisplayModeNumber = {0,     0,     0x13,  0x100,
                                                                        0x101, 0x103, 0x105, 0x107};

std::string_view DisplayModeName(DisplayMode mode);
// Entries 0-7; at the start of a run only 2 (320x200) is true; the VESA
// probe sets 3-7.
std::array<bool, kDisplayModeCount>& ModeAvailable();

}  // namespace zirconia
