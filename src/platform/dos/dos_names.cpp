// 8.3 names for host names: the fit test, aliases and the per-directory table.
#include "platform/dos/dos_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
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
  auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  if (std::isalnum(u)) return true;
  static constexpr std::string_view kPunctuation = "!#$%&'()-@^_`{}~";
  return kPunctuation.find(c) != std::string_view::npos;
}

char DosUpper(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u < 0x80) return static_cast<char>(std::toupper(u));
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
  std::vector<std::string> dosNames(hostNames.size());
  // Names that fit, with their DOS form, and the others, by place in
  // `hostNames`; names known already are answered at once.
  struct Fitting {
    const std::string* name;
    std::string dosName;
    std::size_t index;
  };
  std::vector<Fitting> fitting;
  std::vector<std::size_t> others;
  const bool fresh = dosByHost_.empty();
  for (std::size_t i = 0; i < hostNames.size(); ++i) {
    const std::string& name = hostNames[i];
    if (!fresh) {
      if (auto known = dosByHost_.find(name); known != dosByHost_.end()) {
        dosNames[i] = known->second;
        continue;
      }
    }
    if (std::optional<std::string> dosName = FitDosName(name)) {
      fitting.push_back({&name, std::move(*dosName), i});
    } else {
      others.push_back(i);
    }
  }
  if (fitting.empty() && others.empty()) return dosNames;
  dosByHost_.reserve(dosByHost_.size() + fitting.size() + others.size());
  hostByDos_.reserve(hostByDos_.size() + fitting.size() + others.size());
  std::sort(fitting.begin(), fitting.end(),
            [](const Fitting& a, const Fitting& b) { return *a.name < *b.name; });
  auto byName = [&hostNames](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; };
  std::sort(others.begin(), others.end(), byName);
  for (Fitting& name : fitting) {
    if (Take(*name.name, name.dosName)) {
      dosNames[name.index] = std::move(name.dosName);
    } else {
      others.push_back(name.index);  // its own form is taken: it gets an alias too
    }
  }
  for (std::size_t index : others) {
    const std::string& name = hostNames[index];
    if (auto known = dosByHost_.find(name); known != dosByHost_.end()) {
      dosNames[index] = known->second;  // the same name twice
      continue;
    }
    // Names with the same first alias have the same alias for every number,
    // and a name once given out stays taken, so the numbers below the
    // stored one are all taken: the search starts there.
    std::string family = MakeDosAlias(name, 1);
    int& next = nextNumber_[family];
    int n = std::max(next, 1);
    std::string alias = family;
    if (n > 1) alias = MakeDosAlias(name, n);
    while (!Take(name, alias)) alias = MakeDosAlias(name, ++n);
    dosNames[index] = std::move(alias);
    next = n + 1;
  }
  // Fitting names given twice: the first took the name.
  for (std::size_t i = 0; i < hostNames.size(); ++i)
    if (dosNames[i].empty()) dosNames[i] = DosNameOf(hostNames[i]);
  return dosNames;
}

bool DirectoryNames::Take(const std::string& hostName, const std::string& dosName) {
  auto [slot, free] = hostByDos_.try_emplace(dosName, nullptr);
  if (!free) return false;
  auto at = dosByHost_.emplace(hostName, dosName).first;
  slot->second = &at->first;
  return true;
}

std::string DirectoryNames::DosNameOf(const std::string& hostName) const {
  auto it = dosByHost_.find(hostName);
  return it == dosByHost_.end() ? std::string{} : it->second;
}

std::string DirectoryNames::HostNameOf(const std::string& dosName) const {
  auto it = hostByDos_.find(dosName);
  return it == hostByDos_.end() ? std::string{} : *it->second;
}

}  // namespace platform
