// The readable source form of a built-in text screen, and its encoder into
// the crunched image byte code.
//
// An art file is UTF-8 text. Lines starting with '#' are comments. It holds,
// in this order:
//   size W H                 the grid's width (at most 80) and height
//   colour K AA              a colour key: one ASCII character K stands for
//                            the attribute AA (two hex digits); repeatable
//   text                     then H lines of W cells between '|' marks, each
//                            cell a CP437 glyph written as its Unicode
//                            character
//   colours                  then H lines of W colour keys between '|' marks
//
// Header-only, so that the build-time converter and the tests share it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace screenart {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0;
  friend bool operator==(Cell, Cell) = default;
};

struct Grid {
  int width = 0;
  int height = 0;
  std::vector<Cell> cells;  // row by row
  const Cell& At(int column, int row) const { return cells[row * width + column]; }
};

// CP437 glyphs by code, as Unicode: 00h-1Fh and 7Fh-FFh (20h-7Eh are ASCII).
inline const char32_t* Cp437Low() {
  return U" \u263A\u263B\u2665\u2666\u2663\u2660\u2022\u25D8\u25CB\u25D9\u2642\u2640\u266A"
         U"\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8\u2191\u2193\u2192"
         U"\u2190\u221F\u2194\u25B2\u25BC";
}
inline const char32_t* Cp437High() {
  return U"\u2302"
         U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
         U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
         U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
}

inline std::optional<uint8_t> ToCp437(char32_t glyph) {
  if (glyph >= 0x20 && glyph < 0x7F) return static_cast<uint8_t>(glyph);
  for (int i = 1; i < 32; ++i)
    if (Cp437Low()[i] == glyph) return static_cast<uint8_t>(i);
  for (int i = 0; i < 129; ++i)
    if (Cp437High()[i] == glyph) return static_cast<uint8_t>(0x7F + i);
  return std::nullopt;
}

inline std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<uint8_t>(text[i]);
    int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    char32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    out.push_back(code);
    i += extra + 1;
  }
  return out;
}

// Parses an art file; on failure gives nullopt and says why in `error`.
inline std::optional<Grid> ParseArt(const std::string& source, std::string& error) {
  std::istringstream in(source);
  std::string line;
  Grid grid;
  std::map<char32_t, uint8_t> colours;
  std::vector<std::u32string> textRows, colourRows;
  std::vector<std::u32string>* section = nullptr;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "size") {
      words >> grid.width >> grid.height;
      if (grid.width < 1 || grid.width > 80 || grid.height < 1 || grid.height > 50)
        return fail("bad size");
    } else if (word == "colour") {
      std::string key, value;
      words >> key >> value;
      std::u32string k = DecodeUtf8(key);
      if (k.size() != 1 || value.size() != 2) return fail("bad colour");
      colours[k[0]] = static_cast<uint8_t>(std::stoi(value, nullptr, 16));
    } else if (word == "text") {
      section = &textRows;
    } else if (word == "colours") {
      section = &colourRows;
    } else if (line[0] == '|' && section != nullptr) {
      std::u32string row = DecodeUtf8(line);
      if (row.size() != static_cast<std::size_t>(grid.width) + 2 || row.back() != U'|')
        return fail("row is not " + std::to_string(grid.width) + " cells between '|' marks");
      section->push_back(row.substr(1, grid.width));
    } else {
      return fail("unexpected line");
    }
  }
  if (static_cast<int>(textRows.size()) != grid.height ||
      static_cast<int>(colourRows.size()) != grid.height) {
    return fail("expected " + std::to_string(grid.height) + " text and colour rows");
  }
  for (int r = 0; r < grid.height; ++r) {
    for (int c = 0; c < grid.width; ++c) {
      lineNumber = r + 1;
      std::optional<uint8_t> character = ToCp437(textRows[r][c]);
      if (!character) return fail("no CP437 glyph in text row, column " + std::to_string(c + 1));
      auto colour = colours.find(colourRows[r][c]);
      if (colour == colours.end())
        return fail("unknown colour key in colour row, column " + std::to_string(c + 1));
      grid.cells.push_back(Cell{*character, colour->second});
    }
  }
  return grid;
}

// Crunches a grid: colour codes where the attribute changes, runs of 25
// (spaces) and 26 (any byte, and every byte below 32, which would otherwise
// read as a code), and a next-row code after each row.
inline std::vector<uint8_t> Crunch(const Grid& grid) {
  std::vector<uint8_t> out;
  uint8_t attribute = 0;
  for (int r = 0; r < grid.height; ++r) {
    for (int c = 0; c < grid.width;) {
      const Cell cell = grid.At(c, r);
      if ((cell.attribute & 0x0F) != (attribute & 0x0F)) out.push_back(cell.attribute & 0x0F);
      if ((cell.attribute & 0x70) != (attribute & 0x70))
        out.push_back(static_cast<uint8_t>(16 + ((cell.attribute >> 4) & 7)));
      if ((cell.attribute ^ attribute) & 0x80) out.push_back(27);
      attribute = cell.attribute;
      int run = 1;
      while (c + run < grid.width && run < 256 && grid.At(c + run, r) == cell) ++run;
      if (cell.character == ' ' && run >= 3) {
        out.insert(out.end(), {25, static_cast<uint8_t>(run - 1)});
      } else if (run >= 4 || cell.character < 32) {
        out.insert(out.end(), {26, static_cast<uint8_t>(run - 1), cell.character});
      } else {
        out.insert(out.end(), run, cell.character);
      }
      c += run;
    }
    out.push_back(24);
  }
  return out;
}

}  // namespace screenart
