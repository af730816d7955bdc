// SAUCE records: the 128-byte metadata block at the end of a text-art file.
// ParseSauce reads one out of a file's last bytes; the list, the Tab screen
// and every viewer use it, through ReadSauce on a byte source or a file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/byte_source.h"

namespace zirconia {

constexpr std::size_t kSauceRecordBytes = 128;

// Offsets and widths of the fields this program reads.
constexpr std::size_t kSauceIdOffset = 0;
constexpr std::size_t kSauceIdBytes = 5;
constexpr std::size_t kSauceTitleOffset = 7;
constexpr std::size_t kSauceTitleBytes = 35;
constexpr std::size_t kSauceAuthorOffset = 42;
constexpr std::size_t kSauceAuthorBytes = 20;
constexpr std::size_t kSauceFileSizeOffset = 90;
constexpr std::size_t kSauceDataTypeOffset = 94;
constexpr std::size_t kSauceFileTypeOffset = 95;
constexpr std::size_t kSauceTInfo1Offset = 96;
constexpr std::size_t kSauceTInfo2Offset = 98;
constexpr std::size_t kSauceGroupOffset = 62;
constexpr std::size_t kSauceGroupBytes = 20;
constexpr std::size_t kSauceDateOffset = 82;
constexpr std::size_t kSauceDateBytes = 8;
constexpr std::size_t kSauceTInfo3Offset = 100;
constexpr std::size_t kSauceTInfo4Offset = 102;
constexpr std::size_t kSauceCommentsOffset = 104;
constexpr std::size_t kSauceFlagsOffset = 105;
constexpr std::size_t kSauceFontOffset = 106;
constexpr std::size_t kSauceFontBytes = 22;

// TFlags of character and binary text: bit 0 asks for intensity
// backgrounds in place of blink; bits 1-2 the letter spacing; bits 3-4 the
// aspect ratio.
constexpr uint8_t kSauceIceFlag = 0x01;
enum class LetterSpacing : uint8_t { Legacy, EightDots, NineDots, Invalid };
enum class AspectRatio : uint8_t { Legacy, Stretch, Square, Invalid };
LetterSpacing SauceLetterSpacing(uint8_t flags);
AspectRatio SauceAspectRatio(uint8_t flags);

// One comment line is 64 bytes; the block before the record starts "COMNT".
constexpr std::size_t kSauceCommentBytes = 64;

// The n bytes at `field`, trailing spaces removed (other filler stays).
std::string FieldToText(const uint8_t* field, std::size_t n);
void TrimRight(std::string& text);

// One record as the file holds it, with its fields read out.
struct SauceRecord {
  std::array<uint8_t, kSauceRecordBytes> bytes{};

  // The field of `n` bytes at `offset` as text (FieldToText).
  std::string Text(std::size_t offset, std::size_t n) const;
  uint32_t FileSize() const;
  uint8_t DataType() const { return bytes[kSauceDataTypeOffset]; }
  uint8_t FileType() const { return bytes[kSauceFileTypeOffset]; }
  uint16_t TInfo1() const { return Word(kSauceTInfo1Offset); }
  uint16_t TInfo2() const { return Word(kSauceTInfo2Offset); }
  uint16_t TInfo3() const { return Word(kSauceTInfo3Offset); }
  uint16_t TInfo4() const { return Word(kSauceTInfo4Offset); }
  uint8_t CommentCount() const { return bytes[kSauceCommentsOffset]; }
  uint8_t Flags() const { return bytes[kSauceFlagsOffset]; }
  // TInfoS: the font name, up to the first NUL.
  std::string FontName() const;

 private:
  uint16_t Word(std::size_t offset) const {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
  }
};

// The record in the last 128 bytes of `fileEnd` (the end of a file), when
// they start with the ID "SAUCE".
std::optional<SauceRecord> ParseSauce(std::span<const uint8_t> fileEnd);
// The record at the end of the source or the file; nothing when there is
// none or it cannot be read.
std::optional<SauceRecord> ReadSauce(ByteSource& source);
std::optional<SauceRecord> ReadSauce(std::string_view fileName);

// Where the file's content ends: before the record and the comment block
// it announces (when that block starts "COMNT"). An end-of-file byte 1Ah
// before them is left in.
uint32_t SauceDataEnd(ByteSource& source, const SauceRecord& record);
// How many bytes of the file come before its SAUCE data, the end-of-file
// byte before it left out too: the listed size of a record whose FileSize
// field was left 0.
uint32_t SauceContentSize(ByteSource& source, const SauceRecord& record);

// The comment lines, each with trailing spaces removed; empty when the
// block is missing or unreadable.
std::vector<std::string> ReadSauceComments(ByteSource& source, const SauceRecord& record);

}  // namespace zirconia
