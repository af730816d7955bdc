// Archive listing and member extraction through libarchive.
#include "platform/dos/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {
namespace {

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() > tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The parts of a stored member path that name something inside the archive.
std::vector<std::string> SafeParts(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (!part.empty() && part != "." && part != "..") parts.push_back(part);
    part.clear();
  };
  for (char c : path) {
    if (c == '/' || c == '\\') {
      flush();
    } else {
      part.push_back(c);
    }
  }
  flush();
  return parts;
}

const char* PathOf(archive_entry* entry) {
  const char* path = archive_entry_pathname(entry);
  if (path == nullptr) path = archive_entry_pathname_utf8(entry);
  return path;
}

}  // namespace

bool IsArchiveName(std::string_view name) {
  static constexpr std::array<std::string_view, 15> kTails = {
      ".zip", ".7z",   ".rar", ".lzh",    ".lha",     ".cab",    ".tar",    ".tgz",
      ".tbz", ".tbz2", ".txz", ".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst"};
  std::string lower = LowerCase(name);
  for (std::string_view tail : kTails)
    if (EndsWith(lower, tail)) return true;
  return false;
}

// One pass of libarchive over the archive's source.
struct Archive::Reader {
  explicit Reader(const Archive& owner) : handle(archive_read_new()) {
    if (handle == nullptr) return;
    // Formats and filters are named one by one: none reads files named by
    // the archive (as mtree would) and none starts an external program.
    archive_read_support_format_zip(handle);
    archive_read_support_format_7zip(handle);
    archive_read_support_format_rar(handle);
    archive_read_support_format_rar5(handle);
    archive_read_support_format_lha(handle);
    archive_read_support_format_cab(handle);
    archive_read_support_format_tar(handle);
    archive_read_support_filter_gzip(handle);
    archive_read_support_filter_bzip2(handle);
    archive_read_support_filter_xz(handle);
    archive_read_support_filter_lzma(handle);
    archive_read_support_filter_zstd(handle);
    int result = owner.path_.empty()
                     ? archive_read_open_memory(handle, owner.bytes_.data(), owner.bytes_.size())
                     : archive_read_open_filename(handle, owner.path_.c_str(), 64 * 1024);
    open = result == ARCHIVE_OK || result == ARCHIVE_WARN;
  }
  ~Reader() {
    if (handle != nullptr) archive_read_free(handle);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The next header, or nullptr at the end or at damage it cannot pass.
  archive_entry* Next() {
    if (!open) return nullptr;
    for (int retries = 0; retries < 4; ++retries) {
      archive_entry* entry = nullptr;
      int result = archive_read_next_header(handle, &entry);
      if (result == ARCHIVE_OK || result == ARCHIVE_WARN) return entry;
      if (result != ARCHIVE_RETRY) break;
    }
    open = false;
    return nullptr;
  }

  archive* handle;
  bool open = false;
};

std::shared_ptr<Archive> Archive::FromHostFile(const std::string& path) {
  std::shared_ptr<Archive> archive(new Archive());
  archive->path_ = path;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) archive->sourceSize_ = static_cast<uint64_t>(info.st_size);
  archive->List();
  return archive;
}

std::shared_ptr<Archive> Archive::FromBytes(std::vector<uint8_t> bytes) {
  std::shared_ptr<Archive> archive(new Archive());
  archive->bytes_ = std::move(bytes);
  archive->sourceSize_ = archive->bytes_.size();
  archive->List();
  return archive;
}

const std::vector<Archive::Entry>& Archive::EntriesOf(std::size_t directory) const {
  return directories_.at(directory).entries;
}

const Archive::Entry* Archive::Find(std::size_t directory, const std::string& name) const {
  const Directory& dir = directories_.at(directory);
  auto it = dir.byName.find(name);
  return it == dir.byName.end() ? nullptr : &dir.entries[it->second];
}

bool Archive::IsNested(const Entry& entry) {
  return !entry.isDirectory && !entry.encrypted && IsArchiveName(entry.name);
}

