// The archive worker's side: libarchive over the archive's descriptor.
#include "platform/dos/archive_worker.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos/archive_channel.h"
#include "platform/dos/archive_library.h"
#include "platform/pc.h"

namespace platform {
namespace {

// One pass of libarchive over the archive from `start` on. With `zipMember`
// only a ZIP's local header and data are read from there.
struct Reader {
  // `span` bounds the bytes read at a time (a ZIP member's own extent).
  Reader(const ArchiveLibrary& library, int fd, uint64_t size, uint64_t from, bool zipMember,
         uint64_t span = kBlock)
      : block(static_cast<std::size_t>(std::clamp<uint64_t>(span, kSmallestBlock, kBlock))),
        lib(library),
        descriptor(fd),
        sourceSize(size),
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

  // The next header, or nullptr at the end or at damage it cannot pass. A
  // header the library fails on but can pass (a link without its target)
  // comes back with `failed` set.
  archive_entry* Next(bool& failed) {
    failed = false;
    if (!open) return nullptr;
    for (int retries = 0; retries < 4; ++retries) {
      archive_entry* entry = nullptr;
      int result = lib.archive_read_next_header(handle, &entry);
      if (result == ARCHIVE_OK || result == ARCHIVE_WARN) return entry;
      if (result == ARCHIVE_FAILED && entry != nullptr) {
        failed = true;
        return entry;
      }
      if (result == ARCHIVE_EOF) atEnd = true;
      if (result != ARCHIVE_RETRY) break;
    }
    open = false;
    return nullptr;
  }
  archive_entry* Next() {
    bool failed = false;
    return Next(failed);
  }

  static la_ssize_t ReadCallback(archive*, void* data, const void** out) {
    auto* self = static_cast<Reader*>(data);
    if (self->position >= self->sourceSize) return 0;
    auto count = static_cast<std::size_t>(
        std::min<uint64_t>(self->block, self->sourceSize - self->position));
    if (!self->buffer) self->buffer = std::make_unique<uint8_t[]>(self->block);
    ssize_t got;
    do {
      got =
          ::pread(self->descriptor, self->buffer.get(), count, static_cast<off_t>(self->position));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return ARCHIVE_FATAL;
    self->position += static_cast<uint64_t>(got);
    *out = self->buffer.get();
    return static_cast<la_ssize_t>(got);
  }
  static la_int64_t SeekCallback(archive*, void* data, la_int64_t offset, int whence) {
    auto* self = static_cast<Reader*>(data);
    const auto size = static_cast<int64_t>(self->sourceSize - self->start);
    int64_t from = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(self->position - self->start)
                                        : size;
    if (from + offset < 0) return ARCHIVE_FATAL;
    int64_t to = std::clamp<int64_t>(from + offset, 0, size);
    self->position = self->start + static_cast<uint64_t>(to);
    return to;
  }
  static la_int64_t SkipCallback(archive*, void* data, la_int64_t request) {
    auto* self = static_cast<Reader*>(data);
    if (request <= 0) return 0;
    uint64_t left = self->sourceSize - std::min(self->position, self->sourceSize);
    auto skipped = std::min<uint64_t>(static_cast<uint64_t>(request), left);
    self->position += skipped;
    return static_cast<la_int64_t>(skipped);
  }

  static constexpr std::size_t kBlock = 64 * 1024;
  static constexpr std::size_t kSmallestBlock = 4096;
  std::size_t block;
  const ArchiveLibrary& lib;
  int descriptor;
  uint64_t sourceSize;
  uint64_t start;
  uint64_t position;
  std::unique_ptr<uint8_t[]> buffer;
  archive* handle;
  bool open = false;
  bool atEnd = false;  // the walk reached the archive's end, not damage
};

const char* PathOf(const ArchiveLibrary& lib, archive_entry* entry) {
  const char* path = lib.archive_entry_pathname_utf8(entry);
  if (path == nullptr) path = lib.archive_entry_pathname(entry);
  return path;
}

// The part of a member's last bytes that the DOS side keeps for SAUCE
// probes: the record with its comment block when there is one, else the
// last 128 bytes, with the byte before them.
std::vector<uint8_t> SauceTail(const std::vector<uint8_t>& last) {
  const std::size_t n = last.size();
  if (n < kSauceTailBytes) return last;
  const uint8_t* record = last.data() + n - kSauceTailBytes;
  std::size_t keep = kSauceTailBytes;
  constexpr std::size_t kCommentsAt = 104;
  if (std::memcmp(record, "SAUCE", 5) == 0 && record[kCommentsAt] > 0) {
    std::size_t block = 5 + std::size_t{record[kCommentsAt]} * 64;
    if (n >= kSauceTailBytes + block &&
        std::memcmp(last.data() + n - kSauceTailBytes - block, "COMNT", 5) == 0)
      keep += block;
  }
  // And the byte before, where writers put the end-of-file mark that the
  // size of the content leaves out.
  keep = std::min(n, keep + 1);
  return {last.end() - static_cast<std::ptrdiff_t>(keep), last.end()};
}

}  // namespace

class ArchiveRequestHandler::Worker {
 public:
  Worker(int fd, const ArchiveLibrary& lib, Emit emit)
      : emit_(std::move(emit)), fd_(fd), lib_(lib) {
    struct stat info {};
    if (::fstat(fd, &info) == 0) size_ = static_cast<uint64_t>(info.st_size);
  }

