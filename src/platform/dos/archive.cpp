// Archive listing and member extraction, through libarchive in a worker.
#include "platform/dos/archive.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/dos/archive_channel.h"
#include "platform/dos/archive_client.h"
#include "platform/dos/archive_worker.h"
#include "platform/fonts/cp437.h"

namespace platform {
namespace {

// An anonymous file in memory, read and written through a descriptor.
int OpenMemoryFile() {
#ifdef ZC_BROWSER
  // The page's file system is in memory already and has no memfd: a file
  // there, unlinked at once, lives as long as its descriptor.
  static unsigned serial = 0;
  const std::string path = "/tmp/zirconia-archive-" + std::to_string(++serial);
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::unlink(path.c_str());
  return fd;
#else
  return ::memfd_create("zirconia-archive", MFD_CLOEXEC);
#endif
}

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

// A member name in UTF-8, as host names are: kept when it is well-formed
// UTF-8, else read byte for byte as CP437 (the code page of a ZIP without
// its UTF-8 flag, and of DOS, which would show those bytes so).
std::string InUtf8(const std::string& name) {
  auto isUtf8 = [&name] {
    for (std::size_t i = 0; i < name.size();) {
      auto lead = static_cast<unsigned char>(name[i]);
      const std::size_t length = lead < 0x80                    ? 1
                                 : lead >= 0xC2 && lead <= 0xDF ? 2
                                 : lead >= 0xE0 && lead <= 0xEF ? 3
                                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                : 0;
      if (length == 0 || i + length > name.size()) return false;
      for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return false;
      i += length;
    }
    return true;
  };
  if (isUtf8()) return name;
  std::string out;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const char32_t code = kCp437ToUnicode[byte];
    if (byte < 0x80) {
      out.push_back(c);
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | code >> 6));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | code >> 12));
      out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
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

Archive::Archive() = default;

Archive::~Archive() {
  worker_.reset();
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
  archive->List();
  return archive;
}

std::shared_ptr<Archive> Archive::FromBytes(std::vector<uint8_t> bytes) {
  std::shared_ptr<Archive> archive(new Archive());
  // A memory file, so the worker reads a nested archive as it reads a host
  // file, and a new worker can read it again.
  int fd = OpenMemoryFile();
  std::size_t written = 0;
  while (fd >= 0 && written < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    written += static_cast<std::size_t>(put);
  }
  if (fd >= 0 && written == bytes.size()) {
    archive->fd_ = fd;
    archive->sourceSize_ = bytes.size();
    archive->heldBytes_ = bytes.size();
  } else if (fd >= 0) {
    ::close(fd);
  }
  std::vector<uint8_t>().swap(bytes);
  archive->List();
  return archive;
}

bool Archive::ReadAt(uint64_t offset, void* to, std::size_t count) const {
  if (offset > sourceSize_ || count > sourceSize_ - offset) return false;
  if (fd_ < 0) return false;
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
  if (entry.path.empty()) entry.path = stored;
  AddFile(directory, std::move(entry));
}

void Archive::List() {
  // Without libarchive no member could be read: the archive lists nothing.
  directories_.assign(1, Directory{});
  if (fd_ < 0) return;
  worker_ = std::make_unique<ArchiveWorkerClient>(fd_);
  // A ZIP's own directory is read here: its worker starts with the first
  // member read, once a worker has shown the library loads.
  if (!ArchiveLibraryKnownToLoad() && !worker_->Start()) {
    if (!worker_->libraryMissing()) state_ = State::Damaged;
    return;
  }
  libraryLoaded_ = true;
  if (ListZipDirectory()) return;
  ListByHeaders();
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
  const uint16_t commentBytes = Le16(&tail[end + 20]);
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
    // Made on DOS, OS/2, NTFS or VFAT, a directory may be marked only by
    // its attribute 10h.
    constexpr uint32_t kDosDirectory = 0x10;
    const bool dosHost = madeBy == 0 || madeBy == 6 || madeBy == 11 || madeBy == 14;
    const bool isDirectory = (!stored.empty() && (stored.back() == '/' || stored.back() == '\\')) ||
                             (madeBy == kUnix && unixType == 0040000) ||
                             (dosHost && (external & kDosDirectory) != 0 && size == 0);
    Entry entry;
    entry.encrypted = (flags & 1) != 0;
    entry.size = size;
    entry.member = listed;
    entry.offset = base + local;
    constexpr uint64_t kLocalBytes = 30;
    constexpr uint64_t kSlack = 1024;  // a local extra field longer than the central one
    entry.span = kLocalBytes + nameBytes + Le16(record + 30) + compressed + kSlack;
    // Bit 11 says the name is in UTF-8; without it, a name that is not
    // well-formed UTF-8 is in the packer's code page, taken as CP437.
    AddMember(InUtf8(stored), isDirectory, std::move(entry));
  }
  if (listed == 0 && count != 0) return false;
  indexedZip_ = true;
  comment_.assign(reinterpret_cast<const char*>(&tail[end + kEndBytes]), commentBytes);
  return true;
}

