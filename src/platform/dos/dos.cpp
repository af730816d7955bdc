// DOS services: current directory, path resolution, directory search and
// file opening over the host file system.
#include "platform/dos/dos.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <span>
#include <string_view>

#include "platform/dos/host_directory.h"
#include "platform/dos/wildcard.h"
#include "platform/machine.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = DosUpper(c);
  return out;
}

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (IsSeparator(c)) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

// The host components of the start directory, or the root when it is not
// an existing directory.
std::vector<std::string> StartComponents(const std::string& directory) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::canonical(directory, error);
  if (error || !std::filesystem::is_directory(path, error)) return {};
  std::vector<std::string> components;
  for (const auto& part : path.relative_path()) {
    if (!part.empty()) components.push_back(part.string());
  }
  return components;
}

constexpr uint8_t kMatchedAttributes = kAttrHidden | kAttrSystem | kAttrDirectory;

// A listing serves the next search for this long at most: a file that
// changes in place leaves its directory's stamp alone.
constexpr int64_t kListingReuseNanos = 1'000'000'000;
// A directory's stamp comes from a coarse clock: a change within this time
// after the last one may leave it as it was, so such a listing is not reused.
constexpr int64_t kSettleNanos = 100'000'000;

int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t WallNanos() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t Nanos(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The stamp of a host directory; false when it cannot be looked at.
bool StampOf(const std::string& path, uint64_t& device, uint64_t& inode, int64_t& modified,
             uint64_t& size) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  device = static_cast<uint64_t>(info.st_dev);
  inode = static_cast<uint64_t>(info.st_ino);
  modified = std::max(Nanos(info.st_mtim), Nanos(info.st_ctim));
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

}  // namespace

Dos::Dos(Machine& machine)
    : machine_(machine),
      current_(StartComponents(machine.config().startDirectory)),
      heap_(machine.Ram(), kHeapStart,
            static_cast<uint32_t>(
                std::min<std::size_t>(machine.config().heapBytes, kHeapLimit - kHeapStart))) {
  machine_.SetVector(0x21, machine_.InstallRoutine([this](Registers& regs) { Int21(regs); }));
}

uint16_t Dos::SegmentPrefix() {
  // Written when first asked for, so memory the program never looked at
  // stays as it was: INT 20h at its start, the command tail at 80h.
  if (!prefixWritten_) {
    prefixWritten_ = true;
    uint8_t* psp = machine_.Ram() + (uint32_t{kPspSegment} << 4);
    psp[0] = 0xCD;
    psp[1] = 0x20;
    const std::string& tail = machine_.config().commandTail;
    const std::size_t length = std::min(tail.size(), kCommandTailLimit);
    psp[0x80] = static_cast<uint8_t>(length);
    std::copy_n(tail.begin(), length, psp + 0x81);
    psp[0x81 + length] = 0x0D;
  }
  return kPspSegment;
}

Dos::~Dos() = default;

std::string Dos::HostPath(const Components& components) {
  std::string path;
  for (const std::string& part : components) path += "/" + part;
  return path.empty() ? "/" : path;
}

DirectoryNames& Dos::NamesOf(const std::string& hostDirectory) {
  return names_[hostDirectory];
}

std::vector<HostEntry> Dos::Scan(const Components& directory, std::vector<std::string>& dosNames) {
  std::string key = HostPath(directory);
  std::vector<HostEntry> entries;
  Place place = Locate(directory, true);
  if (!place.archive) {
    entries = ListHostDirectory(key);
    for (HostEntry& entry : entries) {
      if (entry.isDirectory || !IsArchiveName(entry.name)) continue;
      entry.isDirectory = true;
      entry.size = 0;
    }
  } else if (place.isDirectory) {
    const std::vector<Archive::Entry>& members = place.archive->EntriesOf(place.directory);
    entries.reserve(members.size());
    for (const Archive::Entry& member : members) {
      HostEntry entry;
      entry.name = member.name;
      entry.isDirectory = member.isDirectory || Archive::IsNested(member);
      entry.readOnly = true;
      entry.size = entry.isDirectory ? 0 : member.size;
      entries.push_back(std::move(entry));
    }
  }
  std::vector<std::string_view> hostNames;
  hostNames.reserve(entries.size());
  for (const HostEntry& entry : entries) hostNames.emplace_back(entry.name);
  dosNames = NamesOf(key).Register(std::span<const std::string_view>(hostNames));
  return entries;
}