  bool Serve(const ChannelMessage& request) {
    switch (request.kind) {
      case ChannelKind::List:
        return List(request.b);
      case ChannelKind::ExtractZip:
        return ExtractZip(request.a, request.b, request.c);
      case ChannelKind::ZipTails:
        return ZipTails(request.bytes);
      case ChannelKind::ExtractHeader:
        return ExtractHeader(static_cast<std::size_t>(request.a), request.b, request.text);
      default:
        return false;
    }
  }

 private:
  struct Delivered {
    DosError error = DosError::None;
    uint64_t size = 0;
  };

  // Reads the current member's data, up to `limit` bytes: into `whole`
  // when given, its last kSauceTailLimit bytes into `last` when given.
  Delivered ReadData(Reader& reader, uint64_t limit, std::vector<uint8_t>* whole,
                     std::vector<uint8_t>* last) {
    Delivered out;
    for (;;) {
      // Asking for no more than one byte past the limit stops a member that
      // runs on at once.
      const uint64_t room = limit >= out.size ? limit - out.size + 1 : 1;
      const auto ask = static_cast<std::size_t>(std::min<uint64_t>(block_.size(), room));
      la_ssize_t got = lib_.archive_read_data(reader.handle, block_.data(), ask);
      if (got == 0) return out;
      if (got < 0) {
        out.error = DosError::ReadFault;
        return out;
      }
      auto count = static_cast<std::size_t>(got);
      out.size += count;
      streamed_ += count;
      if (out.size > limit) {
        out.error = DosError::AccessDenied;  // more than it declared or than any member may
        return out;
      }
      if (whole != nullptr) whole->insert(whole->end(), block_.data(), block_.data() + count);
      if (last != nullptr) {
        last->insert(last->end(), block_.data(), block_.data() + count);
        if (last->size() > 2 * kSauceTailLimit)
          last->erase(last->begin(), last->end() - static_cast<std::ptrdiff_t>(kSauceTailLimit));
      }
    }
  }

  // A member that delivers less than it declared cannot be shown whole.
  Delivered Whole(Delivered read, archive_entry* item) const {
    if (read.error == DosError::None && lib_.archive_entry_size_is_set(item) &&
        lib_.archive_entry_size(item) > 0 &&
        read.size < static_cast<uint64_t>(lib_.archive_entry_size(item)))
      read.error = DosError::ReadFault;
    return read;
  }

  uint64_t MemberLimit(archive_entry* item, uint64_t limit) const {
    if (lib_.archive_entry_size_is_set(item) && lib_.archive_entry_size(item) >= 0)
      return std::min(limit, static_cast<uint64_t>(lib_.archive_entry_size(item)));
    return limit;
  }