uint64_t Archive::CpuSeconds() const {
  return kCpuSeconds + sourceSize_ / kCpuBytesPerSecond;
}

int64_t Archive::DeadlineMs() const {
  return MonotonicMs() + static_cast<int64_t>((kWallFactor * CpuSeconds() + kWallSeconds) * 1000);
}

void Archive::ListByHeaders() {
  directories_.assign(1, Directory{});
  ChannelMessage request;
  request.kind = ChannelKind::List;
  request.b = MemberLimit();
  request.cpuSeconds = CpuSeconds();
  if (!worker_->Start() || !worker_->Send(request)) {
    state_ = State::Damaged;
    return;
  }
  const int64_t deadline = DeadlineMs();
  const uint64_t byteLimit = std::max<uint64_t>(kSauceTailLimit, 64u << 10);
  std::size_t headers = 0;
  ChannelMessage reply;
  for (;;) {
    if (!worker_->Receive(reply, byteLimit, deadline)) {
      state_ = State::Damaged;  // the worker faulted or ran out of time
      break;
    }
    if (reply.kind == ChannelKind::End) {
      state_ = reply.status == static_cast<uint32_t>(ListingEnd::Complete) ? State::Complete
               : reply.status == static_cast<uint32_t>(ListingEnd::Cut)    ? State::Cut
                                                                           : State::Damaged;
      workerBytes_ = static_cast<std::size_t>(reply.b);
      worker_->Answered();
      break;
    }
    if (reply.kind == ChannelKind::Tail) {
      Tail tail;
      tail.error = static_cast<DosError>(reply.status);
      tail.size = reply.b;
      tail.bytes = std::move(reply.bytes);
      KeepTail(static_cast<std::size_t>(reply.a), std::move(tail));
      continue;
    }
    if (reply.kind != ChannelKind::Entry) continue;
    if (++headers > kHeaderLimit) {
      worker_->Stop();
      state_ = State::Cut;
      break;
    }
    Entry entry;
    entry.encrypted = (reply.c & entry_flags::kEncrypted) != 0;
    entry.size = reply.b;
    entry.member = static_cast<std::size_t>(reply.a);
    entry.path = reply.text;  // as the worker finds it again
    AddMember(InUtf8(reply.text), (reply.c & entry_flags::kDirectory) != 0, std::move(entry));
  }
}

uint64_t Archive::MemberLimit() const {
  return std::min(kMemberLimit,
                  std::max(kRatioFloor, kRatioLimit * std::max<uint64_t>(sourceSize_, 1)));
}

const std::string& Archive::Description() const {
  if (describedYet_) return description_;
  describedYet_ = true;
  for (const Entry& entry : directories_[kRoot].entries) {
    if (entry.isDirectory || LowerCase(entry.name) != "file_id.diz") continue;
    if (entry.size > kDescriptionLimit) break;
    std::vector<uint8_t> bytes;
    if (Extract(entry, bytes) == DosError::None) description_.assign(bytes.begin(), bytes.end());
    break;
  }
  return description_;
}

const Archive::Tail* Archive::TailOf(const Entry& entry) const {
  if (entry.isDirectory) return nullptr;
  auto it = tails_.find(entry.member);
  return it == tails_.end() ? nullptr : &it->second;
}

void Archive::KeepTail(std::size_t header, Tail tail) const {
  if (tailBytes_ + tail.bytes.size() > kTailBytesLimit) return;
  tailBytes_ += tail.bytes.size();
  tails_[header] = std::move(tail);
}

