// The SAUCE reader: one open, a 5-byte probe of the record's ID, and the
// whole 128-byte record only when the ID matches. Files are read-only and
// closed on every path.
#include "sauce/sauce.h"

#include <string_view>

#include "platform/pc.h"

namespace zirconia {
namespace {

struct SauceState {
  SauceRecord buffer{};
};

SauceState sauce;

uint16_t Little16(std::size_t offset) {
  return static_cast<uint16_t>(sauce.buffer[offset] | sauce.buffer[offset + 1] << 8);
}

}  // namespace

void InitSauceModule() {
  sauce = SauceState{};
}

SauceRecord& SauceBuffer() {
  return sauce.buffer;
}

void TrimRight(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

std::string FieldToText(const uint8_t* field, std::size_t n) {
  std::string text(reinterpret_cast<const char*>(field), n);
  TrimRight(text);
  return text;
}

bool ReadSauce(std::string_view fileName) {
  const platform::DosFile file(fileName);
  if (!file.IsOpen()) return false;
  const uint16_t handle = file.handle();
  // Any failure to size, position or read the file means "no record"; a
  // file shorter than a record cannot hold one.
  bool found = false;
  uint32_t size = 0;
  uint32_t bytesRead = 0;
  if (platform::FileSize(handle, size) == platform::DosError::None && size >= kSauceRecordBytes &&
      platform::SeekFile(handle, size - kSauceRecordBytes) == platform::DosError::None &&
      platform::ReadFile(handle, sauce.buffer.data(), kSauceIdBytes, bytesRead) ==
          platform::DosError::None &&
      bytesRead == kSauceIdBytes &&
      FieldToText(sauce.buffer.data() + kSauceIdOffset, kSauceIdBytes) == "SAUCE" &&
      platform::SeekFile(handle, size - kSauceRecordBytes) == platform::DosError::None &&
      platform::ReadFile(handle, sauce.buffer.data(), kSauceRecordBytes, bytesRead) ==
          platform::DosError::None &&
      bytesRead == kSauceRecordBytes) {
    found = true;
  }
  return found;
}

uint32_t SauceFileSize() {
  return uint32_t{Little16(kSauceFileSizeOffset)} |
         (uint32_t{Little16(kSauceFileSizeOffset + 2)} << 16);
}
uint8_t SauceDataType() {
  return sauce.buffer[kSauceDataTypeOffset];
}
uint8_t SauceFileType() {
  return sauce.buffer[kSauceFileTypeOffset];
}
uint16_t SauceTInfo1() {
  return Little16(kSauceTInfo1Offset);
}
uint16_t SauceTInfo2() {
  return Little16(kSauceTInfo2Offset);
}
uint16_t SauceTInfo3() {
  return Little16(kSauceTInfo3Offset);
}
uint16_t SauceTInfo4() {
  return Little16(kSauceTInfo4Offset);
}
uint8_t SauceCommentCount() {
  return sauce.buffer[kSauceCommentsOffset];
}
uint8_t SauceFlags() {
  return sauce.buffer[kSauceFlagsOffset];
}

std::string SauceFontName() {
  const auto* font = reinterpret_cast<const char*>(sauce.buffer.data() + kSauceFontOffset);
  std::string name(font, kSauceFontBytes);
  name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
  TrimRight(name);
  return name;
}

LetterSpacing SauceLetterSpacing(uint8_t flags) {
  return static_cast<LetterSpacing>((flags >> 1) & 0x03);
}
AspectRatio SauceAspectRatio(uint8_t flags) {
  return static_cast<AspectRatio>((flags >> 3) & 0x03);
}

namespace {

// Size and, when the record announces comments, the position of the
// comment block's ID; false when the file will not tell.
bool CommentBlockAt(uint16_t handle, uint32_t& size, uint32_t& position) {
  const uint32_t blockBytes = 5 + uint32_t{SauceCommentCount()} * kSauceCommentBytes;
  if (platform::FileSize(handle, size) != platform::DosError::None || size < kSauceRecordBytes)
    return false;
  position = size - kSauceRecordBytes;
  if (SauceCommentCount() == 0 || position < blockBytes) return true;
  uint8_t id[5] = {};
  uint32_t got = 0;
  if (platform::SeekFile(handle, position - blockBytes) != platform::DosError::None ||
      platform::ReadFile(handle, id, 5, got) != platform::DosError::None || got != 5)
    return false;
  if (std::string_view(reinterpret_cast<const char*>(id), 5) == "COMNT") position -= blockBytes;
  return true;
}

}  // namespace

std::vector<std::string> ReadSauceComments(std::string_view fileName) {
  std::vector<std::string> lines;
  if (SauceCommentCount() == 0) return lines;
  const platform::DosFile file(fileName);
  if (!file.IsOpen()) return lines;
  const uint16_t handle = file.handle();
  uint32_t size = 0;
  uint32_t block = 0;
  if (CommentBlockAt(handle, size, block) && block < size - kSauceRecordBytes) {
    std::vector<uint8_t> text(uint32_t{SauceCommentCount()} * kSauceCommentBytes);
    uint32_t got = 0;
    if (platform::SeekFile(handle, block + 5) == platform::DosError::None &&
        platform::ReadFile(handle, text.data(), static_cast<uint32_t>(text.size()), got) ==
            platform::DosError::None &&
        got == text.size()) {
      for (std::size_t i = 0; i < text.size(); i += kSauceCommentBytes)
        lines.push_back(FieldToText(text.data() + i, kSauceCommentBytes));
    }
  }
  return lines;
}

uint32_t SauceContentSize(std::string_view fileName) {
  const platform::DosFile file(fileName);
  if (!file.IsOpen()) return 0;
  const uint16_t handle = file.handle();
  uint32_t size = 0;
  uint32_t end = 0;
  if (!CommentBlockAt(handle, size, end)) end = 0;
  // The end-of-file byte that writers put before the SAUCE data.
  uint8_t last = 0;
  uint32_t got = 0;
  if (end > 0 && platform::SeekFile(handle, end - 1) == platform::DosError::None &&
      platform::ReadFile(handle, &last, 1, got) == platform::DosError::None && got == 1 &&
      last == 0x1A)
    --end;
  return end;
}

}  // namespace zirconia
