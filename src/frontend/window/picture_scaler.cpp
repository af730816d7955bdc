// Fixed-point two-tap scaling: weights in 256ths. Each channel is
// (a * (256 - w) + b * w + 128) / 256, which stays below 65536, so the
// scalar form blends red and blue in one 32-bit product and the SSE2 form
// four pixels in 16-bit lanes, with the same result.
#include "frontend/window/picture_scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace frontend {
namespace {

inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  const uint32_t redBlue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight + 0x800080) >> 8);
  const uint32_t green = (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight + 0x008000) >> 8);
  return (redBlue & 0xFF00FF) | (green & 0x00FF00);
}

}  // namespace

std::vector<PictureScaler::Tap> PictureScaler::Taps(int size, int factor, int outSize,
                                                    bool smooth) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(outSize, 0)));
  if (size <= 0 || factor <= 0 || outSize <= 0) return taps;
  const int64_t wide = int64_t{size} * factor;
  const int64_t span = 2 * int64_t{outSize};
  for (int x = 0; x < outSize; ++x) {
    Tap& tap = taps[static_cast<std::size_t>(x)];
    // The centre of output position x on the widened line, in halves:
    // ((2x + 1) * wide / out - 1) / 2.
    const int64_t centre = (2 * int64_t{x} + 1) * wide;
    if (!smooth) {
      tap.first = tap.second = static_cast<int>(std::min(centre / span, wide - 1) / factor);
      continue;
    }
    int64_t at = centre - outSize;  // (u * 2 * out), u the sample position
    if (at < 0) at = 0;
    int64_t index = at / span;
    int64_t weight = ((at % span) * 256 + span / 2) / span;
    if (weight == 256) {
      ++index;
      weight = 0;
    }
    const int64_t next = std::min(index + 1, wide - 1);
    index = std::min(index, wide - 1);
    tap.first = static_cast<int>(index / factor);
    tap.second = static_cast<int>(next / factor);
    tap.weight = tap.first == tap.second ? 0 : static_cast<uint32_t>(weight);
  }
  return taps;
}

void PictureScaler::Configure(int width, int height, int across, int down, int boxWidth,
                              int boxHeight, bool smooth) {
  width_ = width;
  columns_ = Taps(width, across, boxWidth, smooth);
  rows_ = Taps(height, down, boxHeight, smooth);
  lineA_.resize(columns_.size());
  lineB_.resize(columns_.size());
  // Each column's weight in the four 16-bit lanes of its pixel.
  columnWeights_.resize(columns_.size());
  for (std::size_t x = 0; x < columns_.size(); ++x)
    columnWeights_[x] = uint64_t{columns_[x].weight} * 0x0001000100010001ull;
}

void PictureScaler::ScaleLine(const uint32_t* in, uint32_t* out) const {
  const Tap* tap = columns_.data();
  const std::size_t count = columns_.size();
  std::size_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  const __m128i half = _mm_set1_epi16(128);
  const uint64_t* weights = columnWeights_.data();
  for (; x + 4 <= count; x += 4) {
    const __m128i a = _mm_set_epi32(
        static_cast<int>(in[tap[x + 3].first]), static_cast<int>(in[tap[x + 2].first]),
        static_cast<int>(in[tap[x + 1].first]), static_cast<int>(in[tap[x].first]));
    const __m128i b = _mm_set_epi32(
        static_cast<int>(in[tap[x + 3].second]), static_cast<int>(in[tap[x + 2].second]),
        static_cast<int>(in[tap[x + 1].second]), static_cast<int>(in[tap[x].second]));
    __m128i wLow, wHigh;
    std::memcpy(&wLow, weights + x, sizeof wLow);
    std::memcpy(&wHigh, weights + x + 2, sizeof wHigh);
    auto blend = [&](__m128i pa, __m128i pb, __m128i w) {
      __m128i sum =
          _mm_add_epi16(_mm_mullo_epi16(pa, _mm_sub_epi16(full, w)), _mm_mullo_epi16(pb, w));
      return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    };
    const __m128i low = blend(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), wLow);
    const __m128i high = blend(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), wHigh);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
  }
#endif
  for (; x < count; ++x) out[x] = Blend(in[tap[x].first], in[tap[x].second], tap[x].weight);
}

void PictureScaler::Scale(const uint32_t* source, uint32_t* out, int pitch) {
  const std::size_t rowBytes = columns_.size() * sizeof(uint32_t);
  const Tap* previous = nullptr;
  for (std::size_t y = 0; y < rows_.size(); ++y, out += pitch) {
    const Tap& row = rows_[y];
    if (previous != nullptr && *previous == row) {
      std::memcpy(out, out - pitch, rowBytes);
      continue;
    }
    previous = &row;
    const uint32_t* first = source + static_cast<std::size_t>(row.first) * width_;
    if (row.weight == 0) {
      ScaleLine(first, out);
      continue;
    }
    ScaleLine(first, lineA_.data());
    ScaleLine(source + static_cast<std::size_t>(row.second) * width_, lineB_.data());
    for (std::size_t x = 0; x < columns_.size(); ++x)
      out[x] = Blend(lineA_[x], lineB_[x], row.weight);
  }
}

}  // namespace frontend
