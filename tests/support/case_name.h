// Test support: names for the cases of parameterised tests, so that test
// lists and failures show which case ran rather than a dump of its bytes.
// gtest accepts only letters, digits and '_' in a case name.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace zctest {

// `text` with every character other than a letter or digit turned into '_'
// (one for one, so that texts differing only in punctuation stay apart).
inline std::string CaseName(std::string_view text) {
  std::string name;
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name.empty() ? "empty" : name;
}

}  // namespace zctest
