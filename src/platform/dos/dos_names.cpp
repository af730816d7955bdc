// 8.3 names for host names: the fit test, aliases and the per-directory table.
#include "platform/dos/dos_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/dos/long_names.h"

namespace platform {
namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// `hostName` with each UTF-8 character outside ASCII as its CP437 byte, left
// out when it has none (then `complete` is false); ASCII bytes as they are.
// An ASCII name is given back as it is, `out` unused.
std::string_view InDosCodePage(std::string_view hostName, std::string& out, bool& complete) {
  complete = true;
  if (IsAscii(hostName)) return hostName;
  out.reserve(hostName.size());
  for (std::size_t i = 0; i < hostName.size();) {
    if (static_cast<unsigned char>(hostName[i]) < 0x80) {
      out.push_back(hostName[i++]);
      continue;
    }
    char code = 0;
    if (Cp437CodeOf(hostName, i, code)) {
      out.push_back(code);
    } else {
      complete = false;
    }
  }
  return out;
}

// The valid characters of `text`, upper-cased, at most `limit` of them.
std::string ValidCharacters(std::string_view text, std::size_t limit) {
  std::string out;
  for (char c : text) {
    if (out.size() >= limit) break;
    if (IsDosNameCharacter(c)) out.push_back(DosUpper(c));
  }
  return out;
}

}  // namespace

bool IsDosNameCharacter(char c) {
  // One flag per ASCII character, made once: names are checked a character
  // at a time for every entry of a directory.
  static constexpr std::array<bool, 128> kAscii = [] {
    std::array<bool, 128> valid{};
    for (int u = '0'; u <= '9'; ++u) valid[u] = true;
    for (int u = 'A'; u <= 'Z'; ++u) valid[u] = valid[u - 'A' + 'a'] = true;
    for (char p : std::string_view("!#$%&'()-@^_`{}~")) valid[static_cast<unsigned char>(p)] = true;
    return valid;
  }();
  auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || kAscii[u];
}

char DosUpper(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u < 0x80) return u >= 'a' && u <= 'z' ? static_cast<char>(u - 'a' + 'A') : c;
  // The code page's small letters that have a capital in it.
  static constexpr std::array<std::pair<uint8_t, uint8_t>, 8> kCapitals = {{
      {0x81, 0x9A},  // ü Ü
      {0x82, 0x90},  // é É
      {0x84, 0x8E},  // ä Ä
      {0x86, 0x8F},  // å Å
      {0x87, 0x80},  // ç Ç
      {0x91, 0x92},  // æ Æ
      {0x94, 0x99},  // ö Ö
      {0xA4, 0xA5},  // ñ Ñ
  }};
  for (const auto& [small, capital] : kCapitals)
    if (u == small) return static_cast<char>(capital);
  return c;
}

std::optional<std::string> FitDosName(std::string_view host) {
  std::string converted;
  bool complete = true;
  const std::string_view hostName = InDosCodePage(host, converted, complete);
  if (!complete) return std::nullopt;
  std::size_t dot = hostName.find('.');
  std::string_view base = hostName.substr(0, dot);
  std::string_view extension;
  if (dot != std::string_view::npos) {
    extension = hostName.substr(dot + 1);
    if (extension.empty() || extension.size() > kExtensionLength) return std::nullopt;
  }
  if (base.empty() || base.size() > kBaseLength) return std::nullopt;
  auto valid = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), IsDosNameCharacter);
  };
  if (!valid(base) || !valid(extension)) return std::nullopt;
  std::string name(hostName);
  std::transform(name.begin(), name.end(), name.begin(), DosUpper);
  return name;
}

std::string MakeDosAlias(std::string_view hostName, int n) {
  // Leading dots (hidden files) do not start an extension.
  std::size_t start = hostName.find_first_not_of('.');
  std::string_view name = start == std::string_view::npos ? "" : hostName.substr(start);
  std::size_t dot = name.rfind('.');
  std::string baseStore, extensionStore;
  bool complete = true;
  std::string_view base = InDosCodePage(name.substr(0, dot), baseStore, complete);
  std::string_view extension = dot == std::string_view::npos
                                   ? ""
                                   : InDosCodePage(name.substr(dot + 1), extensionStore, complete);

  std::string tail = "~" + std::to_string(n);
  std::string alias = ValidCharacters(base, kBaseLength - std::min(tail.size(), kBaseLength - 1));
  if (alias.empty()) alias = "_";
  alias += tail;
  std::string ext = ValidCharacters(extension, kExtensionLength);
  if (!ext.empty()) alias += "." + ext;
  return alias;
}

std::vector<std::string> DirectoryNames::Register(const std::vector<std::string>& hostNames) {
  std::vector<std::string_view> views(hostNames.begin(), hostNames.end());
  return Register(std::span<const std::string_view>(views));
}

