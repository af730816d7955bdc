// The SAUCE reader: the record from a file's last 128 bytes, its fields,
// and the comment block before it.
#include "sauce/sauce.h"

#include <cstring>

namespace zirconia {
namespace {

constexpr uint32_t kCommentIdBytes = 5;

// The comment block's first byte, when the record announces one that is
// there; else the record's.
uint32_t CommentBlockStart(ByteSource& source, const SauceRecord& record) {
  const uint32_t recordAt = source.Size() - static_cast<uint32_t>(kSauceRecordBytes);
  const uint32_t blockBytes =
      kCommentIdBytes + uint32_t{record.CommentCount()} * kSauceCommentBytes;
  if (record.CommentCount() == 0 || recordAt < blockBytes) return recordAt;
  std::array<uint8_t, kCommentIdBytes> id{};
  if (source.ReadAt(recordAt - blockBytes, id.data(), kCommentIdBytes) == kCommentIdBytes &&
      std::memcmp(id.data(), "COMNT", kCommentIdBytes) == 0)
    return recordAt - blockBytes;
  return recordAt;
}

}  // namespace

void TrimRight(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

std::string FieldToText(const uint8_t* field, std::size_t n) {
  std::string text(reinterpret_cast<const char*>(field), n);
  TrimRight(text);
  return text;
}

LetterSpacing SauceLetterSpacing(uint8_t flags) {
  return static_cast<LetterSpacing>((flags >> 1) & 0x03);
}
AspectRatio SauceAspectRatio(uint8_t flags) {
  return static_cast<AspectRatio>((flags >> 3) & 0x03);
}

std::string SauceRecord::Text(std::size_t offset, std::size_t n) const {
  return FieldToText(bytes.data() + offset, n);
}

uint32_t SauceRecord::FileSize() const {
  return uint32_t{Word(kSauceFileSizeOffset)} | uint32_t{Word(kSauceFileSizeOffset + 2)} << 16;
}

std::string SauceRecord::FontName() const {
  std::string name(reinterpret_cast<const char*>(bytes.data() + kSauceFontOffset), kSauceFontBytes);
  name.resize(std::min(name.size(), name.find('\0')));
  TrimRight(name);
  return name;
}

std::optional<SauceRecord> ParseSauce(std::span<const uint8_t> fileEnd) {
  if (fileEnd.size() < kSauceRecordBytes) return std::nullopt;
  const std::span<const uint8_t> last = fileEnd.last(kSauceRecordBytes);
  if (std::memcmp(last.data() + kSauceIdOffset, "SAUCE", kSauceIdBytes) != 0) return std::nullopt;
  SauceRecord record;
  std::memcpy(record.bytes.data(), last.data(), kSauceRecordBytes);
  return record;
}

std::optional<SauceRecord> ReadSauce(ByteSource& source) {
  const uint32_t size = source.Size();
  std::array<uint8_t, kSauceRecordBytes> last{};
  if (size < kSauceRecordBytes ||
      source.ReadAt(size - kSauceRecordBytes, last.data(), kSauceRecordBytes) != kSauceRecordBytes)
    return std::nullopt;
  return ParseSauce(last);
}

std::optional<SauceRecord> ReadSauce(std::string_view fileName) {
  DosSource source(fileName);
  if (!source.IsOpen()) return std::nullopt;
  return ReadSauce(source);
}

uint32_t SauceDataEnd(ByteSource& source, const SauceRecord& record) {
  if (source.Size() < kSauceRecordBytes) return source.Size();
  return CommentBlockStart(source, record);
}

uint32_t SauceContentSize(ByteSource& source, const SauceRecord& record) {
  uint32_t end = SauceDataEnd(source, record);
  uint8_t last = 0;
  if (end > 0 && source.ReadAt(end - 1, &last, 1) == 1 && last == 0x1A) --end;
  return end;
}

std::vector<std::string> ReadSauceComments(ByteSource& source, const SauceRecord& record) {
  std::vector<std::string> lines;
  if (record.CommentCount() == 0 || source.Size() < kSauceRecordBytes) return lines;
  const uint32_t block = CommentBlockStart(source, record);
  if (block == source.Size() - kSauceRecordBytes) return lines;
  std::vector<uint8_t> text(uint32_t{record.CommentCount()} * kSauceCommentBytes);
  if (source.ReadAt(block + kCommentIdBytes, text.data(), static_cast<uint32_t>(text.size())) !=
      text.size())
    return lines;
  for (std::size_t i = 0; i < text.size(); i += kSauceCommentBytes)
    lines.push_back(FieldToText(text.data() + i, kSauceCommentBytes));
  return lines;
}

}  // namespace zirconia
