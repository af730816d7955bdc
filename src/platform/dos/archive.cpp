// Archive listing and member extraction through libarchive.
#include "platform/dos/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/dos/archive_library.h"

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
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // never above the archive's root
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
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

const char* PathOf(const ArchiveLibrary& lib, archive_entry* entry) {
  const char* path = lib.archive_entry_pathname(entry);
  if (path == nullptr) path = lib.archive_entry_pathname_utf8(entry);
  return path;
}

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(Le16(p)) | static_cast<uint32_t>(Le16(p + 2)) << 16;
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

// One pass of libarchive over the archive's bytes from `start` on. With
// `zipMember` only a ZIP's local header and data are read from there.
struct Archive::Reader {
  Reader(const Archive& source, uint64_t from, bool zipMember)
      : owner(source),
        lib(*source.library_),
        start(from),
        position(from),
        handle(lib.archive_read_new()) {
    if (handle == nullptr) return;
    // Formats and filters are named one by one: none reads files named by
    // the archive (as mtree would) and none starts an external program.
    if (zipMember) {
      lib.archive_read_support_format_zip_streamable(handle);
    } else {
      lib.archive_read_support_format_zip(handle);
      lib.archive_read_support_format_7zip(handle);
      lib.archive_read_support_format_rar(handle);
      lib.archive_read_support_format_rar5(handle);
      lib.archive_read_support_format_lha(handle);
      lib.archive_read_support_format_cab(handle);
      lib.archive_read_support_format_tar(handle);
      lib.archive_read_support_filter_gzip(handle);
      lib.archive_read_support_filter_bzip2(handle);
      lib.archive_read_support_filter_xz(handle);
      lib.archive_read_support_filter_lzma(handle);
      lib.archive_read_support_filter_zstd(handle);
    }
    lib.archive_read_set_callback_data(handle, this);
    lib.archive_read_set_read_callback(handle, &Reader::ReadCallback);
    lib.archive_read_set_seek_callback(handle, &Reader::SeekCallback);
    lib.archive_read_set_skip_callback(handle, &Reader::SkipCallback);
    int result = lib.archive_read_open1(handle);
    open = result == ARCHIVE_OK || result == ARCHIVE_WARN;
  }
  ~Reader() {
    if (handle != nullptr) lib.archive_read_free(handle);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The next header, or nullptr at the end or at damage it cannot pass.
  archive_entry* Next() {
    if (!open) return nullptr;
    for (int retries = 0; retries < 4; ++retries) {
      archive_entry* entry = nullptr;
      int result = lib.archive_read_next_header(handle, &entry);
      if (result == ARCHIVE_OK || result == ARCHIVE_WARN) return entry;
      if (result != ARCHIVE_RETRY) break;
    }
    open = false;
    return nullptr;
  }

  static la_ssize_t ReadCallback(archive*, void* data, const void** out) {
    auto* self = static_cast<Reader*>(data);
    const uint64_t size = self->owner.sourceSize_;
    if (self->position >= size) return 0;
    auto count = static_cast<std::size_t>(std::min<uint64_t>(kBlock, size - self->position));
    if (!self->owner.bytes_.empty() || self->owner.fd_ < 0) {
      *out = self->owner.bytes_.data() + self->position;
    } else {
      if (!self->buffer) self->buffer = std::make_unique<uint8_t[]>(kBlock);
      ssize_t got;
      do {
        got =
            ::pread(self->owner.fd_, self->buffer.get(), count, static_cast<off_t>(self->position));
      } while (got < 0 && errno == EINTR);
      if (got < 0) return ARCHIVE_FATAL;
      count = static_cast<std::size_t>(got);
      *out = self->buffer.get();
    }
    self->position += count;
    return static_cast<la_ssize_t>(count);
  }
  static la_int64_t SeekCallback(archive*, void* data, la_int64_t offset, int whence) {
    auto* self = static_cast<Reader*>(data);
    const auto size = static_cast<int64_t>(self->owner.sourceSize_ - self->start);
    int64_t from = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(self->position - self->start)
                                        : size;
    int64_t to = std::clamp<int64_t>(from + offset, 0, size);
    if (from + offset < 0) return ARCHIVE_FATAL;
    self->position = self->start + static_cast<uint64_t>(to);
    return to;
  }
  static la_int64_t SkipCallback(archive*, void* data, la_int64_t request) {
    auto* self = static_cast<Reader*>(data);
    if (request <= 0) return 0;
    uint64_t left = self->owner.sourceSize_ - std::min(self->position, self->owner.sourceSize_);
    auto skipped = std::min<uint64_t>(static_cast<uint64_t>(request), left);
    self->position += skipped;
    return static_cast<la_int64_t>(skipped);
  }

  static constexpr std::size_t kBlock = 64 * 1024;
  const Archive& owner;
  const ArchiveLibrary& lib;
  uint64_t start;
  uint64_t position;
  std::unique_ptr<uint8_t[]> buffer;
  archive* handle;
  bool open = false;
};

Archive::~Archive() {
  cursor_.reset();
  if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<Archive> Archive::FromHostFile(const std::string& path) {
  std::shared_ptr<Archive> archive(new Archive());
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    archive->fd_ = fd;
    archive->sourceSize_ = static_cast<uint64_t>(info.st_size);
  } else if (fd >= 0) {
    ::close(fd);
  }
  if (archive->fd_ >= 0) archive->List();
  if (archive->directories_.empty()) archive->directories_.assign(1, Directory{});
  return archive;
}

std::shared_ptr<Archive> Archive::FromBytes(std::vector<uint8_t> bytes) {
  std::shared_ptr<Archive> archive(new Archive());
  archive->bytes_ = std::move(bytes);
  archive->sourceSize_ = archive->bytes_.size();
  archive->List();
  return archive;
}

bool Archive::ReadAt(uint64_t offset, void* to, std::size_t count) const {
  if (offset > sourceSize_ || count > sourceSize_ - offset) return false;
  if (fd_ < 0) {
    if (count > 0) std::memcpy(to, bytes_.data() + offset, count);
    return true;
  }
  auto* at = static_cast<uint8_t*>(to);
  while (count > 0) {
    ssize_t got = ::pread(fd_, at, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    offset += static_cast<uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return true;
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

void Archive::AddMember(const std::string& stored, bool isDirectory, Entry entry) {
  std::vector<std::string> parts = SafeParts(stored);
  if (parts.empty()) return;
  std::size_t directory = kRoot;
  std::size_t walk = isDirectory ? parts.size() : parts.size() - 1;
  for (std::size_t i = 0; i < walk; ++i) directory = ChildDirectory(directory, parts[i]);
  if (isDirectory) return;
  entry.name = parts.back();
  entry.path = stored;
  AddFile(directory, std::move(entry));
}

void Archive::List() {
  // Without libarchive no member could be read: the archive lists nothing.
  directories_.assign(1, Directory{});
  library_ = LoadArchiveLibrary();
  if (library_ == nullptr) return;
  if (ListZipDirectory()) return;
  ListByHeaders();
  for (const Directory& directory : directories_)
    for (const Entry& entry : directory.entries)
      if (!entry.isDirectory) filesByHeader_[entry.member] = &entry;
}

bool Archive::ListZipDirectory() {
  constexpr uint32_t kEndSignature = 0x06054b50;
  constexpr uint32_t kEntrySignature = 0x02014b50;
  constexpr std::size_t kEndBytes = 22;
  constexpr std::size_t kEntryBytes = 46;
  if (sourceSize_ < kEndBytes) return false;
  // The end record lies in the last 22 bytes plus a comment of up to 64 KB.
  auto tailSize = static_cast<std::size_t>(std::min<uint64_t>(sourceSize_, kEndBytes + 0xFFFF));
  std::vector<uint8_t> tail(tailSize);
  const uint64_t tailStart = sourceSize_ - tailSize;
  if (!ReadAt(tailStart, tail.data(), tailSize)) return false;
  std::size_t end = tailSize - kEndBytes + 1;
  do {
    --end;
  } while (end > 0 && (Le32(&tail[end]) != kEndSignature ||
                       end + kEndBytes + Le16(&tail[end + 20]) > tailSize));
  if (Le32(&tail[end]) != kEndSignature) return false;
  const uint16_t count = Le16(&tail[end + 10]);
  const uint32_t directorySize = Le32(&tail[end + 12]);
  const uint32_t directoryOffset = Le32(&tail[end + 16]);
  if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
    return false;  // ZIP64: its headers are read one by one instead
  // Bytes before the archive (a self-extractor's code) shift every offset.
  const uint64_t endAt = tailStart + end;
  if (directorySize > endAt || directoryOffset > endAt - directorySize) return false;
  // No real central directory comes near this; a forged one is not read.
  constexpr uint32_t kDirectoryLimit = 64u << 20;
  if (directorySize > kDirectoryLimit) return false;
  const uint64_t base = endAt - directorySize - directoryOffset;

  std::vector<uint8_t> central(directorySize);
  if (!ReadAt(endAt - directorySize, central.data(), central.size())) return false;
  directories_.assign(1, Directory{});
  std::size_t at = 0;
  std::size_t listed = 0;
  for (; listed < count && listed < kHeaderLimit; ++listed) {
    if (at + kEntryBytes > central.size() || Le32(&central[at]) != kEntrySignature) break;
    const uint8_t* record = &central[at];
    const uint8_t madeBy = record[5];
    const uint16_t flags = Le16(record + 8);
    const uint32_t compressed = Le32(record + 20);
    const uint32_t size = Le32(record + 24);
    const uint16_t nameBytes = Le16(record + 28);
    const std::size_t next = at + kEntryBytes + nameBytes + Le16(record + 30) + Le16(record + 32);
    const uint32_t external = Le32(record + 38);
    const uint32_t local = Le32(record + 42);
    if (at + kEntryBytes + nameBytes > central.size()) break;
    if (compressed == 0xFFFFFFFF || size == 0xFFFFFFFF || local == 0xFFFFFFFF) return false;
    std::string stored(reinterpret_cast<const char*>(record + kEntryBytes), nameBytes);
    at = next;

    constexpr uint8_t kUnix = 3;
    const uint32_t unixType = (external >> 16) & 0170000;
    if (madeBy == kUnix && unixType != 0 && unixType != 0100000 && unixType != 0040000)
      continue;  // links and special files
    const bool isDirectory = (!stored.empty() && (stored.back() == '/' || stored.back() == '\\')) ||
                             (madeBy == kUnix && unixType == 0040000);
    Entry entry;
    entry.encrypted = (flags & 1) != 0;
    entry.size = size;
    entry.member = listed;
    entry.offset = base + local;
    AddMember(stored, isDirectory, std::move(entry));
  }
  if (listed == 0 && count != 0) return false;
  indexedZip_ = true;
  return true;
}

void Archive::ListByHeaders() {
  const ArchiveLibrary& lib = *library_;
  directories_.assign(1, Directory{});
  Reader reader(*this, 0, false);
  uint64_t toSkip = 0;  // declared bytes the next header lies behind
  for (std::size_t header = 0; header < kHeaderLimit; ++header) {
    // Only a plain tar skips a member by seeking; anything else decompresses
    // it on the way to the next header, so that stops at a bound.
    bool skipsBySeeking =
        lib.archive_filter_count(reader.handle) <= 1 &&
        (lib.archive_format(reader.handle) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
    if (!skipsBySeeking && toSkip > kListingStreamLimit) break;
    archive_entry* item = reader.Next();
    if (item == nullptr) break;
    if (lib.archive_entry_size_is_set(item) && lib.archive_entry_size(item) > 0)
      toSkip += static_cast<uint64_t>(lib.archive_entry_size(item));
    const char* stored = PathOf(lib, item);
    if (stored == nullptr) continue;
    mode_t type = lib.archive_entry_filetype(item);
    bool isDirectory = type == AE_IFDIR;
    if (!isDirectory && (type != AE_IFREG || lib.archive_entry_hardlink(item) != nullptr)) continue;
    Entry entry;
    entry.encrypted = lib.archive_entry_is_encrypted(item) != 0;
    if (lib.archive_entry_size_is_set(item) && lib.archive_entry_size(item) > 0)
      entry.size = static_cast<uint64_t>(lib.archive_entry_size(item));
    entry.member = header;
    AddMember(stored, isDirectory, std::move(entry));
  }
}

DosError Archive::ReadData(Reader& reader, uint64_t limit, std::vector<uint8_t>& bytes) {
  std::array<uint8_t, 64 * 1024> block;
  for (;;) {
    la_ssize_t got = reader.lib.archive_read_data(reader.handle, block.data(), block.size());
    if (got == 0) return DosError::None;
    DosError error = DosError::None;
    if (got < 0) error = DosError::ReadFault;
    if (got > 0 && bytes.size() + static_cast<uint64_t>(got) > limit)
      error = DosError::AccessDenied;
    if (error != DosError::None) {
      std::vector<uint8_t>().swap(bytes);
      return error;
    }
    bytes.insert(bytes.end(), block.data(), block.data() + got);
  }
}

DosError Archive::Extract(const Entry& entry, std::vector<uint8_t>& bytes) const {
  bytes.clear();
  if (library_ == nullptr) return DosError::FileNotFound;
  if (entry.isDirectory || entry.encrypted) return DosError::AccessDenied;
  const uint64_t limit = std::min(
      kMemberLimit, std::max(kRatioFloor, kRatioLimit * std::max<uint64_t>(sourceSize_, 1)));
  if (entry.size > limit) return DosError::AccessDenied;

  if (indexedZip_) {
    // A ZIP member is read from its own header.
    Reader reader(*this, entry.offset, true);
    archive_entry* item = reader.Next();
    if (item == nullptr) return DosError::ReadFault;
    if (library_->archive_entry_is_encrypted(item)) return DosError::AccessDenied;
    bytes.reserve(static_cast<std::size_t>(entry.size));
    return ReadData(reader, limit, bytes);
  }

  // Any other from the walk over the headers, going on from the last open
  // when it can, keeping what it passes.
  if (auto kept = passed_.find(entry.member); kept != passed_.end()) {
    bytes = kept->second;
    return DosError::None;
  }
  if (!cursor_ || cursorHeader_ > entry.member) {
    cursor_ = std::make_unique<Reader>(*this, 0, false);
    cursorHeader_ = 0;
  }
  archive_entry* item = nullptr;
  while (cursorHeader_ <= entry.member) {
    item = cursor_->Next();
    if (item == nullptr) break;
    const std::size_t header = cursorHeader_++;
    if (header == entry.member) break;
    auto listed = filesByHeader_.find(header);
    if (listed == filesByHeader_.end() || passed_.count(header) != 0) continue;
    const Entry& file = *listed->second;
    if (file.encrypted || file.size > kPassedMemberLimit ||
        passedBytes_ + file.size > kPassedBytesLimit)
      continue;
    std::vector<uint8_t> data;
    data.reserve(static_cast<std::size_t>(file.size));
    uint64_t room = std::min(kPassedMemberLimit, kPassedBytesLimit - passedBytes_);
    if (ReadData(*cursor_, std::min(room, limit), data) != DosError::None) continue;
    passedBytes_ += data.size();
    passed_[header] = std::move(data);
  }
  const char* stored = item == nullptr ? nullptr : PathOf(*library_, item);
  if (stored == nullptr || entry.path != stored) {
    cursor_.reset();
    return item == nullptr ? DosError::ReadFault : DosError::FileNotFound;
  }
  if (library_->archive_entry_is_encrypted(item)) return DosError::AccessDenied;
  bytes.reserve(static_cast<std::size_t>(entry.size));
  DosError error = ReadData(*cursor_, limit, bytes);
  if (error != DosError::None) cursor_.reset();
  return error;
}

}  // namespace platform
