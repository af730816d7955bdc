// A length-prefixed string of at most N bytes, cut to N on assignment, as
// the program's records hold their text fields. Plain data, so a record of
// them can live in a heap block of conventional memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zirconia {

template <std::size_t N>
struct ShortString {
  static_assert(N <= 255);

  uint8_t length = 0;
  char bytes[N] = {};

  ShortString& operator=(std::string_view text) {
    length = static_cast<uint8_t>(std::min(text.size(), N));
    std::memcpy(bytes, text.data(), length);
    return *this;
  }
  std::string_view View() const { return std::string_view(bytes, length); }
  bool Empty() const { return length == 0; }
};

}  // namespace zirconia