const Archive::Tail* Archive::ProbeTail(const Entry& entry, std::size_t directory) const {
  if (!indexedZip_ || !libraryLoaded_ || entry.isDirectory) return TailOf(entry);
  if (const Tail* known = TailOf(entry)) return known;
  if (directory >= directories_.size()) return nullptr;
  // The files from this one on in list order, within the bounds: a scan
  // probes them next, in much that order.
  const std::vector<Entry>& files = directories_[directory].entries;
  if (&entry < files.data() || &entry >= files.data() + files.size()) return nullptr;
  std::vector<const Entry*> asked;
  std::vector<ZipTailItem> items;
  uint64_t total = 0;
  for (std::size_t i = static_cast<std::size_t>(&entry - files.data());
       i < files.size() && items.size() < kProbeBatch; ++i) {
    const Entry& file = files[i];
    if (file.isDirectory || file.encrypted || file.size > kProbeMemberLimit ||
        tails_.count(file.member) != 0)
      continue;
    if (total + file.size > kProbeBytesLimit) break;
    total += file.size;
    asked.push_back(&file);
    items.push_back({file.offset, file.size, file.span});
  }
  if (items.empty()) return nullptr;
  ChannelMessage request;
  request.kind = ChannelKind::ZipTails;
  request.cpuSeconds = CpuSeconds();
  request.bytes.resize(items.size() * sizeof(ZipTailItem));
  std::memcpy(request.bytes.data(), items.data(), request.bytes.size());
  if (!worker_) worker_ = std::make_unique<ArchiveWorkerClient>(fd_);
  if (!worker_->Start() || !worker_->Send(request)) return nullptr;
  const int64_t deadline = DeadlineMs();
  ChannelMessage reply;
  // A fault part-way keeps the tails read before it; the rest open one by one.
  while (worker_->Receive(reply, kSauceTailLimit, deadline)) {
    if (reply.kind == ChannelKind::End) {
      worker_->Answered();
      break;
    }
    if (reply.kind != ChannelKind::Tail || reply.a >= asked.size()) continue;
    Tail tail;
    tail.error = static_cast<DosError>(reply.status);
    // A read fault is left to the member's own open, which says so.
    if (tail.error == DosError::ReadFault) continue;
    tail.size = reply.b;
    tail.bytes = std::move(reply.bytes);
    KeepTail(asked[reply.a]->member, std::move(tail));
  }
  return TailOf(entry);
}

DosError Archive::Ask(const ChannelMessage& request, uint64_t limit,
                      std::vector<uint8_t>& bytes) const {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!worker_) worker_ = std::make_unique<ArchiveWorkerClient>(fd_);
    if (!worker_->Start()) return DosError::ReadFault;
    const bool fresh = worker_->served() == 0;
    ChannelMessage reply;
    if (worker_->Send(request) && worker_->Receive(reply, limit, DeadlineMs()) &&
        reply.kind == ChannelKind::Data) {
      worker_->Answered();
      bytes = std::move(reply.bytes);
      return static_cast<DosError>(reply.status);
    }
    worker_->Stop();
    // A fault may come of what the worker did before (the library's state
    // after earlier members): a new one tries once more.
    if (fresh) break;
  }
  return DosError::ReadFault;
}

DosError Archive::Extract(const Entry& entry, std::vector<uint8_t>& bytes) const {
  bytes.clear();
  if (!libraryLoaded_) return DosError::FileNotFound;
  if (entry.isDirectory || entry.encrypted) return DosError::AccessDenied;
  const uint64_t limit = MemberLimit();
  if (entry.size > limit) return DosError::AccessDenied;
  ChannelMessage request;
  request.cpuSeconds = CpuSeconds();
  if (indexedZip_) {
    // A ZIP member is read from its own header, and never past what its
    // central record declared.
    request.kind = ChannelKind::ExtractZip;
    request.a = entry.offset;
    request.b = entry.size;
    request.c = entry.span;
  } else {
    if (const Tail* tail = TailOf(entry); tail != nullptr && tail->error != DosError::None)
      return tail->error;
    request.kind = ChannelKind::ExtractHeader;
    request.a = entry.member;
    request.b = limit;
    request.text = entry.path;
  }
  return Ask(request, limit, bytes);
}

}  // namespace platform
