// Hand-made GIF bytes for the decoder tests: headers, colour tables, image
// descriptors and LZW codes packed into sub-blocks with the code widths a
// decoder expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decoder_harness.h"

namespace zctest {

// "GIF89a", logical screen, and a global table of 2^bits entries when bits
// is 1-8 (entry i = (i*3+1, i*3+2, i*3+3) mod 256, all channels distinct).
inline std::string GifHeader(uint16_t width, uint16_t height, int tableBits,
                             const std::string& signature = "GIF89a") {
  std::string bytes = signature + Le16(width) + Le16(height);
  uint8_t packed = tableBits > 0 ? static_cast<uint8_t>(0x80 | (tableBits - 1)) : 0;
  bytes += static_cast<char>(packed);
  bytes += '\x00';  // background
  bytes += '\x00';  // aspect
  for (int i = 0; tableBits > 0 && i < (1 << tableBits); ++i) {
    for (int c = 1; c <= 3; ++c) bytes += static_cast<char>((i * 3 + c) & 0xFF);
  }
  return bytes;
}

// A colour table of 2^bits entries filled with `base` + i in every byte.
inline std::string GifColourTable(int bits, uint8_t base) {
  std::string bytes;
  for (int i = 0; i < (1 << bits); ++i) {
    for (int c = 0; c < 3; ++c) bytes += static_cast<char>((base + i * 3 + c) & 0xFF);
  }
  return bytes;
}

inline std::string GifDescriptor(uint16_t width, uint16_t height, uint8_t packed = 0) {
  return std::string("\x2C") + Le16(0) + Le16(0) + Le16(width) + Le16(height) +
         static_cast<char>(packed);
}

// Packs codes LSB first at the widths the decoder reads them, then splits
// the bytes into sub-blocks of at most `blockSize` and adds the terminator
// unless `terminate` is false. The minimum code size byte comes first.
inline std::string GifCodes(int minCodeSize, const std::vector<int>& codes, bool terminate = true,
                            std::size_t blockSize = 255) {
  const int clear = 1 << minCodeSize;
  int width = minCodeSize + 1, next = clear + 2;
  bool havePrevious = false;
  uint32_t bits = 0;
  int bitCount = 0;
  std::string data;
  for (int code : codes) {
    bits |= static_cast<uint32_t>(code) << bitCount;
    bitCount += width;
    while (bitCount >= 8) {
      data += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      bitCount -= 8;
    }
    if (code == clear) {
      width = minCodeSize + 1;
      next = clear + 2;
      havePrevious = false;
      continue;
    }
    if (havePrevious && next < 4096) {
      ++next;
      if (next >= (1 << width) && width < 12) ++width;
    }
    havePrevious = true;
  }
  if (bitCount > 0) data += static_cast<char>(bits & 0xFF);
  std::string bytes(1, static_cast<char>(minCodeSize));
  for (std::size_t pos = 0; pos < data.size(); pos += blockSize) {
    std::string part = data.substr(pos, blockSize);
    bytes += static_cast<char>(part.size());
    bytes += part;
  }
  if (terminate) bytes += '\x00';
  return bytes;
}

}  // namespace zctest
