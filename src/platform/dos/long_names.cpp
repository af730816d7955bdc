// INT 21h: the long-name services (functions 71xxh) over the DOS's
// listings, the host-name to CP437 conversion they show names in, and the
// segment prefix (62h). The program reaches the other DOS services through
// pc.h's calls.
#include "platform/dos/long_names.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "platform/dos/dos.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/wildcard.h"
#include "platform/fonts/cp437.h"
#include "platform/machine.h"

namespace platform {
namespace {

// A real underscore in a host name looks the same in the result, so only the `replaced` flag of
// LongNameOf tells the two apart.
constexpr char kReplacement = '_';

// Inverts kCp437ToUnicode once, on the first call. Codes below 20h are left out, so a character
// found only there counts as having no code. emplace keeps the first entry, so the lowest code
// wins if two codes share a character.
const std::unordered_map<char32_t, char>& CodeOfCharacter() {
  static const std::unordered_map<char32_t, char> table = [] {
    std::unordered_map<char32_t, char> made;
    for (int code = 0x20; code < 0x100; ++code)
      made.emplace(kCp437ToUnicode[static_cast<std::size_t>(code)], static_cast<char>(code));
    return made;
  }();
  return table;
}

// Decodes one UTF-8 sequence at `i`; false (and one byte used) when it is
// not well formed.
bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& out) {
  const auto lead = static_cast<unsigned char>(text[i]);
  int more = 0;
  if (lead < 0x80) {
    out = lead;
    ++i;
    return true;
  }
  // C0h and C1h are refused as leads because they could only begin overlong forms of characters
  // below 80h.
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    out = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    out = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    out = lead & 0x07;
  } else {
    ++i;
    return false;
  }
  // The last byte needed is at i + more, so that index must lie inside the text. A cut-off E2h 82h
  // fails here, then 82h fails as a lead on the next call, which gives two underscores in a long
  // name.
  if (i + static_cast<std::size_t>(more) >= text.size()) {
    ++i;
    return false;
  }
  for (int k = 1; k <= more; ++k) {
    const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    out = (out << 6) | (next & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  // Refuses what the lead byte alone can't rule out: overlong forms, surrogates and values past
  // 10FFFFh. E0h 80h 80h decodes to 0, below the 800h a three-byte form must reach.
  if (out < kLeast[more] || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += static_cast<std::size_t>(more) + 1;
  return true;
}

char Folded(char c) {
  return DosUpper(c);
}

// On a mismatch the match goes back to the last "*" and lets it take one character more. For "*b"
// against "abb", the star first takes "a", then "ab" once the pattern has run out with a "b" left
// over, and the match succeeds. Earlier stars need no second try, as the latest one can absorb
// whatever they would have.
bool Glob(std::string_view pattern, std::string_view name) {
  // Iterative match with one backtrack point: linear in practice.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Folded(pattern[p]) == Folded(name[n]))) {
      ++p;
      // A "?" uses up one character here, unlike in the 8+3 matching, where it also accepts a
      // blank.
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so only trailing stars, which may stand for nothing, can be left in the
  // pattern.
  return p == pattern.size();
}

// Reads an ASCIIZ string of at most `limit` bytes from memory.
std::string ReadAsciiz(Machine& machine, uint16_t segment, uint16_t offset, std::size_t limit) {
  std::string text;
  const uint8_t* ram = machine.Ram();
  for (std::size_t k = 0; k < limit; ++k) {
    // The offset is not wrapped at 64 KB: 1000h:FFFFh plus one is linear 20000h, not 10000h. Only
    // the end of the machine's memory wraps.
    const uint32_t linear = ((uint32_t{segment} << 4) + offset + k) % Machine::kMemorySize;
    const char c = static_cast<char>(ram[linear]);
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}

void WriteBytes(Machine& machine, uint16_t segment, uint16_t offset, const void* data,
                std::size_t bytes) {
  uint8_t* ram = machine.Ram();
  const auto* from = static_cast<const uint8_t*>(data);
  for (std::size_t k = 0; k < bytes; ++k)
    ram[((uint32_t{segment} << 4) + offset + k) % Machine::kMemorySize] = from[k];
}

// Stores the low byte first whatever the host's byte order: 12345678h becomes 78h 56h 34h 12h.
void Put32(uint8_t* at, uint32_t value) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(value >> (8 * k));
}

constexpr std::size_t kPathLimit = 260;
constexpr uint16_t kInvalidFunction = 0x0001;

}  // namespace

// `i` moves on even when this returns false, so a caller may substitute a character and carry on
// without skipping anything itself.
bool Cp437CodeOf(std::string_view text, std::size_t& i, char& code) {
  char32_t character = 0;
  if (!DecodeUtf8(text, i, character) || character < 0x20) return false;
  const auto& codes = CodeOfCharacter();
  auto it = codes.find(character);
  if (it == codes.end()) return false;
  code = it->second;
  return true;
}

// Gives one output byte per decoded character or undecodable byte, so the result is never longer
// than the host name. The two bytes of U+00E9 become the single code 82h.
std::string LongNameOf(std::string_view hostName, bool& replaced) {
  replaced = false;
  std::string out;
  out.reserve(hostName.size());
  for (std::size_t i = 0; i < hostName.size();) {
    char code = 0;
    if (!Cp437CodeOf(hostName, i, code)) {
      code = kReplacement;
      replaced = true;
    }
    out.push_back(code);
  }
  return out;
}

bool MatchesLongPattern(std::string_view pattern, std::string_view longName) {
  // Glob would require a dot for "*.*" and so miss a name such as README, hence the special case.
  if (pattern == "*" || pattern == "*.*") return true;
  return Glob(pattern, longName);
}

bool SameLongName(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Folded(x) == Folded(y); });
}

