// Build-time converter: copies the character generator tables out of a VGA
// BIOS image (a raw option ROM as Debian ships them for emulators) into the
// ROM font tables of the emulated adapter.
//
//   font_convert OUT.cpp ROM.bin [--ibm-glyphs FONT.ttf] NAME ROWS [NAME ROWS ...]
//
// writes OUT.cpp defining `const std::array<uint8_t, 256 * ROWS> NAME` in
// namespace platform for each table. A table is found by what it holds, not
// where: 256 glyphs of ROWS bytes in CP437 order whose glyph 00h is blank,
// 01h the smiling face and 02h its inverse, 20h blank and DBh the full block.
// No such table, or more than one that differ, fails the build with a message.
//
// The free BIOS image's 8x16 table re-draws 19 glyphs in full 8-dot width
// where the IBM ROM draws them 7 dots wide (the digit 0, M, T, V-Z, m, v-x
// and a few symbols). With --ibm-glyphs those 19 are taken from a pixel font
// converted from the IBM ROM, rasterised by FreeType at its 16-pixel size;
// each must come out as a clean one-bit bitmap inside the 8x16 cell, or the
// build fails.
#include <ft2build.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include FT_FREETYPE_H

#include "platform/fonts/cp437.h"

namespace {

// The CP437 codes whose 8x16 glyphs the pixel font gives.
constexpr std::array<uint8_t, 19> kIbmGlyphCodes = {0x1D, 0x30, 0x4D, 0x54, 0x56, 0x57, 0x58,
                                                    0x59, 0x5A, 0x6D, 0x76, 0x77, 0x78, 0x91,
                                                    0x9B, 0x9D, 0x9E, 0xAB, 0xAC};

constexpr int kCellRows = 16;
constexpr int kCellDots = 8;

// One 8x16 glyph of `face` (sized to 16 pixels), placed in the cell by the
// font's ascent as the ROM's baseline.
std::array<uint8_t, kCellRows> RasteriseGlyph(FT_Face face, uint8_t code) {
  const char32_t codePoint = platform::kCp437ToUnicode[code];
  auto fail = [&](const std::string& why) {
    char name[16];
    std::snprintf(name, sizeof name, "%02Xh", code);
    return std::runtime_error("glyph " + std::string(name) + ": " + why);
  };
  FT_UInt index = FT_Get_Char_Index(face, codePoint);
  if (index == 0) throw fail("not in the font");
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
    throw fail("cannot be rendered");
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const int top = static_cast<int>(face->size->metrics.ascender >> 6) - slot->bitmap_top;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) throw fail("not a one-bit bitmap");
  if ((slot->advance.x >> 6) != kCellDots) throw fail("not 8 dots wide");
  if (slot->bitmap_left < 0 || slot->bitmap_left + static_cast<int>(bitmap.width) > kCellDots ||
      top < 0 || top + static_cast<int>(bitmap.rows) > kCellRows)
    throw fail("does not fit the 8x16 cell");
  std::array<uint8_t, kCellRows> glyph{};
  for (unsigned row = 0; row < bitmap.rows; ++row)
    glyph[static_cast<std::size_t>(top) + row] = static_cast<uint8_t>(
        bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch)] >> slot->bitmap_left);
  return glyph;
}