std::string Dos::LookUp(const Components& directory, const std::string& dosName) {
  std::string hostDirectory = HostPath(directory);
  std::string hostName = NamesOf(hostDirectory).HostNameOf(dosName);
  if (hostName.empty() && !RecentListingHolds(hostDirectory)) {
    ListingOf(directory);  // a name made since the last look, perhaps
    hostName = NamesOf(hostDirectory).HostNameOf(dosName);
  }
  return hostName;
}

std::string Dos::DosNameInCurrent(const std::string& hostName) {
  DirectoryNames& names = NamesOf(HostPath(current_));
  if (names.DosNameOf(hostName).empty()) {  // once a directory, not once a name
    std::vector<std::string> dosNames;
    Scan(current_, dosNames);
  }
  return names.DosNameOf(hostName);
}

bool Dos::EnterHostDirectory(const std::string& hostDirectory) {
  std::error_code error;
  if (!std::filesystem::is_directory(hostDirectory, error)) return false;
  current_ = StartComponents(hostDirectory);
  return true;
}

std::string Dos::HostNameInCurrent(const std::string& dosName) {
  std::string upper = dosName;
  for (char& c : upper) c = DosUpper(c);
  return LookUp(current_, upper);
}

Dos::Place Dos::Locate(const Components& path, bool recheck) {
  std::string full = HostPath(path);
  // Inside a host archive kept from before: no host path is looked at.
  std::shared_ptr<const Archive> kept;
  std::size_t keptParts = 0;
  for (std::size_t parts = path.size() - std::min<std::size_t>(path.size(), 1);
       parts > 0 && !recheck; --parts) {
    auto it = archives_.find(HostPath(Components(path.begin(), path.begin() + parts)));
    if (it != archives_.end() && !it->second.parent) {
      it->second.lastUse = ++useClock_;
      kept = it->second.archive;
      keptParts = parts;
      break;
    }
  }
  if (kept) return Walk(path, keptParts, kept);
  switch (KindOfHostPath(full)) {
    case HostKind::Directory:
      return Place{true};
    case HostKind::File:
      if (!path.empty() && IsArchiveName(path.back())) return Place{true, HostArchive(full)};
      return Place{};
    case HostKind::Other:
      return Place{};
    case HostKind::Missing:
      break;  // perhaps a path through an archive
  }
  Components prefix;
  std::size_t i = 0;
  std::shared_ptr<const Archive> archive;
  for (; i < path.size() && !archive; ++i) {
    prefix.push_back(path[i]);
    std::string host = HostPath(prefix);
    HostKind kind = KindOfHostPath(host);
    if (kind == HostKind::Directory) continue;
    if (kind != HostKind::File || !IsArchiveName(path[i])) return Place{};
    archive = HostArchive(host);
  }
  if (!archive) return Place{};
  return Walk(path, i, archive);
}

Dos::Place Dos::Walk(const Components& path, std::size_t i,
                     std::shared_ptr<const Archive> archive) {
  Components prefix(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(i));
  std::size_t directory = Archive::kRoot;
  for (; i < path.size(); ++i) {
    prefix.push_back(path[i]);
    const Archive::Entry* entry = archive->Find(directory, path[i]);
    if (entry == nullptr) return Place{false, archive};
    if (entry->isDirectory) {
      directory = entry->directory;
    } else if (Archive::IsNested(*entry)) {
      archive = NestedArchive(HostPath(prefix), archive, *entry);
      directory = Archive::kRoot;
    } else if (i + 1 == path.size()) {
      return Place{false, archive, directory, entry};
    } else {
      return Place{false, archive};  // a file on the way
    }
  }
  return Place{true, archive, directory};
}

std::shared_ptr<const Archive> Dos::HostArchive(const std::string& hostPath) {
  struct stat info {};
  int64_t modified = 0;
  uint64_t size = 0;
  if (::stat(hostPath.c_str(), &info) == 0) {
    modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    size = static_cast<uint64_t>(info.st_size);
  }
  auto it = archives_.find(hostPath);
  if (it != archives_.end() && it->second.modified == modified && it->second.size == size) {
    it->second.lastUse = ++useClock_;
    return it->second.archive;
  }
  KeptArchive kept;
  kept.archive = Archive::FromHostFile(hostPath);
  kept.modified = modified;
  kept.size = size;
  Keep(hostPath, kept);
  return kept.archive;
}

