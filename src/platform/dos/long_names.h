// Long file names as a DOS with the long-name services shows them.
//
// A long name is the host name in CP437: UTF-8 sequences whose character
// has a CP437 code become that code, and every other character (or a byte
// that is not UTF-8) becomes an underscore, as those services mark what
// they cannot convert. Long-name patterns match the whole name: "*" any run
// of characters (dots included), "?" one character, letters in either case;
// "*" and "*.*" match every name.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The CP437 long name of a host name; `replaced` tells whether a character
// had to be replaced.
std::string LongNameOf(std::string_view hostName, bool& replaced);

// The CP437 code of the UTF-8 character at `i` of `text`, moving `i` past
// it; false when it is not well formed (one byte passed) or has no code.
bool Cp437CodeOf(std::string_view text, std::size_t& i, char& code);

bool MatchesLongPattern(std::string_view pattern, std::string_view longName);

// Equal but for the case of ASCII letters.
bool SameLongName(std::string_view a, std::string_view b);

}  // namespace platform
