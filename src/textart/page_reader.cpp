// The decoders' reader, row builder and the pieces every format shares.
#include "textart/page_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "sauce/sauce.h"

namespace zirconia {

SourceReader::SourceReader(ByteSource& source, uint32_t start, uint32_t end)
    : source_(source), position_(std::min(start, end)), end_(end) {}

bool SourceReader::Byte(uint8_t& out) {
  if (position_ >= end_) return false;
  if (position_ < blockStart_ || position_ >= blockStart_ + blockBytes_) {
    blockStart_ = position_;
    blockBytes_ = source_.ReadAt(position_, block_.data(),
                                 std::min<uint32_t>(block_.size(), end_ - position_));
    if (blockBytes_ == 0) {
      end_ = position_;  // the file is shorter than it said
      return false;
    }
  }
  out = block_[position_ - blockStart_];
  ++position_;
  return true;
}

bool SourceReader::Word(uint16_t& out) {
  uint8_t low = 0;
  uint8_t high = 0;
  if (!Byte(low) || !Byte(high)) return false;
  out = static_cast<uint16_t>(low | high << 8);
  return true;
}

bool SourceReader::Bytes(uint8_t* out, uint32_t count) {
  if (Left() < count) {
    position_ = end_;
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (!Byte(out[i])) return false;
  }
  return true;
}

RowBuilder::RowBuilder(PageSink& sink, uint16_t width, int32_t height)
    : sink_(sink), width_(width), height_(height), cells_(std::size_t{width} * 2) {}

void RowBuilder::Put(uint8_t character, uint8_t attribute) {
  if (Full()) return;
  cells_[column_ * 2] = character;
  cells_[column_ * 2 + 1] = attribute;
  if (++column_ == width_) {
    sink_.PutRow(row_++, cells_.data());
    column_ = 0;
  }
}

void RowBuilder::Repeat(uint8_t character, uint8_t attribute, uint32_t count) {
  for (uint32_t i = 0; i < count && !Full(); ++i) Put(character, attribute);
}

int32_t RowBuilder::Finish() {
  if (column_ > 0 && !Full()) {
    while (column_ > 0) Put(kBlankCharacter, kBlankAttribute);
  }
  return row_;
}

DecodeResult Finished(RowBuilder& rows, int32_t height) {
  const int32_t got = rows.Finish();
  return {got < height ? TextArtStatus::Truncated : TextArtStatus::Ok, got};
}

bool Shown(const DecodeResult& result) {
  return (result.status == TextArtStatus::Ok || result.status == TextArtStatus::Truncated) &&
         result.rows > 0;
}

SauceTail ReadSauceTail(ByteSource& source) {
  SauceTail tail;
  tail.dataEnd = source.Size();
  const std::optional<SauceRecord> record = ReadSauce(source);
  if (!record) return tail;
  tail.present = true;
  tail.dataType = record->DataType();
  tail.fileType = record->FileType();
  tail.flags = record->Flags();
  tail.dataEnd = SauceDataEnd(source, *record);
  return tail;
}

std::vector<uint8_t> FitFont(const std::vector<uint8_t>& font, uint16_t glyphs, uint8_t fromHeight,
                             uint8_t height) {
  std::vector<uint8_t> fitted(std::size_t{glyphs} * height);
  if (fromHeight == 0 || font.size() < std::size_t{glyphs} * fromHeight) return fitted;
  for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
    for (std::size_t line = 0; line < height; ++line) {
      fitted[glyph * height + line] = font[glyph * fromHeight + line * fromHeight / height];
    }
  }
  return fitted;
}

}  // namespace zirconia
