// DOS wildcard patterns for directory search. A pattern is read the way DOS
// reads a name into its 8+3 form: up to the first dot the base, after it the
// extension; "*" fills the rest of its part with "?", and "?" matches any
// character or none. So "*.*" matches every name, "*" only names without an
// extension, "A?.TXT" matches A.TXT and AB.TXT.
#pragma once

#include <string_view>

namespace platform {

bool MatchesDosPattern(std::string_view pattern, std::string_view dosName);

// True when `pattern` matches every name ("*.*", "????????.???"), so a
// search need not look at each one.
bool MatchesEveryDosName(std::string_view pattern);

}  // namespace platform