// --- The services ---------------------------------------------------------------

void Dos::Int21(Registers& regs) {
  if (regs.ah() == 0x62) {  // the running program's segment prefix
    regs.bx = SegmentPrefix();
    regs.flags &= static_cast<uint16_t>(~Registers::kCarryFlag);
    return;
  }
  const bool longService = regs.ah() == 0x71;
  if (!longService || !machine_.config().longNames) {
    // A DOS without these services leaves AL at 00h for a function it lacks.
    regs.set_al(0);
    regs.flags |= Registers::kCarryFlag;
    return;
  }
  auto fail = [&regs](DosError error) {
    regs.ax = static_cast<uint16_t>(error);
    regs.flags |= Registers::kCarryFlag;
  };
  auto succeed = [&regs]() { regs.flags &= static_cast<uint16_t>(~Registers::kCarryFlag); };
  switch (regs.ax) {
    case 0x714E: {
      const std::string pattern = ReadAsciiz(machine_, regs.ds, regs.dx, kPathLimit);
      LongFound found;
      uint16_t handle = 0;
      DosError error = FindFirstLong(pattern, regs.cl(), regs.ch(), handle, found);
      if (error != DosError::None) return fail(error);
      // The handle is put in AX only after the record is written; WriteFindData itself changes CX,
      // not AX.
      WriteFindData(regs, found);
      regs.ax = handle;
      return succeed();
    }
    case 0x714F: {
      LongFound found;
      DosError error = FindNextLong(regs.bx, found);
      if (error != DosError::None) return fail(error);
      WriteFindData(regs, found);
      return succeed();
    }
    // Erasing the entry also drops the search's hold on its listing. Closing the same handle twice
    // gives InvalidHandle the second time, unless the number has been given out again.
    case 0x71A1:
      if (longSearches_.erase(regs.bx) == 0) return fail(DosError::InvalidHandle);
      return succeed();
    case 0x7147: {
      // Drive 0 is the current drive and 3 is C:.
      if (regs.dl() != 0 && regs.dl() != 3) return fail(DosError::InvalidDrive);
      std::string path = CurrentLongDirectory();
      // Makes the terminating zero part of the bytes copied. In the root directory the path is
      // empty and that zero is all that is written.
      path.push_back('\0');
      WriteBytes(machine_, regs.ds, regs.si, path.data(), path.size());
      return succeed();
    }
    case 0x713B: {
      const std::string path = ReadAsciiz(machine_, regs.ds, regs.dx, kPathLimit);
      DosError error = ChangeDirectoryLong(path);
      if (error != DosError::None) return fail(error);
      return succeed();
    }
    case 0x716C: {
      const std::string name = ReadAsciiz(machine_, regs.ds, regs.si, kPathLimit);
      // Read-only: any access but reading, or an action that would create
      // or replace, is refused; only "open if it exists" works.
      if ((regs.bx & 0x0007) != 0) return fail(DosError::AccessDenied);
      if ((regs.dx & 0x0001) == 0) return fail(DosError::AccessDenied);
      uint16_t handle = 0;
      DosError error = OpenFileLong(name, handle);
      if (error != DosError::None) return fail(error);
      regs.ax = handle;
      regs.cx = 1;  // opened
      return succeed();
    }
    default:
      return fail(static_cast<DosError>(kInvalidFunction));
  }
}