std::shared_ptr<const Archive> Dos::NestedArchive(const std::string& key,
                                                  const std::shared_ptr<const Archive>& parent,
                                                  const Archive::Entry& member) {
  auto it = archives_.find(key);
  if (it != archives_.end() && it->second.parent == parent) {
    it->second.lastUse = ++useClock_;
    return it->second.archive;
  }
  // An inner archive that cannot be taken out whole lists as empty.
  std::vector<uint8_t> bytes;
  if (parent->Extract(member, bytes) != DosError::None) bytes.clear();
  KeptArchive kept;
  kept.archive = Archive::FromBytes(std::move(bytes));
  kept.parent = parent;
  Keep(key, kept);
  return kept.archive;
}

void Dos::Keep(const std::string& key, KeptArchive kept) {
  kept.lastUse = ++useClock_;
  archives_[key] = std::move(kept);
  // The least recently used go first; the one just kept stays.
  for (;;) {
    std::size_t held = 0;
    auto oldest = archives_.end();
    for (auto it = archives_.begin(); it != archives_.end(); ++it) {
      held += it->second.archive->HeldBytes();
      if (it->first != key &&
          (oldest == archives_.end() || it->second.lastUse < oldest->second.lastUse))
        oldest = it;
    }
    if (oldest == archives_.end()) break;
    if (archives_.size() <= kArchivesKept && held <= kArchiveBytesKept) break;
    archives_.erase(oldest);
  }
}

DosError Dos::Resolve(std::string_view path, bool keepLast, Components& directory,
                      std::string& last, bool longNames) {
  if (path.size() >= 2 && path[1] == ':') {
    if (std::toupper(static_cast<unsigned char>(path[0])) != 'C') return DosError::InvalidDrive;
    path.remove_prefix(2);
  }
  directory = (!path.empty() && IsSeparator(path[0])) ? Components{} : current_;
  std::vector<std::string> parts = SplitPath(path);
  last.clear();
  if (keepLast) {
    if (parts.empty() || IsSeparator(path.back())) return DosError::FileNotFound;
    last = longNames ? parts.back() : UpperCase(parts.back());
    parts.pop_back();
  }
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (!directory.empty()) directory.pop_back();
      continue;
    }
    std::string hostName =
        longNames ? LookUpLong(directory, part) : LookUp(directory, UpperCase(part));
    if (hostName.empty()) return DosError::PathNotFound;
    directory.push_back(hostName);
    if (!Locate(directory).isDirectory) return DosError::PathNotFound;
  }
  return DosError::None;
}

// Each component's DOS name is the one it was given, or, for a directory
// not yet listed, given now on its own: the parent is not listed for it,
// and a later listing gives the other names around it.
std::string Dos::CurrentDirectory() {
  std::string text = "C:";
  Components parent;
  for (const std::string& part : current_) {
    DirectoryNames& names = NamesOf(HostPath(parent));
    std::string dosName = names.DosNameOf(part);
    if (dosName.empty()) {
      const std::string_view one[] = {part};
      names.Register(std::span<const std::string_view>(one));
      dosName = names.DosNameOf(part);
    }
    text += "\\" + dosName;
    parent.push_back(part);
  }
  return current_.empty() ? text + "\\" : text;
}

DosError Dos::ChangeDirectory(std::string_view path) {
  if (path.empty()) return DosError::PathNotFound;
  Components directory;
  std::string unused;
  if (Resolve(path, false, directory, unused) != DosError::None) return DosError::PathNotFound;
  current_ = std::move(directory);
  return DosError::None;
}

bool Dos::RecentListingHolds(const std::string& hostDirectory) const {
  if (!recent_.listing || !recent_.settled || recent_.hostDirectory != hostDirectory) return false;
  if (SteadyNanos() - recent_.madeAt > kListingReuseNanos) return false;
  Stamp now;
  return StampOf(hostDirectory, now.device, now.inode, now.modified, now.size) &&
         now == recent_.stamp;
}