// Puts the pixel font's glyphs for kIbmGlyphCodes into an 8x16 table.
void ReplaceIbmGlyphs(std::vector<uint8_t>& table, const std::string& fontPath) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType does not start");
  FT_Face face = nullptr;
  try {
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0)
      throw std::runtime_error(fontPath + ": cannot open as a font");
    if (FT_Set_Pixel_Sizes(face, 0, kCellRows) != 0)
      throw std::runtime_error(fontPath + ": cannot be sized to 16 pixels");
    for (uint8_t code : kIbmGlyphCodes) {
      std::array<uint8_t, kCellRows> glyph = RasteriseGlyph(face, code);
      std::memcpy(table.data() + code * kCellRows, glyph.data(), glyph.size());
    }
  } catch (const std::runtime_error& error) {
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    throw std::runtime_error(fontPath + ": " + error.what());
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// The smiling faces 01h and 02h (the inverse face), as every PC ROM draws
// them: eight rows, and in 14- and 16-row cells with blank rows around and
// middle rows doubled.
constexpr std::array<uint8_t, 8> kFace8 = {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E};
constexpr std::array<uint8_t, 8> kInverseFace8 = {0x7E, 0xFF, 0xDB, 0xFF, 0xC3, 0xE7, 0xFF, 0x7E};
constexpr std::array<uint8_t, 14> kFace14 = {0x00, 0x00, 0x7E, 0x81, 0xA5, 0x81, 0x81,
                                             0xBD, 0x99, 0x81, 0x7E, 0x00, 0x00, 0x00};
constexpr std::array<uint8_t, 14> kInverseFace14 = {0x00, 0x00, 0x7E, 0xFF, 0xDB, 0xFF, 0xFF,
                                                    0xC3, 0xE7, 0xFF, 0x7E, 0x00, 0x00, 0x00};
constexpr std::array<uint8_t, 16> kFace16 = {0x00, 0x00, 0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD,
                                             0x99, 0x81, 0x81, 0x7E, 0x00, 0x00, 0x00, 0x00};
constexpr std::array<uint8_t, 16> kInverseFace16 = {0x00, 0x00, 0x7E, 0xFF, 0xDB, 0xFF, 0xFF, 0xC3,
                                                    0xE7, 0xFF, 0xFF, 0x7E, 0x00, 0x00, 0x00, 0x00};

bool IsFace(const uint8_t* glyph, int rows, bool inverse) {
  const uint8_t* face = rows == 8    ? (inverse ? kInverseFace8.data() : kFace8.data())
                        : rows == 14 ? (inverse ? kInverseFace14.data() : kFace14.data())
                                     : (inverse ? kInverseFace16.data() : kFace16.data());
  return std::memcmp(glyph, face, static_cast<std::size_t>(rows)) == 0;
}

bool IsTable(const std::vector<uint8_t>& rom, std::size_t at, int rows) {
  const std::size_t size = 256u * rows;
  if (at + size > rom.size()) return false;
  const uint8_t* table = rom.data() + at;
  auto glyph = [&](int code) { return table + code * rows; };
  for (int r = 0; r < rows; ++r) {
    if (glyph(0x00)[r] != 0 || glyph(0x20)[r] != 0) return false;
  }
  if (!IsFace(glyph(0x01), rows, false) || !IsFace(glyph(0x02), rows, true)) return false;
  // The full block fills every row of the cell.
  for (int r = 0; r < rows; ++r)
    if (glyph(0xDB)[r] != 0xFF) return false;
  return true;
}

std::vector<uint8_t> FindTable(const std::vector<uint8_t>& rom, const std::string& path, int rows) {
  if (rows != 8 && rows != 14 && rows != 16)
    throw std::runtime_error("only 8-, 14- and 16-row tables can be recognised, not " +
                             std::to_string(rows));
  std::vector<uint8_t> found;
  for (std::size_t at = 0; at + 256u * rows <= rom.size(); ++at) {
    if (!IsTable(rom, at, rows)) continue;
    std::vector<uint8_t> table(rom.begin() + static_cast<std::ptrdiff_t>(at),
                               rom.begin() + static_cast<std::ptrdiff_t>(at + 256u * rows));
    if (!found.empty() && found != table)
      throw std::runtime_error(path + ": two different " + std::to_string(rows) +
                               "-row character tables");
    found = std::move(table);
  }
  if (found.empty())
    throw std::runtime_error(path + ": no " + std::to_string(rows) +
                             "-row character table in CP437 order found");
  return found;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  int firstTable = 3;
  std::string ibmFont;
  if (argc > 4 && std::string(argv[3]) == "--ibm-glyphs") {
    ibmFont = argv[4];
    firstTable = 5;
  }
  if (argc < firstTable + 2 || (argc - firstTable) % 2 != 0) {
    std::fprintf(stderr,
                 "usage: %s OUT.cpp ROM.bin [--ibm-glyphs FONT.ttf] NAME ROWS [NAME ROWS ...]\n",
                 argv[0]);
    return 2;
  }
  try {
    std::vector<uint8_t> rom = ReadFile(argv[2]);
    std::ostringstream out;
    out << "// Generated by tools/font_convert.cpp from " << argv[2];
    if (!ibmFont.empty()) out << " and " << ibmFont;
    out << "; do not edit.\n"
        << "#include \"platform/fonts/rom_fonts.h\"\n\nnamespace platform {\n";
    for (int arg = firstTable; arg + 1 < argc; arg += 2) {
      std::string name = argv[arg];
      int rows = std::stoi(argv[arg + 1]);
      std::vector<uint8_t> table = FindTable(rom, argv[2], rows);
      if (rows == kCellRows && !ibmFont.empty()) ReplaceIbmGlyphs(table, ibmFont);
      out << "\nconst std::array<uint8_t, " << table.size() << "> " << name << " = {\n";
      for (std::size_t i = 0; i < table.size(); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X,", table[i]);
        out << (i % static_cast<std::size_t>(rows) == 0 ? "    " : " ") << hex;
        if (i % static_cast<std::size_t>(rows) == static_cast<std::size_t>(rows) - 1) out << '\n';
      }
      out << "};\n";
    }
    out << "\n}  // namespace platform\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    if (!file) throw std::runtime_error(std::string(argv[1]) + ": cannot write");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "font_convert: %s\n", error.what());
    return 1;
  }
  return 0;
}
