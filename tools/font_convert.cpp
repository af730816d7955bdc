// Build-time converter: turns pixel fonts shipped as TrueType outlines (each
// dot drawn as a square on a grid) into the ROM font tables of the emulated
// adapter. For every CP437 code it looks up the glyph of the code's Unicode
// character, samples the outline at the centre of each dot of the cell and
// packs the dots into one byte per scan line (bit 7 leftmost).
//
//   font_convert OUT.cpp NAME ROWS FONT.ttf [NAME ROWS FONT.ttf ...]
//
// writes OUT.cpp defining `const std::array<uint8_t, 256 * ROWS> NAME` in
// namespace platform for each font. Any malformed font or a CP437 character
// without a glyph fails the build with a message.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fonts/cp437.h"

namespace {

struct Point {
  int x = 0;
  int y = 0;
};
using Contour = std::vector<Point>;

// Big-endian reads from the font file, each checked against its size.
class FontFile {
 public:
  explicit FontFile(const std::string& path) : path_(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("cannot open");
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  uint8_t U8(std::size_t at) const {
    if (at >= bytes_.size()) Fail("read past the end");
    return static_cast<uint8_t>(bytes_[at]);
  }
  uint16_t U16(std::size_t at) const { return static_cast<uint16_t>(U8(at) << 8 | U8(at + 1)); }
  int16_t S16(std::size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(std::size_t at) const { return uint32_t{U16(at)} << 16 | U16(at + 2); }
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error(path_ + ": " + what);
  }

 private:
  std::string path_;
  std::string bytes_;
};

class TrueTypeFont {
 public:
  explicit TrueTypeFont(const std::string& path) : file_(path) {
    uint16_t tableCount = file_.U16(4);
    for (uint16_t i = 0; i < tableCount; ++i) {
      std::size_t record = 12 + 16u * i;
      std::string tag;
      for (int k = 0; k < 4; ++k) tag += static_cast<char>(file_.U8(record + k));
      tables_[tag] = file_.U32(record + 8);
    }
    unitsPerEm_ = file_.U16(Table("head") + 18);
    longLoca_ = file_.S16(Table("head") + 50) != 0;
    ascender_ = file_.S16(Table("hhea") + 4);
    descender_ = file_.S16(Table("hhea") + 6);
    glyphCount_ = file_.U16(Table("maxp") + 4);
    FindCharacterMap();
  }

  int ascender() const { return ascender_; }
  int descender() const { return descender_; }

  // Glyph index of a Unicode character through the format-4 map; 0 = none.
  uint16_t GlyphOf(char32_t code) const {
    if (code > 0xFFFF) return 0;
    std::size_t map = cmap_;
    uint16_t segments = file_.U16(map + 6) / 2;
    std::size_t ends = map + 14;
    std::size_t starts = ends + 2u * segments + 2;
    std::size_t deltas = starts + 2u * segments;
    std::size_t rangeOffsets = deltas + 2u * segments;
    for (uint16_t s = 0; s < segments; ++s) {
      if (file_.U16(ends + 2u * s) < code) continue;
      uint16_t start = file_.U16(starts + 2u * s);
      if (start > code) return 0;
      uint16_t delta = file_.U16(deltas + 2u * s);
      uint16_t rangeOffset = file_.U16(rangeOffsets + 2u * s);
      if (rangeOffset == 0) return static_cast<uint16_t>(code + delta);
      std::size_t at = rangeOffsets + 2u * s + rangeOffset + 2u * (code - start);
      uint16_t glyph = file_.U16(at);
      return glyph == 0 ? 0 : static_cast<uint16_t>(glyph + delta);
    }
    return 0;
  }

  // The outline of a glyph, composites resolved (translations only).
  std::vector<Contour> Outline(uint16_t glyph, int depth = 0) const {
    if (glyph >= glyphCount_) file_.Fail("glyph index out of range");
    if (depth > 8) file_.Fail("composite glyphs nested too deep");
    std::size_t loca = Table("loca");
    std::size_t begin =
        longLoca_ ? file_.U32(loca + 4u * glyph) : 2u * file_.U16(loca + 2u * glyph);
    std::size_t end =
        longLoca_ ? file_.U32(loca + 4u * glyph + 4) : 2u * file_.U16(loca + 2u * glyph + 2);
    if (end <= begin) return {};  // an empty glyph (the space)
    std::size_t at = Table("glyf") + begin;
    int16_t contourCount = file_.S16(at);
    return contourCount >= 0 ? SimpleOutline(at, contourCount) : CompositeOutline(at, depth);
  }

  // The unit size of one dot for a font `rows` dots high.
  int DotSize(int rows) const {
    int height = ascender_ - descender_;
    if (rows <= 0 || height % rows != 0) file_.Fail("cell height does not divide the font");
    (void)unitsPerEm_;
    return height / rows;
  }

 private:
  std::size_t Table(const std::string& tag) const {
    auto it = tables_.find(tag);
    if (it == tables_.end()) file_.Fail("no '" + tag + "' table");
    return it->second;
  }

  void FindCharacterMap() {
    std::size_t cmap = Table("cmap");
    uint16_t count = file_.U16(cmap + 2);
    for (uint16_t i = 0; i < count; ++i) {
      std::size_t record = cmap + 4 + 8u * i;
      uint16_t platform = file_.U16(record);
      uint16_t encoding = file_.U16(record + 2);
      std::size_t sub = cmap + file_.U32(record + 4);
      bool unicode = platform == 0 || (platform == 3 && encoding == 1);
      if (unicode && file_.U16(sub) == 4) {
        cmap_ = sub;
        return;
      }
    }
    file_.Fail("no Unicode character map of format 4");
  }