std::shared_ptr<const Dos::Listing> Dos::ListingOf(const Components& directory) {
  std::string hostDirectory = HostPath(directory);
  if (RecentListingHolds(hostDirectory)) return recent_.listing;

  RecentListing made;
  made.hostDirectory = hostDirectory;
  made.madeAt = SteadyNanos();
  const int64_t wallStart = WallNanos();
  Stamp& stamp = made.stamp;
  made.settled = StampOf(hostDirectory, stamp.device, stamp.inode, stamp.modified, stamp.size) &&
                 wallStart - stamp.modified > kSettleNanos;

  std::vector<std::string> dosNames;
  std::vector<HostEntry> entries = Scan(directory, dosNames);
  auto listing = std::make_shared<Listing>();
  listing->hostDirectory = hostDirectory;
  std::vector<Found>& found = listing->entries;
  found.reserve(entries.size() + 2);
  auto makeFound = [](std::string_view name, uint8_t attributes, int32_t size) {
    Found made;
    std::copy_n(name.begin(), std::min(name.size(), made.name.size() - 1), made.name.begin());
    made.attributes = attributes;
    made.size = size;
    return made;
  };
  if (!directory.empty()) {
    for (const char* dots : {".", ".."}) found.push_back(makeFound(dots, kAttrDirectory, 0));
  }
  const std::size_t firstListed = found.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const HostEntry& entry = entries[i];
    uint8_t attributes = entry.isDirectory ? kAttrDirectory : kAttrArchive;
    if (!entry.isDirectory && entry.readOnly) attributes |= kAttrReadOnly;
    if (entry.name[0] == '.') attributes |= kAttrHidden;
    auto size =
        static_cast<int32_t>(std::min<uint64_t>(entry.size, std::numeric_limits<int32_t>::max()));
    found.push_back(makeFound(dosNames[i], attributes, size));
  }
  // Byte order of the 13-byte names as two big-endian words (bytes 0-7 and
  // 5-12), compared as integers rather than through memcmp.
  auto word = [](const Found& entry, std::size_t at) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i)
      value = value << 8 | static_cast<unsigned char>(entry.name[at + i]);
    return value;
  };
  static_assert(sizeof(Found::name) == 13);
  std::sort(found.begin() + static_cast<std::ptrdiff_t>(firstListed), found.end(),
            [&word](const Found& a, const Found& b) {
              const uint64_t headA = word(a, 0), headB = word(b, 0);
              if (headA != headB) return headA < headB;
              return word(a, 5) < word(b, 5);
            });

  // Searches that still run over an equal listing keep theirs: one copy.
  std::shared_ptr<const Listing> result = listing;
  for (const auto& [id, search] : searches_) {
    const Listing& held = *search.listing;
    if (held.hostDirectory == hostDirectory && held.entries == found) {
      result = search.listing;
      break;
    }
  }
  made.listing = result;
  recent_ = std::move(made);
  return result;
}

Dos::SearchUsage Dos::searchUsage() const {
  SearchUsage usage;
  usage.searches = searches_.size();
  std::vector<const Listing*> seen;
  auto count = [&](const std::shared_ptr<const Listing>& listing) {
    if (!listing || std::find(seen.begin(), seen.end(), listing.get()) != seen.end()) return;
    seen.push_back(listing.get());
    ++usage.listings;
    usage.entries += listing->entries.size();
  };
  for (const auto& [id, search] : searches_) count(search.listing);
  count(recent_.listing);
  return usage;
}

DosError Dos::FindFirst(std::string_view pattern, uint8_t attributeMask, SearchRecord& record) {
  record.searchId = 0;
  // The directory part of the pattern, if any, and the name pattern.
  std::size_t split = pattern.find_last_of("\\/:");
  std::string_view directoryPart =
      split == std::string_view::npos ? std::string_view{} : pattern.substr(0, split + 1);
  std::string_view namePattern =
      split == std::string_view::npos ? pattern : pattern.substr(split + 1);
  if (namePattern.empty()) namePattern = "*.*";

  Components directory = current_;
  if (!directoryPart.empty()) {
    std::string unused;
    DosError error = Resolve(directoryPart, false, directory, unused);
    if (error != DosError::None) return DosError::PathNotFound;
  }

  Search search;
  search.listing = ListingOf(directory);
  search.pattern = std::string(namePattern);
  search.everyName = MatchesEveryDosName(namePattern);
  search.attributeMask = attributeMask;
  if (searches_.size() >= kSearchLimit) searches_.erase(searches_.begin());  // the oldest
  uint32_t id = nextSearchId_++;
  if (nextSearchId_ == 0) nextSearchId_ = 1;
  searches_[id] = std::move(search);
  return Deliver(id, record);
}

DosError Dos::FindNext(SearchRecord& record) {
  return Deliver(record.searchId, record);
}