std::size_t Archive::ChildDirectory(std::size_t parent, const std::string& name) {
  auto it = directories_[parent].byName.find(name);
  if (it != directories_[parent].byName.end()) {
    Entry& existing = directories_[parent].entries[it->second];
    if (existing.isDirectory) return existing.directory;
    existing = Entry{};  // a directory takes the place of a file of its name
    existing.name = name;
  } else {
    directories_[parent].byName[name] = directories_[parent].entries.size();
    directories_[parent].entries.push_back(Entry{});
    directories_[parent].entries.back().name = name;
  }
  std::size_t child = directories_.size();
  directories_.emplace_back();
  // The entry is looked up again: emplace_back may have moved the vectors.
  Entry& entry = directories_[parent].entries[directories_[parent].byName[name]];
  entry.isDirectory = true;
  entry.directory = child;
  return child;
}

void Archive::AddFile(std::size_t parent, Entry entry) {
  Directory& dir = directories_[parent];
  auto it = dir.byName.find(entry.name);
  if (it == dir.byName.end()) {
    dir.byName[entry.name] = dir.entries.size();
    dir.entries.push_back(std::move(entry));
  } else if (!dir.entries[it->second].isDirectory) {
    dir.entries[it->second] = std::move(entry);  // the later copy wins
  }
}

void Archive::List() {
  directories_.assign(1, Directory{});
  Reader reader(*this);
  for (std::size_t header = 0; header < kHeaderLimit; ++header) {
    archive_entry* item = reader.Next();
    if (item == nullptr) break;
    if (archive_filter_bytes(reader.handle, 0) > static_cast<int64_t>(kListingStreamLimit)) break;
    const char* stored = PathOf(item);
    if (stored == nullptr) continue;
    std::vector<std::string> parts = SafeParts(stored);
    if (parts.empty()) continue;
    mode_t type = archive_entry_filetype(item);
    bool isDirectory = type == AE_IFDIR;
    if (!isDirectory && (type != AE_IFREG || archive_entry_hardlink(item) != nullptr)) continue;

    std::size_t directory = kRoot;
    std::size_t walk = isDirectory ? parts.size() : parts.size() - 1;
    for (std::size_t i = 0; i < walk; ++i) directory = ChildDirectory(directory, parts[i]);
    if (isDirectory) continue;
    Entry entry;
    entry.name = parts.back();
    entry.encrypted = archive_entry_is_encrypted(item) != 0;
    if (archive_entry_size_is_set(item) && archive_entry_size(item) > 0)
      entry.size = static_cast<uint64_t>(archive_entry_size(item));
    entry.member = header;
    entry.path = stored;
    AddFile(directory, std::move(entry));
  }
}

DosError Archive::Extract(const Entry& entry, std::vector<uint8_t>& bytes) const {
  bytes.clear();
  if (entry.isDirectory || entry.encrypted) return DosError::AccessDenied;
  const uint64_t limit = std::min(
      kMemberLimit, std::max(kRatioFloor, kRatioLimit * std::max<uint64_t>(sourceSize_, 1)));
  if (entry.size > limit) return DosError::AccessDenied;

  Reader reader(*this);
  archive_entry* item = nullptr;
  for (std::size_t header = 0; header <= entry.member; ++header) {
    item = reader.Next();
    if (item == nullptr) return DosError::ReadFault;
  }
  const char* stored = PathOf(item);
  if (stored == nullptr || entry.path != stored) return DosError::FileNotFound;
  if (archive_entry_is_encrypted(item)) return DosError::AccessDenied;

  bytes.reserve(static_cast<std::size_t>(entry.size));
  std::array<uint8_t, 64 * 1024> block;
  for (;;) {
    la_ssize_t got = archive_read_data(reader.handle, block.data(), block.size());
    if (got == 0) break;
    if (got < 0) {
      bytes.clear();
      return DosError::ReadFault;
    }
    if (bytes.size() + static_cast<uint64_t>(got) > limit) {
      std::vector<uint8_t>().swap(bytes);
      return DosError::AccessDenied;
    }
    bytes.insert(bytes.end(), block.data(), block.data() + got);
  }
  return DosError::None;
}

}  // namespace platform
