// The mode table. Attribute palettes are those a VGA BIOS leaves after the
// mode set; text modes run 400 scan lines of 16-line cells.
#include "platform/vga/video_modes.h"

namespace platform {
namespace {

using Palette = std::array<uint8_t, 16>;
constexpr Palette kEgaPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr Palette kCga16Palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                   0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr Palette kCga4Palette = {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
                                  0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr Palette kTwoColourPalette = {0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                       0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
// Mode 0Fh: plane 0 is video, plane 2 intensity.
constexpr Palette kMonoGraphicsPalette = {0x00, 0x08, 0x00, 0x00, 0x18, 0x01, 0x00, 0x00,
                                          0x00, 0x08, 0x00, 0x00, 0x18, 0x01, 0x00, 0x00};
constexpr Palette kMonoTextPalette = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                      0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
constexpr Palette kIdentityPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                      0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

// Direct-colour pixel layouts: 1:5:5:5, 5:6:5, 8:8:8 and 8:8:8:8, blue lowest.
constexpr PixelMasks k555 = {{5, 10}, {5, 5}, {5, 0}, {1, 15}};
constexpr PixelMasks k565 = {{5, 11}, {6, 5}, {5, 0}, {0, 0}};
constexpr PixelMasks k888 = {{8, 16}, {8, 8}, {8, 0}, {0, 0}};
constexpr PixelMasks k8888 = {{8, 16}, {8, 8}, {8, 0}, {8, 24}};

using enum MemoryModel;
using enum DacTable;

// The SuperVGA 16-colour modes 29h, 37h and 3Dh keep a byte a pixel for the
// BIOS pixel services. VBE's 4-bit modes (102h, 104h, 106h) are planar by
// definition and are not offered: this adapter has no planar memory beyond
// the VGA's 64 KB a plane.
//
// Attribute mode control: 0Ch = text with blink and line-graphics column,
// 0Eh = the same with mono attributes, 01h = graphics, 41h = 256 colours.
// clang-format off
constexpr VideoMode kModes[] = {
    // num  model    width height bits cols rows ch  dac     palette               mc    cpe   vbe    mono   masks
    {0x00, Text,     360,  400,  4,   40,  25,  16, Ega64,  kEgaPalette,          0x0C, 0x0F, false, false},
    {0x01, Text,     360,  400,  4,   40,  25,  16, Ega64,  kEgaPalette,          0x0C, 0x0F, false, false},
    {0x02, Text,     720,  400,  4,   80,  25,  16, Ega64,  kEgaPalette,          0x0C, 0x0F, false, false},
    {0x03, Text,     720,  400,  4,   80,  25,  16, Ega64,  kEgaPalette,          0x0C, 0x0F, false, false},
    {0x04, Cga4,     320,  200,  2,   40,  25,  8,  Cga64,  kCga4Palette,         0x01, 0x03, false, false},
    {0x05, Cga4,     320,  200,  2,   40,  25,  8,  Cga64,  kCga4Palette,         0x01, 0x03, false, false},
    {0x06, Cga2,     640,  200,  1,   80,  25,  8,  Cga64,  kTwoColourPalette,    0x01, 0x01, false, false},
    {0x07, Text,     720,  400,  4,   80,  25,  16, Mono64, kMonoTextPalette,     0x0E, 0x0F, false, true},
    {0x0D, Planar,   320,  200,  4,   40,  25,  8,  Cga64,  kCga16Palette,        0x01, 0x0F, false, false},
    {0x0E, Planar,   640,  200,  4,   80,  25,  8,  Cga64,  kCga16Palette,        0x01, 0x0F, false, false},
    {0x0F, Planar,   640,  350,  2,   80,  43,  8,  Mono64, kMonoGraphicsPalette, 0x01, 0x05, false, false},
    {0x10, Planar,   640,  350,  4,   80,  43,  8,  Ega64,  kEgaPalette,          0x01, 0x0F, false, false},
    {0x11, Planar,   640,  480,  1,   80,  60,  8,  Ega64,  kTwoColourPalette,    0x01, 0x01, false, false},
    {0x12, Planar,   640,  480,  4,   80,  60,  8,  Ega64,  kEgaPalette,          0x01, 0x0F, false, false},
    {0x13, Linear8,  320,  200,  8,   40,  25,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, false, false},
    {0x29, Packed4,  800,  600,  4,   100, 75,  8,  Vga256, kIdentityPalette,     0x01, 0x0F, false, false},
    {0x2E, Linear8,  640,  480,  8,   80,  60,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, false, false},
    {0x30, Linear8,  800,  600,  8,   100, 75,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, false, false},
    {0x37, Packed4,  1024, 768,  4,   128, 96,  8,  Vga256, kIdentityPalette,     0x01, 0x0F, false, false},
    {0x38, Linear8,  1024, 768,  8,   128, 96,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, false, false},
    {0x3D, Packed4,  1280, 1024, 4,   160, 128, 8,  Vga256, kIdentityPalette,     0x01, 0x0F, false, false},
    {0x100, Linear8, 640,  400,  8,   80,  50,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false},
    {0x101, Linear8, 640,  480,  8,   80,  60,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false},
    {0x103, Linear8, 800,  600,  8,   100, 75,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false},
    {0x105, Linear8, 1024, 768,  8,   128, 96,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false},
    {0x107, Linear8, 1280, 1024, 8,   160, 128, 8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false},
    // Direct colour: the VBE numbers of 15, 16 and 24 bits, and 120h-123h for 32 bits.
    {0x110, Direct,  640,  480,  15,  80,  60,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k555},
    {0x111, Direct,  640,  480,  16,  80,  60,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k565},
    {0x112, Direct,  640,  480,  24,  80,  60,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k888},
    {0x113, Direct,  800,  600,  15,  100, 75,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k555},
    {0x114, Direct,  800,  600,  16,  100, 75,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k565},
    {0x115, Direct,  800,  600,  24,  100, 75,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k888},
    {0x116, Direct,  1024, 768,  15,  128, 96,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k555},
    {0x117, Direct,  1024, 768,  16,  128, 96,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k565},
    {0x118, Direct,  1024, 768,  24,  128, 96,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k888},
    {0x119, Direct,  1280, 1024, 15,  160, 128, 8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k555},
    {0x11A, Direct,  1280, 1024, 16,  160, 128, 8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k565},
    {0x11B, Direct,  1280, 1024, 24,  160, 128, 8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k888},
    {0x120, Direct,  640,  480,  32,  80,  60,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k8888},
    {0x121, Direct,  800,  600,  32,  100, 75,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k8888},
    {0x122, Direct,  1024, 768,  32,  128, 96,  8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k8888},
    {0x123, Direct,  1280, 1024, 32,  160, 128, 8,  Vga256, kIdentityPalette,     0x41, 0x0F, true,  false, k8888},
};
// clang-format on

}  // namespace

const VideoMode* FindVideoMode(uint16_t number) {
  for (const VideoMode& mode : kModes)
    if (mode.number == number) return &mode;
  return nullptr;
}

}  // namespace platform
