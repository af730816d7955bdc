// SAUCE records: the 128-byte metadata block at the end of a text-art file.
// ReadSauce finds it and keeps it in SauceBuffer; the field accessors read
// the little-endian numbers out of the buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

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

void InitSauceModule();

}  // namespace zirconia