DosError Dos::Deliver(uint32_t searchId, SearchRecord& record) {
  auto it = searches_.find(searchId);
  if (it == searches_.end()) return DosError::NoMoreFiles;
  Search& search = it->second;
  const std::vector<Found>& entries = search.listing->entries;
  while (search.next < entries.size()) {
    const Found& found = entries[search.next++];
    if ((found.attributes & kMatchedAttributes & ~search.attributeMask) != 0 ||
        (!search.everyName && !MatchesDosPattern(search.pattern, found.name.data())))
      continue;
    record.name = found.name.data();
    record.attributes = found.attributes;
    record.size = found.size;
    record.searchId = searchId;
    return DosError::None;
  }
  searches_.erase(it);
  return DosError::NoMoreFiles;
}

DosError Dos::OpenFile(std::string_view name, uint16_t& handle) {
  DosError error = OpenPlace(name, handle);
  if (error == DosError::None) files_.SetName(handle, std::string(name));
  return error;
}

DosError Dos::OpenPlace(std::string_view name, uint16_t& handle, bool longNames) {
  Components directory;
  std::string dosName;
  DosError error = Resolve(name, true, directory, dosName, longNames);
  if (error != DosError::None) return error;
  if (dosName == "." || dosName == "..") return DosError::AccessDenied;
  std::string hostName = longNames ? LookUpLong(directory, dosName) : LookUp(directory, dosName);
  if (hostName.empty()) return DosError::FileNotFound;
  directory.push_back(hostName);
  Place place = Locate(directory);
  if (place.isDirectory) return DosError::AccessDenied;
  if (!place.archive) return files_.Open(HostPath(directory), handle);
  if (place.member == nullptr) return DosError::FileNotFound;
  if (!files_.HasFreeSlot()) return DosError::TooManyOpenFiles;
  if (const Archive::Tail* tail = place.archive->ProbeTail(*place.member, place.directory);
      tail != nullptr) {
    // The listing walk read this member: a SAUCE probe is served from its
    // tail, and only a read of the rest decompresses it.
    if (tail->error != DosError::None) return tail->error;
    if (tail->size > std::numeric_limits<uint32_t>::max()) return DosError::AccessDenied;
    std::shared_ptr<const Archive> archive = place.archive;
    Archive::Entry member = *place.member;
    return files_.OpenPartial(
        static_cast<uint32_t>(tail->size), tail->bytes,
        [archive, member](std::vector<uint8_t>& bytes) { return archive->Extract(member, bytes); },
        handle);
  }
  std::vector<uint8_t> bytes;
  DosError extracted = place.archive->Extract(*place.member, bytes);
  if (extracted != DosError::None) return extracted;
  return files_.OpenMemory(std::move(bytes), handle);
}

DosError Dos::ReadArchiveNotes(std::string_view directoryPath, ArchiveNotes& notes) {
  notes = ArchiveNotes{};
  Components directory;
  std::string last;
  if (Resolve(directoryPath, true, directory, last) != DosError::None)
    return DosError::PathNotFound;
  if (last != "." && last != "..") {
    std::string hostName = LookUp(directory, last);
    if (hostName.empty()) return DosError::PathNotFound;
    directory.push_back(hostName);
  } else if (last == "..") {
    if (!directory.empty()) directory.pop_back();
  }
  // A path with no archive's name in it lies on the host: nothing to look at.
  if (std::none_of(directory.begin(), directory.end(),
                   [](const std::string& part) { return IsArchiveName(part); }))
    return DosError::FileNotFound;
  Place place = Locate(directory);
  if (!place.isDirectory) return DosError::PathNotFound;
  if (!place.archive) return DosError::FileNotFound;
  const Archive& archive = *place.archive;
  notes.damaged = archive.state() == Archive::State::Damaged;
  notes.cut = archive.state() == Archive::State::Cut;
  notes.description = archive.Description();
  notes.comment = archive.Comment();
  const std::vector<Archive::Entry>& entries = archive.EntriesOf(place.directory);
  notes.entries = static_cast<uint32_t>(entries.size());
  const DirectoryNames& names = NamesOf(HostPath(directory));
  for (const Archive::Entry& entry : entries) {
    if (entry.isDirectory) continue;
    const Archive::Tail* tail = archive.TailOf(entry);
    bool refused =
        entry.size > archive.MemberLimit() || (tail != nullptr && tail->error != DosError::None);
    if (!entry.encrypted && !refused) continue;
    std::string dosName = names.DosNameOf(entry.name);
    if (dosName.empty()) continue;
    (entry.encrypted ? notes.encryptedNames : notes.refusedNames).push_back(std::move(dosName));
  }
  return DosError::None;
}

}  // namespace platform
