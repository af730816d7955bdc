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

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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

// The names given out in one host directory. Host names live in one
// arena and both look-ups are open-addressed tables of entry numbers with
// the hashes kept beside the entries, so a directory of many names costs
// no allocation per name and no hashing again when a table grows.
class DirectoryNames {
 public:
  // Gives every host name that has none yet its DOS name. Names that fit are
  // served first, each group in byte order, so a fitting name keeps its own
  // form unless an earlier name of the run already holds it. The result is
  // the DOS name of each of `hostNames`, in their order.
  std::vector<std::string> Register(std::span<const std::string_view> hostNames);
  std::vector<std::string> Register(const std::vector<std::string>& hostNames);
  // The DOS name given to `hostName`, or empty when it has none yet.
  std::string DosNameOf(std::string_view hostName) const;
  // The host name behind a DOS name (upper-case), or empty.
  std::string HostNameOf(std::string_view dosName) const;

 private:
  struct Entry {
    uint32_t hostOffset = 0;  // in hostArena_
    uint32_t hostLength = 0;
    std::size_t hostHash = 0;
    std::size_t dosHash = 0;
    std::array<char, 12> dos{};  // an 8.3 name is at most 12 characters
    uint8_t dosLength = 0;
  };
  static constexpr uint32_t kNoEntry = 0xFFFFFFFF;

  std::string_view HostOf(const Entry& entry) const {
    return {hostArena_.data() + entry.hostOffset, entry.hostLength};
  }
  static std::string_view DosOf(const Entry& entry) { return {entry.dos.data(), entry.dosLength}; }
  // A table slot: the entry's number and the upper half of its hash, so a
  // probe past another name rarely needs to read that entry.
  struct Slot {
    uint32_t index = kNoEntry;
    uint32_t tag = 0;
  };
  static uint32_t TagOf(std::size_t hash) { return static_cast<uint32_t>(uint64_t{hash} >> 32); }
  uint32_t FindHost(std::string_view hostName, std::size_t hash) const;
  uint32_t FindDos(std::string_view dosName, std::size_t hash) const;
  // The entry in `table` whose tag matches and for which `holds` is true,
  // probing from `hash`; kNoEntry when an empty slot comes first.
  template <typename Holds>
  uint32_t Probe(const std::vector<Slot>& table, std::size_t hash, Holds holds) const;
  // Room for `count` entries in all without a table growing.
  void Reserve(std::size_t count);
  static void Insert(std::vector<Slot>& table, std::size_t hash, uint32_t index);
  // Gives `dosName` to `hostName` (of hash `hostHash`) unless another name
  // holds it already.
  bool Take(std::string_view hostName, std::size_t hostHash, std::string_view dosName);

  std::vector<Entry> entries_;
  std::string hostArena_;
  // Entry numbers by hash of host name and of DOS name; sizes powers of two.
  std::vector<Slot> byHost_;
  std::vector<Slot> byDos_;
  // By first alias (number 1): the lowest number not yet known to be taken.
  std::unordered_map<std::string, int> nextNumber_;
};

}  // namespace platform