void Dos::WriteFindData(Registers& regs, const LongFound& found) {
  // Starts zeroed, so unset fields read as 0 and the names need no terminator written.
  std::array<uint8_t, kFindDataBytes> record{};
  Put32(&record[0x00], found.attributes);
  Put32(&record[0x20], found.size);
  // The long name's field runs from 2Ch up to 130h, 260 bytes; stopping at 259 keeps its last byte
  // zero.
  const std::size_t longBytes = std::min<std::size_t>(found.longName.size(), 259);
  std::memcpy(&record[0x2C], found.longName.data(), longBytes);
  // The short name is given only when it differs from the long one.
  if (found.shortName != found.longName)
    std::memcpy(&record[0x130], found.shortName.data(),
                std::min<std::size_t>(found.shortName.size(), 13));
  WriteBytes(machine_, regs.es, regs.di, record.data(), record.size());
  regs.cx = found.replaced ? 1 : 0;
}

// Sets up a search, then takes its first match through FindNextLong, so first and next calls
// filter alike. Failure of that first step is reported as FileNotFound, not NoMoreFiles.
DosError Dos::FindFirstLong(std::string_view pattern, uint8_t allowed, uint8_t required,
                            uint16_t& handle, LongFound& found) {
  // The separator stays with the directory part: "C:\DOS\*.TXT" splits into "C:\DOS\" and "*.TXT".
  // With no separator the current directory is searched.
  std::size_t split = pattern.find_last_of("\\/:");
  std::string_view directoryPart =
      split == std::string_view::npos ? std::string_view{} : pattern.substr(0, split + 1);
  std::string_view namePattern =
      split == std::string_view::npos ? pattern : pattern.substr(split + 1);
  if (namePattern.empty()) return DosError::FileNotFound;
  Components directory = current_;
  if (!directoryPart.empty()) {
    std::string unused;
    if (Resolve(directoryPart, false, directory, unused, true) != DosError::None)
      return DosError::PathNotFound;
  }
  LongSearch search;
  search.listing = ListingOf(directory);
  search.pattern = std::string(namePattern);
  search.allowed = allowed;
  search.required = required;
  // A program that never closes its searches would otherwise grow the table without end. The
  // evicted search's handle becomes invalid.
  if (longSearches_.size() >= kSearchLimit) longSearches_.erase(longSearches_.begin());
  do {
    // Zero is skipped when the counter wraps, and numbers still held by open searches are passed
    // over, so a new search can't overwrite a live one.
    handle = nextLongHandle_++;
    if (nextLongHandle_ == 0) nextLongHandle_ = 1;
  } while (longSearches_.count(handle) != 0);
  longSearches_[handle] = std::move(search);
  DosError error = FindNextLong(handle, found);
  // Nothing found: no handle stays open for the caller to close.
  if (error != DosError::None) {
    longSearches_.erase(handle);
    return DosError::FileNotFound;
  }
  return error;
}

