// The SAUCE reader: one open, a 5-byte probe of the record's ID, and the
// whole 128-byte record only when the ID matches. Files are read-only and
// closed on every path.
#include "sauce/sauce.h"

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
  uint16_t handle = 0;
  if (platform::OpenFile(fileName, handle) != platform::DosError::None) return false;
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
  platform::CloseFile(handle);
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

}  // namespace zirconia
