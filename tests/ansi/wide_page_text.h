// A 160-column page of 40 rows and no line ends, shared by the headless
// tests of wide pages: row r reads "Lrrr" from column 1 and "Rrrr" from
// column 81, the rest dots, so a screen shows which rows and columns it holds.
#pragma once

#include <cstdio>
#include <string>

namespace zctest {

inline std::string WidePageText() {
  std::string text;
  for (int r = 1; r <= 40; ++r) {
    char left[8];
    char right[8];
    std::snprintf(left, sizeof left, "L%03d", r);
    std::snprintf(right, sizeof right, "R%03d", r);
    std::string row(160, '.');
    row.replace(0, 4, left);
    row.replace(80, 4, right);
    text += row;
  }
  return text;
}

}  // namespace zctest
