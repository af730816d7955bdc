// Median cut and error diffusion; see colour_reduction.h.
#include "images/colour_reduction.h"

#include <algorithm>

namespace zirconia {
namespace {

constexpr uint32_t kColours = 1u << 15;

uint32_t Key(uint32_t red, uint32_t green, uint32_t blue) {
  return (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
}

// A box of 15-bit colours: the colours in it, listed.
struct Box {
  std::vector<uint32_t> keys;
  uint64_t population = 0;
  int longest = 0;  // the channel with the widest range
  uint32_t range = 0;
};

uint32_t Channel(uint32_t key, int channel) {
  return key >> (10 - 5 * channel) & 31;
}

void Measure(Box& box, const std::vector<uint32_t>& counts) {
  std::array<uint32_t, 3> low{31, 31, 31}, high{0, 0, 0};
  box.population = 0;
  for (uint32_t key : box.keys) {
    box.population += counts[key];
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], Channel(key, c));
      high[c] = std::max(high[c], Channel(key, c));
    }
  }
  box.range = 0;
  for (int c = 0; c < 3; ++c) {
    if (high[c] - low[c] >= box.range && box.keys.size() > 1) {
      box.range = high[c] - low[c];
      box.longest = c;
    }
  }
}

}  // namespace

MedianCut::MedianCut() : counts_(kColours, 0), sums_(std::size_t{kColours} * 3, 0) {}

void MedianCut::Add(const uint8_t* rgb, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i, rgb += 3) {
    const uint32_t key = Key(rgb[0], rgb[1], rgb[2]);
    ++counts_[key];
    sums_[key * 3] += rgb[0];
    sums_[key * 3 + 1] += rgb[1];
    sums_[key * 3 + 2] += rgb[2];
  }
}

DacPalette MedianCut::Build(uint16_t& used) const {
  std::vector<Box> boxes(1);
  for (uint32_t key = 0; key < kColours; ++key)
    if (counts_[key] != 0) boxes[0].keys.push_back(key);
  Measure(boxes[0], counts_);
  // Split the box with the most pixels over the widest range at the median
  // of its longest channel, until 255 boxes or none can be split.
  while (boxes.size() < 255) {
    auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return a.population * a.range < b.population * b.range;
    });
    if (widest->range == 0) break;
    Box& box = *widest;
    const int c = box.longest;
    std::sort(box.keys.begin(), box.keys.end(),
              [c](uint32_t a, uint32_t b) { return Channel(a, c) < Channel(b, c); });
    uint64_t half = 0;
    std::size_t cut = 0;
    while (cut + 1 < box.keys.size() && (half += counts_[box.keys[cut]]) * 2 < box.population)
      ++cut;
    cut = std::max<std::size_t>(cut, 1);
    Box upper;
    upper.keys.assign(box.keys.begin() + static_cast<std::ptrdiff_t>(cut), box.keys.end());
    box.keys.resize(cut);
    Measure(box, counts_);
    Measure(upper, counts_);
    boxes.push_back(std::move(upper));
  }
  // Entry 0 stays black: the colour of the cleared screen around a picture.
  DacPalette palette{};
  used = 1;
  for (const Box& box : boxes) {
    if (box.population == 0) continue;
    std::array<uint64_t, 3> sum{};
    for (uint32_t key : box.keys)
      for (int c = 0; c < 3; ++c) sum[c] += sums_[key * 3 + c];
    auto mean = [&](int c) {
      return static_cast<uint8_t>((sum[c] + box.population / 2) / box.population);
    };
    palette[used++] = DeviceColour{mean(0), mean(1), mean(2)};
  }
  return palette;
}

Dither::Dither(const DacPalette& palette, uint16_t used, uint32_t width)
    : palette_(palette),
      used_(std::max<uint16_t>(used, 1)),
      width_(width),
      known_(kColours, -1),
      errors_((std::size_t{width} + 2) * 6, 0) {}

uint8_t Dither::Nearest(int32_t red, int32_t green, int32_t blue) {
  int16_t& slot = known_[Key(static_cast<uint32_t>(red), static_cast<uint32_t>(green),
                             static_cast<uint32_t>(blue))];
  if (slot >= 0) return static_cast<uint8_t>(slot);
  // The entry nearest the middle of the 15-bit cell.
  const int32_t r = (red & ~7) | 4, g = (green & ~7) | 4, b = (blue & ~7) | 4;
  int64_t best = INT64_MAX;
  for (uint16_t i = 0; i < used_; ++i) {
    const DeviceColour& e = palette_[i];
    const int64_t dr = e.red - r, dg = e.green - g, db = e.blue - b;
    const int64_t distance = dr * dr * 3 + dg * dg * 4 + db * db * 2;
    if (distance < best) {
      best = distance;
      slot = static_cast<int16_t>(i);
    }
  }
  return static_cast<uint8_t>(slot);
}

void Dither::Row(const uint8_t* rgb, uint8_t* indexes) {
  // errors_: this row's errors from index 3 (one pixel of margin each
  // side), then the next row's.
  int32_t* here = errors_.data();
  int32_t* next = errors_.data() + (std::size_t{width_} + 2) * 3;
  for (uint32_t x = 0; x < width_; ++x) {
    std::array<int32_t, 3> want{};
    for (int c = 0; c < 3; ++c)
      want[c] = std::clamp(int32_t{rgb[x * 3 + c]} + here[(x + 1) * 3 + c] / 16, 0, 255);
    const uint8_t index = Nearest(want[0], want[1], want[2]);
    indexes[x] = index;
    const DeviceColour& got = palette_[index];
    const std::array<int32_t, 3> error{want[0] - got.red, want[1] - got.green, want[2] - got.blue};
    for (int c = 0; c < 3; ++c) {
      here[(x + 2) * 3 + c] += error[c] * 7;
      next[x * 3 + c] += error[c] * 3;
      next[(x + 1) * 3 + c] += error[c] * 5;
      next[(x + 2) * 3 + c] += error[c];
    }
  }
  // The next row's errors become this row's.
  std::copy(next, next + (std::size_t{width_} + 2) * 3, here);
  std::fill(next, next + (std::size_t{width_} + 2) * 3, 0);
}

}  // namespace zirconia
