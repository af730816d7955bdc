// DOS wildcard matching through the 11-character 8+3 form.
#include "platform/dos/wildcard.h"

#include <algorithm>
#include <array>

#include "platform/dos/dos_names.h"

namespace platform {
namespace {

using Form = std::array<char, 11>;

// Expects `out` already filled with blanks, as short parts leave the rest untouched. Text after a
// "*" is ignored: "A*B" gives "A" and seven "?".
void FillPart(std::string_view part, char* out, std::size_t length) {
  std::size_t i = 0;
  for (char c : part) {
    if (i >= length) break;
    if (c == '*') {
      while (i < length) out[i++] = '?';
      break;
    }
    out[i++] = DosUpper(c);
  }
}

Form ToForm(std::string_view name) {
  Form form;
  form.fill(' ');
  // Split at the first dot, these two would lose their base part.
  if (name == "." || name == "..") {
    FillPart(name, form.data(), 8);
    return form;
  }
  std::size_t dot = name.find('.');
  FillPart(name.substr(0, dot), form.data(), 8);
  if (dot != std::string_view::npos) FillPart(name.substr(dot + 1), form.data() + 8, 3);
  return form;
}

}  // namespace

// Blanks are compared like characters, so "A?.TXT" accepts A.TXT: its "?" meets the blank in the
// second place. A "?" in `dosName` has no special meaning.
bool MatchesDosPattern(std::string_view pattern, std::string_view dosName) {
  Form want = ToForm(pattern);
  Form have = ToForm(dosName);
  for (std::size_t i = 0; i < want.size(); ++i)
    if (want[i] != '?' && want[i] != have[i]) return false;
  return true;
}

bool MatchesEveryDosName(std::string_view pattern) {
  const Form want = ToForm(pattern);
  return std::all_of(want.begin(), want.end(), [](char c) { return c == '?'; });
}

}  // namespace platform
