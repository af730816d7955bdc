// The palette entries of a 512-glyph page with bright backgrounds.
#include "textart/two_set_colours.h"

#include <climits>

namespace zirconia {
namespace {

constexpr int kFree = -1;

int Distance(const DeviceColour& a, const DeviceColour& b) {
  const int red = a.red - b.red;
  const int green = a.green - b.green;
  const int blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

}  // namespace

TwoSetColours PlanTwoSetColours(const std::bitset<256>& used,
                                const std::array<DeviceColour, 16>& colours) {
  std::array<int, 16> entry{};  // the colour an entry holds, or kFree
  entry.fill(kFree);
  std::bitset<16> backgrounds;
  for (std::size_t a = 0; a < used.size(); ++a) {
    if (!used[a]) continue;
    // The foreground's entry is fixed by the attribute: colour c of the
    // second set (bit 3) in 8 + c, of the first in c.
    entry[a & 0x0F] = static_cast<int>(a & 0x07);
    backgrounds.set(a >> 4);
  }
  auto holding = [&](int colour) {
    for (int e = 0; e < 16; ++e)
      if (entry[e] == colour) return e;
    return kFree;
  };
  std::array<int, 16> backgroundEntry{};
  backgroundEntry.fill(kFree);
  // An entry that holds the colour already, or the colour's own.
  for (int b = 0; b < 16; ++b) {
    if (!backgrounds[b]) continue;
    int e = holding(b);
    if (e == kFree && entry[b] == kFree) entry[e = b] = b;
    backgroundEntry[b] = e;
  }
  // Any entry left free.
  for (int b = 0; b < 16; ++b) {
    if (!backgrounds[b] || backgroundEntry[b] != kFree) continue;
    for (int e = 0; e < 16 && backgroundEntry[b] == kFree; ++e) {
      if (entry[e] != kFree) continue;
      entry[e] = b;
      backgroundEntry[b] = e;
    }
  }
  // The nearest colour an entry holds.
  for (int b = 0; b < 16; ++b) {
    if (!backgrounds[b] || backgroundEntry[b] != kFree) continue;
    int best = INT_MAX;
    for (int e = 0; e < 16; ++e) {
      if (entry[e] == kFree) continue;
      const int distance = Distance(colours[b], colours[entry[e]]);
      if (distance < best) {
        best = distance;
        backgroundEntry[b] = e;
      }
    }
  }

  TwoSetColours plan;
  for (int e = 0; e < 16; ++e)
    plan.entryColour[e] = static_cast<uint8_t>(entry[e] == kFree ? e : entry[e]);
  for (std::size_t a = 0; a < plan.attribute.size(); ++a) {
    const int e = backgroundEntry[a >> 4];
    plan.attribute[a] = static_cast<uint8_t>(e == kFree ? a : (e << 4) | (a & 0x0F));
  }
  return plan;
}

}  // namespace zirconia
