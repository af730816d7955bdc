// Test support for the text-art decoders: builders of small files in each
// format, a SAUCE record, and a sink that keeps what a decoder hands over.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "textart/text_art.h"

namespace zctest {

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}
inline void Word(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// A SAUCE record (with the end-of-file byte and `comments` comment lines
// before it) for data of `dataSize` bytes.
inline Bytes SauceTail(uint8_t dataType, uint8_t fileType, uint8_t flags, uint32_t dataSize,
                       uint8_t comments = 0) {
  Bytes out;
  out.reserve(1 + 5 + std::size_t{comments} * 64 + 128);
  out.push_back(0x1A);
  if (comments > 0) {
    const std::string id = "COMNT";
    out.insert(out.end(), id.begin(), id.end());
    out.insert(out.end(), std::size_t{comments} * 64, ' ');
  }
  Bytes record(128, ' ');
  const std::string head = "SAUCE00";
  std::copy(head.begin(), head.end(), record.begin());
  for (int i = 0; i < 4; ++i) record[90 + i] = static_cast<uint8_t>(dataSize >> (8 * i));
  record[94] = dataType;
  record[95] = fileType;
  for (int i = 96; i < 104; ++i) record[i] = 0;
  record[104] = comments;
  record[105] = flags;
  Append(out, record);
  return out;
}

// Cells numbered so that each shows where it came from: character 'a' + k
// and attribute k for cell k (mod 26 and 256).
inline Bytes NumberedCells(int count) {
  Bytes out;
  for (int k = 0; k < count; ++k) {
    out.push_back(static_cast<uint8_t>('a' + k % 26));
    out.push_back(static_cast<uint8_t>(k));
  }
  return out;
}

struct XBinHeader {
  uint16_t width = 80;
  uint16_t height = 1;
  uint8_t fontHeight = 16;
  uint8_t flags = 0;
};

inline Bytes XBinFile(const XBinHeader& header, const Bytes& palette, const Bytes& font,
                      const Bytes& cells) {
  Bytes out{'X', 'B', 'I', 'N', 0x1A};
  Word(out, header.width);
  Word(out, header.height);
  out.push_back(header.fontHeight);
  out.push_back(header.flags);
  Append(out, palette);
  Append(out, font);
  Append(out, cells);
  return out;
}

// IDF: header with the extent, cells as given, then font and palette.
inline Bytes IdfFile(uint16_t x2, const Bytes& cells, const Bytes& font, const Bytes& palette) {
  Bytes out{0x04, '1', '.', '4'};
  Word(out, 0);
  Word(out, 0);
  Word(out, x2);
  Word(out, 24);
  Append(out, cells);
  Append(out, font);
  Append(out, palette);
  return out;
}

inline Bytes AdfFile(const Bytes& palette, const Bytes& font, const Bytes& cells) {
  Bytes out{1};
  Append(out, palette);
  Append(out, font);
  Append(out, cells);
  return out;
}

// A font whose glyph g has every line equal to g's low byte + line.
inline Bytes CountingFont(int glyphs, int height) {
  Bytes out;
  for (int g = 0; g < glyphs; ++g)
    for (int line = 0; line < height; ++line) out.push_back(static_cast<uint8_t>(g + line));
  return out;
}

// Palette levels 0-63 that differ per entry.
inline Bytes RampPalette(int entries) {
  Bytes out;
  for (int i = 0; i < entries; ++i) {
    out.push_back(static_cast<uint8_t>(i % 64));
    out.push_back(static_cast<uint8_t>((i * 2) % 64));
    out.push_back(static_cast<uint8_t>(63 - i % 64));
  }
  return out;
}

// What a decoder handed over: the page facts and every row.
class RecordingSink final : public zirconia::PageSink {
 public:
  bool refuse = false;
  int beginCalls = 0;
  zirconia::PageInfo info;
  std::vector<Bytes> rows;
  std::vector<Bytes> colourRows;  // what PutColourRow gave, row by row

  bool BeginPage(const zirconia::PageInfo& page) override {
    ++beginCalls;
    info = page;
    return !refuse;
  }
  void PutRow(int32_t row, const uint8_t* cells) override {
    EXPECT_EQ(row, static_cast<int32_t>(rows.size()));
    EXPECT_LT(row, info.height);
    rows.emplace_back(cells, cells + std::size_t{info.width} * 2);
  }
  void PutColourRow(int32_t row, const uint8_t* colours) override {
    EXPECT_EQ(row + 1, static_cast<int32_t>(rows.size())) << "after the row's cells";
    colourRows.emplace_back(colours, colours + std::size_t{info.width} * 2);
  }
  // Character and attribute of a cell, as "ca" bytes.
  std::pair<uint8_t, uint8_t> Cell(std::size_t row, std::size_t column) const {
    return {rows.at(row).at(column * 2), rows.at(row).at(column * 2 + 1)};
  }
};

}  // namespace zctest