DosError Dos::FindNextLong(uint16_t handle, LongFound& found) {
  auto it = longSearches_.find(handle);
  if (it == longSearches_.end()) return DosError::InvalidHandle;
  LongSearch& search = it->second;
  const std::vector<Found>& entries = search.listing->entries;
  DirectoryNames& names = NamesOf(search.listing->hostDirectory);
  constexpr uint8_t kMatched = kAttrHidden | kAttrSystem | kAttrDirectory;
  while (search.next < entries.size()) {
    // The position moves on before the tests, so the next call resumes after this entry whether or
    // not it matched. Once the end is reached, further calls keep returning NoMoreFiles until the
    // handle is closed.
    const Found& entry = entries[search.next++];
    // Hidden, system and directory entries appear only if the caller allowed that attribute;
    // others, such as read-only, never exclude an entry here. `required` works the other way: the
    // entry must have all of its bits.
    if ((entry.attributes & kMatched & ~search.allowed) != 0) continue;
    if ((entry.attributes & search.required) != search.required) continue;
    const std::string shortName = entry.name.data();
    const std::string hostName = names.HostNameOf(shortName);
    bool replaced = false;
    // An entry without a host name shows its short name as its long one, and WriteFindData then
    // leaves the short-name field empty.
    std::string longName = hostName.empty() ? shortName : LongNameOf(hostName, replaced);
    // Either name may match, so a search for an exact 8+3 alias still finds the file with its long
    // name.
    if (!MatchesLongPattern(search.pattern, longName) &&
        !MatchesDosPattern(search.pattern, shortName))
      continue;
    found.longName = std::move(longName);
    found.shortName = shortName;
    found.attributes = entry.attributes;
    found.size = static_cast<uint32_t>(entry.size);
    found.replaced = replaced;
    return DosError::None;
  }
  return DosError::NoMoreFiles;
}

// Returns the host's spelling, or an empty string when nothing matches. The ordinary lookup goes
// first, so its match wins over a long name. The comparison is made on converted names, and if two
// host names convert alike, the first in the listing is taken.
std::string Dos::LookUpLong(const Components& directory, const std::string& name) {
  std::string hostName = LookUp(directory, name);
  if (!hostName.empty()) return hostName;
  std::shared_ptr<const Listing> listing = ListingOf(directory);
  DirectoryNames& names = NamesOf(listing->hostDirectory);
  for (const Found& entry : listing->entries) {
    const std::string host = names.HostNameOf(entry.name.data());
    bool replaced = false;
    if (!host.empty() && SameLongName(LongNameOf(host, replaced), name)) return host;
  }
  return {};
}

// Joins the parts with backslashes, with no drive and no leading backslash.
std::string Dos::CurrentLongDirectory() {
  std::string text;
  for (const std::string& part : current_) {
    bool replaced = false;
    if (!text.empty()) text.push_back('\\');
    text += LongNameOf(part, replaced);
  }
  return text;
}

DosError Dos::ChangeDirectoryLong(std::string_view path) {
  if (path.empty()) return DosError::PathNotFound;
  // Resolved into a local first, so a failed change leaves the current directory as it was.
  Components directory;
  std::string unused;
  if (Resolve(path, false, directory, unused, true) != DosError::None)
    return DosError::PathNotFound;
  current_ = std::move(directory);
  return DosError::None;
}

DosError Dos::OpenFileLong(std::string_view name, uint16_t& handle) {
  DosError error = OpenPlace(name, handle, true);
  // The name is recorded as the caller gave it, and only after success, when `handle` refers to an
  // open file.
  if (error == DosError::None) files_.SetName(handle, std::string(name));
  return error;
}

}  // namespace platform
