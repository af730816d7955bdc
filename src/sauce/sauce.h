// SAUCE records: the 128-byte metadata block at the end of a text-art file.
// ReadSauce finds it and keeps it in SauceBuffer; the field accessors read
// the little-endian numbers out of the buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zirconia {

constexpr std::size_t kSauceRecordBytes = 128;
using SauceRecord = std::array<uint8_t, kSauceRecordBytes>;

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

// The record of the last successful ReadSauce.
SauceRecord& SauceBuffer();

// True when the file's last 128 bytes are a SAUCE record, now in SauceBuffer.
bool ReadSauce(std::string_view fileName);

// The n bytes at `field`, trailing spaces removed (other filler stays).
std::string FieldToText(const uint8_t* field, std::size_t n);
void TrimRight(std::string& text);

uint32_t SauceFileSize();
uint8_t SauceDataType();
uint8_t SauceFileType();
uint16_t SauceTInfo1();
uint16_t SauceTInfo2();
uint16_t SauceTInfo3();
uint16_t SauceTInfo4();
uint8_t SauceCommentCount();
uint8_t SauceFlags();
// TInfoS: the font name, up to the first NUL.
std::string SauceFontName();

// The comment lines of the file whose record is in SauceBuffer, each with
// trailing spaces removed; empty when the block is missing or unreadable.
std::vector<std::string> ReadSauceComments(std::string_view fileName);

// How many bytes of the file come before its SAUCE data (the record, the
// comment block the record announces and the end-of-file byte before
// them), for a record whose FileSize field was left 0.
uint32_t SauceContentSize(std::string_view fileName);

void InitSauceModule();

}  // namespace zirconia
