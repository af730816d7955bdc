// How host file names look to DOS: every name is an 8.3 name.
//
// Host names are UTF-8 (an archive's member names are made so). DOS names
// are in CP437: a character of the host name that has a CP437 code at 80h
// or above counts as that byte, which DOS accepts in a name as it does the
// ASCII letters. A host name that already fits (every character valid, a
// base of 1-8 and an extension of 0-3 after at most one dot) is shown
// upper-cased: ASCII letters and the CP437 letters that have a capital in
// the code page (é 82h to É 90h, ü, ä, å, ç, æ, ö, ñ); other characters stay
// as they are. Any other name gets an alias: up to the first valid
// characters of its base, upper-cased (a character without a CP437 code left
// out), then "~N", then the first three valid characters after its last
// dot (LONGNA~1.ANS). N is the smallest number that makes the name
// unique in its directory; each family of aliases remembers where its
// numbers stand, so a directory of many names costs time linear in their
// count. Names are handed out per directory and kept for
// the machine's life, so a name seen once stays the same within a run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// True for the characters a DOS name may hold, lower-case letters included
// (they are shown upper-cased): ASCII letters, digits and the punctuation
// DOS allows, and every CP437 byte from 80h on.
bool IsDosNameCharacter(char c);

// A CP437 character as DOS upper-cases it in names.
char DosUpper(char c);

// The upper-cased name when `hostName` fits 8.3 as it is.
std::optional<std::string> FitDosName(std::string_view hostName);

// The alias of `hostName` with number `n` (1 and up).
std::string MakeDosAlias(std::string_view hostName, int n);

// The names given out in one host directory.
class DirectoryNames {
 public:
  // Gives every host name that has none yet its DOS name. Names that fit are
  // served first, each group in byte order, so a fitting name keeps its own
  // form unless an earlier name of the run already holds it. The result is
  // the DOS name of each of `hostNames`, in their order.
  std::vector<std::string> Register(const std::vector<std::string>& hostNames);
  // The DOS name given to `hostName`, or empty when it has none yet.
  std::string DosNameOf(const std::string& hostName) const;
  // The host name behind a DOS name (upper-case), or empty.
  std::string HostNameOf(const std::string& dosName) const;

 private:
  // Gives `dosName` to `hostName` unless another name holds it already.
  bool Take(const std::string& hostName, const std::string& dosName);

  std::unordered_map<std::string, std::string> dosByHost_;
  // The host name's key in dosByHost_ (its nodes do not move).
  std::unordered_map<std::string, const std::string*> hostByDos_;
  // By first alias (number 1): the lowest number not yet known to be taken.
  std::unordered_map<std::string, int> nextNumber_;
};

}  // namespace platform