  std::vector<Contour> SimpleOutline(std::size_t at, int contourCount) const {
    std::vector<int> lastPoints;
    std::size_t p = at + 10;
    for (int c = 0; c < contourCount; ++c, p += 2) lastPoints.push_back(file_.U16(p));
    int pointCount = lastPoints.empty() ? 0 : lastPoints.back() + 1;
    p += 2 + file_.U16(p);  // skip the instructions
    std::vector<uint8_t> flags;
    while (static_cast<int>(flags.size()) < pointCount) {
      uint8_t flag = file_.U8(p++);
      flags.push_back(flag);
      if (flag & 0x08) {
        for (int r = file_.U8(p++); r > 0; --r) flags.push_back(flag);
      }
    }
    flags.resize(pointCount);
    std::vector<Point> points(pointCount);
    // All x deltas, then all y deltas: a short (one-byte) flag and a flag
    // that means "positive" for a short delta and "unchanged" for a long one.
    auto readAxis = [&](uint8_t shortFlag, uint8_t sameFlag, int Point::*axis) {
      int value = 0;
      for (int i = 0; i < pointCount; ++i) {
        if (flags[i] & shortFlag) {
          int delta = file_.U8(p++);
          value += (flags[i] & sameFlag) ? delta : -delta;
        } else if (!(flags[i] & sameFlag)) {
          value += file_.S16(p);
          p += 2;
        }
        points[i].*axis = value;
      }
    };
    readAxis(0x02, 0x10, &Point::x);
    readAxis(0x04, 0x20, &Point::y);
    std::vector<Contour> contours;
    int first = 0;
    for (int last : lastPoints) {
      if (last < first || last >= pointCount) file_.Fail("bad contour end");
      // Dot fonts are made of straight edges only; a curve point would mean
      // the outline is not a grid of squares.
      for (int i = first; i <= last; ++i)
        if (!(flags[i] & 0x01)) file_.Fail("curved outline in a dot font");
      contours.emplace_back(points.begin() + first, points.begin() + last + 1);
      first = last + 1;
    }
    return contours;
  }

  std::vector<Contour> CompositeOutline(std::size_t at, int depth) const {
    std::vector<Contour> contours;
    std::size_t p = at + 10;
    for (bool more = true; more;) {
      uint16_t flags = file_.U16(p);
      uint16_t component = file_.U16(p + 2);
      p += 4;
      int dx = 0;
      int dy = 0;
      if (flags & 0x0001) {
        dx = file_.S16(p);
        dy = file_.S16(p + 2);
        p += 4;
      } else {
        dx = static_cast<int8_t>(file_.U8(p));
        dy = static_cast<int8_t>(file_.U8(p + 1));
        p += 2;
      }
      if (!(flags & 0x0002) || (flags & (0x0008 | 0x0040 | 0x0080)))
        file_.Fail("composite glyph with point matching or scaling");
      for (Contour contour : Outline(component, depth + 1)) {
        for (Point& point : contour) {
          point.x += dx;
          point.y += dy;
        }
        contours.push_back(std::move(contour));
      }
      more = flags & 0x0020;
    }
    return contours;
  }

  FontFile file_;
  std::map<std::string, std::size_t> tables_;
  std::size_t cmap_ = 0;
  int unitsPerEm_ = 0;
  bool longLoca_ = false;
  int ascender_ = 0;
  int descender_ = 0;
  int glyphCount_ = 0;
};

// Non-zero winding rule: is (x, y) inside the outline?
bool Inside(const std::vector<Contour>& contours, double x, double y) {
  int winding = 0;
  for (const Contour& contour : contours) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const Point& a = contour[i];
      const Point& b = contour[(i + 1) % contour.size()];
      if ((a.y <= y) == (b.y <= y)) continue;
      double crossX = a.x + (y - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
      if (crossX > x) winding += b.y > a.y ? 1 : -1;
    }
  }
  return winding != 0;
}

std::vector<uint8_t> ConvertFont(const std::string& path, int rows) {
  TrueTypeFont font(path);
  int dot = font.DotSize(rows);
  std::vector<uint8_t> table(256u * rows, 0);
  for (int code = 1; code < 256; ++code) {
    char32_t unicode = platform::kCp437ToUnicode[code];
    uint16_t glyph = font.GlyphOf(unicode);
    if (glyph == 0) {
      throw std::runtime_error(path + ": no glyph for CP437 code " + std::to_string(code));
    }
    std::vector<Contour> outline = font.Outline(glyph);
    for (int row = 0; row < rows; ++row) {
      uint8_t bits = 0;
      double y = font.ascender() - (row + 0.5) * dot;
      for (int column = 0; column < 8; ++column) {
        if (Inside(outline, (column + 0.5) * dot, y)) bits |= static_cast<uint8_t>(0x80 >> column);
      }
      table[code * rows + row] = bits;
    }
  }
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 2) % 3 != 0) {
    std::fprintf(stderr, "usage: %s OUT.cpp NAME ROWS FONT.ttf [NAME ROWS FONT.ttf ...]\n",
                 argv[0]);
    return 2;
  }
  try {
    std::ostringstream out;
    out << "// Generated by tools/font_convert.cpp from installed pixel fonts; do not edit.\n"
        << "#include \"platform/fonts/rom_fonts.h\"\n\nnamespace platform {\n";
    for (int arg = 2; arg + 2 < argc; arg += 3) {
      std::string name = argv[arg];
      int rows = std::stoi(argv[arg + 1]);
      std::vector<uint8_t> table = ConvertFont(argv[arg + 2], rows);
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