  // Every header once, each file's data read on the way for its tail (and
  // kept when small), so later opens and SAUCE probes need no second pass.
  bool List(uint64_t limit) {
    Reader reader(lib_, fd_, size_, 0, false);
    ListingEnd end = ListingEnd::Complete;
    bool damagedData = false;
    streamed_ = 0;
    std::size_t header = 0;
    for (;; ++header) {
      bool failed = false;
      archive_entry* item = reader.Next(failed);
      if (item == nullptr) {
        if (!reader.atEnd) end = ListingEnd::Damaged;
        break;
      }
      const char* stored = PathOf(lib_, item);
      mode_t type = lib_.archive_entry_filetype(item);
      bool isDirectory = type == AE_IFDIR;
      // A hard link is listed but cannot be read as a file of its own.
      bool isLink = lib_.archive_entry_hardlink(item) != nullptr;
      bool isFile = type == AE_IFREG || (isLink && type == 0);
      if (stored == nullptr || failed || (!isDirectory && !isFile)) continue;
      ChannelMessage entry;
      entry.kind = ChannelKind::Entry;
      entry.a = header;
      entry.text = stored;
      bool sizeKnown = lib_.archive_entry_size_is_set(item) && lib_.archive_entry_size(item) >= 0;
      if (sizeKnown) {
        entry.b = static_cast<uint64_t>(lib_.archive_entry_size(item));
        entry.c |= entry_flags::kSizeKnown;
      }
      if (isDirectory) entry.c |= entry_flags::kDirectory;
      bool encrypted = lib_.archive_entry_is_encrypted(item) != 0;
      if (encrypted) entry.c |= entry_flags::kEncrypted;
      if (isLink) entry.c |= entry_flags::kUnreadable;
      if (!emit_(entry)) return false;
      if (isDirectory || encrypted) continue;
      if (isLink) {
        ChannelMessage refused;
        refused.kind = ChannelKind::Tail;
        refused.a = header;
        refused.status = static_cast<uint32_t>(DosError::AccessDenied);
        if (!emit_(refused)) return false;
        continue;
      }

      if (sizeKnown && entry.b > limit) {
        // Refused unread; passing it costs decompressing it, except in a
        // plain tar, which seeks past it.
        const bool seeks =
            lib_.archive_filter_count(reader.handle) <= 1 &&
            (lib_.archive_format(reader.handle) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
        if (!seeks) streamed_ += entry.b;
        ChannelMessage refused;
        refused.kind = ChannelKind::Tail;
        refused.a = header;
        refused.b = entry.b;
        refused.status = static_cast<uint32_t>(DosError::AccessDenied);
        if (!emit_(refused)) return false;
        if (streamed_ > kWorkerStreamLimit) {
          end = ListingEnd::Cut;
          break;
        }
        continue;
      }
      const bool keep = sizeKnown && entry.b <= kWorkerPassedMemberLimit &&
                        passedBytes_ + entry.b <= kWorkerPassedBytesLimit;
      std::vector<uint8_t> whole;
      std::vector<uint8_t> last;
      if (keep) whole.reserve(static_cast<std::size_t>(entry.b));
      Delivered read = Whole(ReadData(reader, MemberLimit(item, limit), keep ? &whole : nullptr,
                                      keep ? nullptr : &last),
                             item);
      ChannelMessage tail;
      tail.kind = ChannelKind::Tail;
      tail.a = header;
      tail.b = read.size;
      tail.status = static_cast<uint32_t>(read.error);
      if (read.error == DosError::None) {
        tail.bytes = SauceTail(keep ? whole : last);
        if (keep) {
          passedBytes_ += whole.size();
          passed_[header] = std::move(whole);
        }
      }
      if (!emit_(tail)) return false;
      // Damaged data, or less than declared (a member split across
      // volumes): the member will not open, and the walk goes on while the
      // headers after it still read.
      if (read.error == DosError::ReadFault) damagedData = true;
      if (read.error == DosError::AccessDenied) {
        // Passing the rest of a member decompresses it: counted at its
        // declared size, and without one it has no known end.
        if (!sizeKnown) {
          end = ListingEnd::Cut;
          break;
        }
        streamed_ += entry.b > read.size ? entry.b - read.size : 0;
      }
      if (streamed_ > kWorkerStreamLimit) {
        end = ListingEnd::Cut;
        break;
      }
    }
    if (end == ListingEnd::Complete && damagedData) end = ListingEnd::Damaged;
    ChannelMessage done;
    done.kind = ChannelKind::End;
    done.status = static_cast<uint32_t>(end);
    done.a = header;
    done.b = passedBytes_;
    return emit_(done);
  }

  bool SendData(DosError error, std::vector<uint8_t> bytes) {
    ChannelMessage data;
    data.kind = ChannelKind::Data;
    data.status = static_cast<uint32_t>(error);
    if (error == DosError::None) data.bytes = std::move(bytes);
    return emit_(data);
  }

  bool ExtractZip(uint64_t offset, uint64_t limit, uint64_t span) {
    std::vector<uint8_t> bytes;
    DosError error = ReadZipMember(offset, limit, span, &bytes, nullptr);
    return SendData(error, std::move(bytes));
  }

  DosError ReadZipMember(uint64_t offset, uint64_t limit, uint64_t span,
                         std::vector<uint8_t>* whole, std::vector<uint8_t>* last,
                         uint64_t* size = nullptr) {
    Reader reader(lib_, fd_, size_, offset, true, span);
    archive_entry* item = reader.Next();
    if (item == nullptr) return DosError::ReadFault;
    if (lib_.archive_entry_is_encrypted(item)) return DosError::AccessDenied;
    // `limit` is the size its central record declared.
    Delivered read = ReadData(reader, limit, whole, last);
    if (read.error == DosError::None && read.size < limit) read.error = DosError::ReadFault;
    if (size != nullptr) *size = read.size;
    return read.error;
  }

  // The tails of many ZIP members in one request, for the SAUCE probes of
  // a directory's scan.
  bool ZipTails(const std::vector<uint8_t>& packed) {
    const std::size_t count = packed.size() / sizeof(ZipTailItem);
    for (std::size_t i = 0; i < count; ++i) {
      ZipTailItem item{};
      std::memcpy(&item, packed.data() + i * sizeof item, sizeof item);
      std::vector<uint8_t> last;
      ChannelMessage tail;
      tail.kind = ChannelKind::Tail;
      tail.a = i;
      tail.status = static_cast<uint32_t>(
          ReadZipMember(item.offset, item.declared, item.span, nullptr, &last, &tail.b));
      if (tail.status == 0) tail.bytes = SauceTail(last);
      if (!emit_(tail)) return false;
    }
    ChannelMessage done;
    done.kind = ChannelKind::End;
    return emit_(done);
  }

  // A member by its header number, from the members kept or the walk over
  // the headers, going on from the last open when it can.
  bool ExtractHeader(std::size_t member, uint64_t limit, const std::string& path) {
    if (auto kept = passed_.find(member); kept != passed_.end())
      return SendData(DosError::None, kept->second);
    if (!cursor_ || cursorHeader_ > member) {
      cursor_ = std::make_unique<Reader>(lib_, fd_, size_, 0, false);
      cursorHeader_ = 0;
    }
    archive_entry* item = nullptr;
    while (cursorHeader_ <= member) {
      item = cursor_->Next();
      if (item == nullptr) break;
      if (cursorHeader_++ == member) break;
    }
    const char* stored = item == nullptr ? nullptr : PathOf(lib_, item);
    if (stored == nullptr || path != stored) {
      cursor_.reset();
      return SendData(item == nullptr ? DosError::ReadFault : DosError::FileNotFound, {});
    }
    if (lib_.archive_entry_is_encrypted(item)) return SendData(DosError::AccessDenied, {});
    std::vector<uint8_t> bytes;
    Delivered read = Whole(ReadData(*cursor_, MemberLimit(item, limit), &bytes, nullptr), item);
    if (read.error != DosError::None) cursor_.reset();
    return SendData(read.error, std::move(bytes));
  }

  Emit emit_;
  int fd_;
  const ArchiveLibrary& lib_;
  uint64_t size_ = 0;
  uint64_t streamed_ = 0;
  std::array<uint8_t, 64 * 1024> block_{};
  std::unique_ptr<Reader> cursor_;
  std::size_t cursorHeader_ = 0;
  std::unordered_map<std::size_t, std::vector<uint8_t>> passed_;
  uint64_t passedBytes_ = 0;
};

ArchiveRequestHandler::ArchiveRequestHandler(int archiveFd, const ArchiveLibrary& library,
                                             Emit emit)
    : worker_(std::make_unique<Worker>(archiveFd, library, std::move(emit))) {}

ArchiveRequestHandler::~ArchiveRequestHandler() = default;

bool ArchiveRequestHandler::Handle(const ChannelMessage& request) {
  return worker_->Serve(request);
}

namespace {

// Allows `seconds` more CPU from now; past it the kernel ends the process.
void AllowCpu(uint64_t seconds) {
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  rlimit cpu{};
  ::getrlimit(RLIMIT_CPU, &cpu);
  cpu.rlim_cur = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1) +
                 static_cast<rlim_t>(seconds);
  if (cpu.rlim_max != RLIM_INFINITY) cpu.rlim_cur = std::min(cpu.rlim_cur, cpu.rlim_max);
  ::setrlimit(RLIMIT_CPU, &cpu);
}

}  // namespace

int RunArchiveWorker(int socket, int archiveFd, const char* libraryName) {
  SetArchiveLibraryName(libraryName);
  const ArchiveLibrary* lib = LoadArchiveLibrary();
  ChannelMessage hello;
  hello.kind = ChannelKind::Hello;
  hello.status = lib != nullptr ? 1 : 0;
  if (!SendMessage(socket, hello) || lib == nullptr) return 0;
  ArchiveRequestHandler handler(archiveFd, *lib, [socket](const ChannelMessage& reply) {
    return SendMessage(socket, reply);
  });
  ChannelMessage request;
  constexpr uint64_t kRequestBytes = 1u << 20;
  while (ReceiveMessage(socket, request, kRequestBytes, -1)) {
    AllowCpu(request.cpuSeconds);
    if (!handler.Handle(request)) return 0;
  }
  return 0;
}

}  // namespace platform