std::vector<std::string> DirectoryNames::Register(std::span<const std::string_view> hostNames) {
  std::vector<std::string> dosNames(hostNames.size());
  // Names that fit, with their DOS form, and the others, by place in
  // `hostNames`; names known already are answered at once.
  struct Fitting {
    std::string_view name;
    std::string dosName;
    std::size_t index;
  };
  // Each host name's hash, found once.
  std::vector<std::size_t> hashes(hostNames.size());
  std::vector<Fitting> fitting;
  std::vector<std::size_t> others;
  fitting.reserve(hostNames.size());
  others.reserve(hostNames.size());
  const bool fresh = entries_.empty();
  const std::hash<std::string_view> hasher;
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    const std::string_view name = hostNames[i];
    hashes[i] = hasher(name);
    if (!fresh) {
      if (uint32_t known = FindHost(name, hashes[i]); known != kNoEntry) {
        dosNames[i] = DosOf(entries_[known]);
        continue;
      }
    }
    if (std::optional<std::string> dosName = FitDosName(name)) {
      fitting.push_back({name, std::move(*dosName), i});
    } else {
      others.push_back(i);
    }
  }
  if (fitting.empty() && others.empty()) return dosNames;
  Reserve(entries_.size() + fitting.size() + others.size());
  std::sort(fitting.begin(), fitting.end(),
            [](const Fitting& a, const Fitting& b) { return a.name < b.name; });
  auto byName = [&hostNames](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; };
  std::sort(others.begin(), others.end(), byName);
  for (Fitting& name : fitting) {
    if (Take(name.name, hashes[name.index], name.dosName)) {
      dosNames[name.index] = std::move(name.dosName);
    } else {
      others.push_back(name.index);  // its own form is taken: it gets an alias too
    }
  }
  for (std::size_t index : others) {
    const std::string_view name = hostNames[index];
    if (uint32_t known = FindHost(name, hashes[index]); known != kNoEntry) {
      dosNames[index] = DosOf(entries_[known]);  // the same name twice
      continue;
    }
    // Names with the same first alias have the same alias for every number,
    // and a name once given out stays taken, so the numbers below the
    // stored one are all taken: the search starts there.
    std::string family = MakeDosAlias(name, 1);
    int& next = nextNumber_[family];
    int n = std::max(next, 1);
    std::string alias = n > 1 ? MakeDosAlias(name, n) : std::move(family);
    while (!Take(name, hashes[index], alias)) alias = MakeDosAlias(name, ++n);
    dosNames[index] = std::move(alias);
    next = n + 1;
  }
  // Fitting names given twice: the first took the name.
  for (std::size_t i = 0; i < hostNames.size(); ++i)
    if (dosNames[i].empty()) dosNames[i] = DosNameOf(hostNames[i]);
  return dosNames;
}

template <typename Holds>
uint32_t DirectoryNames::Probe(const std::vector<Slot>& table, std::size_t hash,
                               Holds holds) const {
  if (table.empty()) return kNoEntry;
  const std::size_t mask = table.size() - 1;
  const uint32_t tag = TagOf(hash);
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Slot& at = table[slot];
    if (at.index == kNoEntry) return kNoEntry;
    if (at.tag == tag && holds(entries_[at.index])) return at.index;
  }
}

uint32_t DirectoryNames::FindHost(std::string_view hostName, std::size_t hash) const {
  return Probe(byHost_, hash, [&](const Entry& entry) {
    return entry.hostHash == hash && HostOf(entry) == hostName;
  });
}

uint32_t DirectoryNames::FindDos(std::string_view dosName, std::size_t hash) const {
  return Probe(byDos_, hash, [&](const Entry& entry) {
    return entry.dosHash == hash && DosOf(entry) == dosName;
  });
}

void DirectoryNames::Insert(std::vector<Slot>& table, std::size_t hash, uint32_t index) {
  const std::size_t mask = table.size() - 1;
  std::size_t slot = hash & mask;
  while (table[slot].index != kNoEntry) slot = (slot + 1) & mask;
  table[slot] = {index, TagOf(hash)};
}

void DirectoryNames::Reserve(std::size_t count) {
  if (count * 2 <= byHost_.size()) return;
  entries_.reserve(count);
  // At most half full, so a probe stays short.
  std::size_t size = 16;
  while (size < count * 2) size *= 2;
  byHost_.assign(size, Slot{});
  byDos_.assign(size, Slot{});
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Insert(byHost_, entries_[i].hostHash, static_cast<uint32_t>(i));
    Insert(byDos_, entries_[i].dosHash, static_cast<uint32_t>(i));
  }
}

bool DirectoryNames::Take(std::string_view hostName, std::size_t hostHash,
                          std::string_view dosName) {
  const std::size_t dosHash = std::hash<std::string_view>{}(dosName);
  if (FindDos(dosName, dosHash) != kNoEntry) return false;
  Reserve(entries_.size() + 1);
  Entry entry;
  entry.hostOffset = static_cast<uint32_t>(hostArena_.size());
  entry.hostLength = static_cast<uint32_t>(hostName.size());
  entry.hostHash = hostHash;
  entry.dosHash = dosHash;
  entry.dosLength = static_cast<uint8_t>(std::min(dosName.size(), entry.dos.size()));
  std::copy_n(dosName.begin(), entry.dosLength, entry.dos.begin());
  hostArena_.append(hostName);
  const auto index = static_cast<uint32_t>(entries_.size());
  entries_.push_back(entry);
  Insert(byHost_, entry.hostHash, index);
  Insert(byDos_, entry.dosHash, index);
  return true;
}

std::string DirectoryNames::DosNameOf(std::string_view hostName) const {
  const uint32_t index = FindHost(hostName, std::hash<std::string_view>{}(hostName));
  return index == kNoEntry ? std::string{} : std::string(DosOf(entries_[index]));
}

std::string DirectoryNames::HostNameOf(std::string_view dosName) const {
  const uint32_t index = FindDos(dosName, std::hash<std::string_view>{}(dosName));
  return index == kNoEntry ? std::string{} : std::string(HostOf(entries_[index]));
}

}  // namespace platform
