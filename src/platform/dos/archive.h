// Archives that DOS shows as directories, read with libarchive.
//
// A file whose name ends in .ZIP, .7Z, .RAR, .LZH, .LHA, .CAB, .TAR, .TGZ,
// .TBZ, .TBZ2, .TXZ or .TAR.GZ/.BZ2/.XZ/.ZST (any case) is an archive, on
// the host or inside another archive; its content picks the format among
// ZIP, 7z, RAR (4 and 5), LHA/LZH, CAB and tar (plain, gzip, bzip2, xz,
// lzma, zstd). Only formats that hold their members' bytes are read, and no
// external program is ever started.
//
// The listing is a tree of directories whose entries are the member files
// and subdirectories. Member paths split at "/" and "\"; empty parts and
// "." are dropped and ".." goes up, never above the archive's root, so no
// name can reach outside its archive; what remains is kept in UTF-8 (a name
// that is not well-formed UTF-8 is read as CP437) and shown through DOS
// names like a host name. A later member of the same path replaces an
// earlier one; a directory takes the place of a file of its name. Links and special files are not
// listed. A damaged archive lists the members read before the damage; one that cannot be read lists
// nothing.
//
// A ZIP is listed from its central directory, and a member opens by reading
// from its own local header, so opening one costs the same wherever it lies.
// Any other archive, and a ZIP whose central directory cannot be read, is
// listed by one walk over every header that also reads each file's data on
// the way: the walk sends each member's tail (its SAUCE record with the
// comment block, or its last 128 bytes), so a SAUCE probe never needs a
// second pass, and keeps the smaller members whole for later opens. A member
// not kept opens by walking the headers up to it, on from where the last
// open stopped when it lies further on.
//
// libarchive runs only in a worker process (archive_worker.h) bounded in
// address space and CPU time and watched for a late answer; a fault there
// ends that worker only. A listing cut short by a fault or a bound keeps
// what was read before it and is marked damaged (or cut); a member whose
// read faults gives ReadFault, and the next request starts a new worker.
//
// A member is decompressed whole into memory when it is opened. It refuses
// to open (AccessDenied) when it is encrypted, declares or delivers more than
// kMemberLimit bytes, or more than kRatioLimit times the archive's own size
// (members up to kRatioFloor always pass that test), or delivers more than it
// declared; a member whose data is damaged gives ReadFault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/pc.h"

namespace platform {

class ArchiveWorkerClient;
struct ChannelMessage;

bool IsArchiveName(std::string_view name);

class Archive {
 public:
  static constexpr uint64_t kMemberLimit = 64ull << 20;
  static constexpr uint64_t kRatioLimit = 250;
  static constexpr uint64_t kRatioFloor = 4ull << 20;
  // Listing stops after this many headers, or (in the worker) after
  // decompressing 512 MB, so no listing takes long.
  static constexpr std::size_t kHeaderLimit = 100000;
  // The worker's CPU for one request: kCpuSeconds plus one second for each
  // kCpuBytesPerSecond of the archive. An answer later than kWallFactor
  // times that plus kWallSeconds ends it too: generous, since a loop is
  // ended by the CPU bound and a busy machine may give the worker little.
  static constexpr uint64_t kCpuSeconds = 2;
  // (bzip2 gives about 1 MB of archive a second on a busy machine, and a
  // third of that on one whose every core is taken).
  static constexpr uint64_t kCpuBytesPerSecond = 256ull << 10;
  static constexpr uint64_t kWallFactor = 10;
  static constexpr uint64_t kWallSeconds = 10;
  // Tails kept from a listing, all together.
  static constexpr uint64_t kTailBytesLimit = 32ull << 20;
  // One request for a ZIP directory's tails reads up to kProbeBatch
  // members, each up to the first bound and all together up to the second.
  static constexpr std::size_t kProbeBatch = 256;
  static constexpr uint64_t kProbeMemberLimit = 4ull << 20;
  static constexpr uint64_t kProbeBytesLimit = 64ull << 20;

  enum class State : uint8_t { Complete, Damaged, Cut };

  struct Entry {
    std::string name;  // one path component, in UTF-8
    bool isDirectory = false;
    bool encrypted = false;
    uint64_t size = 0;          // declared, for files
    std::size_t member = 0;     // a file's header number in the archive
    uint64_t offset = 0;        // in an indexed ZIP: its local header
    uint64_t span = 0;          // and about how many bytes from there it spans
    std::size_t directory = 0;  // a directory's index
    std::string path;           // a file's whole path as stored, to find it again
  };

  // Lists the archive in a host file, or in bytes the archive then owns.
  static std::shared_ptr<Archive> FromHostFile(const std::string& path);
  static std::shared_ptr<Archive> FromBytes(std::vector<uint8_t> bytes);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  static constexpr std::size_t kRoot = 0;
  const std::vector<Entry>& EntriesOf(std::size_t directory) const;
  const Entry* Find(std::size_t directory, const std::string& name) const;
  // True for a member that is itself an archive to be shown as a directory.
  static bool IsNested(const Entry& entry);

  // The member's bytes, decompressed.
  DosError Extract(const Entry& entry, std::vector<uint8_t>& bytes) const;

  // What the listing walk read of a member: its delivered size and tail,
  // or the error its read gave; nullptr when the walk read none of it.
  struct Tail {
    DosError error = DosError::None;
    uint64_t size = 0;
    std::vector<uint8_t> bytes;  // the member's last bytes
  };
  const Tail* TailOf(const Entry& entry) const;
  // The same for a file of `directory`, asking the worker for the tails of
  // that directory's files in one request first when it has none (an
  // indexed ZIP, whose listing reads no data).
  const Tail* ProbeTail(const Entry& entry, std::size_t directory) const;

  State state() const { return state_; }
  // FILE_ID.DIZ of the root (up to kDescriptionLimit bytes), read on the
  // first call; the ZIP archive comment.
  static constexpr uint64_t kDescriptionLimit = 16u << 10;
  const std::string& Description() const;
  const std::string& Comment() const { return comment_; }
  uint64_t MemberLimit() const;
  uint64_t SourceSize() const { return sourceSize_; }
  // Memory this archive holds: its memory file, tails, and what its worker
  // keeps of the members.
  std::size_t HeldBytes() const { return heldBytes_ + tailBytes_ + workerBytes_; }

 private:
  struct Directory {
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> byName;
  };
  Archive();
  void List();
  bool ListZipDirectory();
  void ListByHeaders();
  // The archive's bytes [offset, offset + count), or false.
  bool ReadAt(uint64_t offset, void* to, std::size_t count) const;
  std::size_t ChildDirectory(std::size_t parent, const std::string& name);
  void AddFile(std::size_t parent, Entry entry);
  // Files `entry` (or, as a directory, its path) under the parts of `stored`.
  void AddMember(const std::string& stored, bool isDirectory, Entry entry);
  uint64_t CpuSeconds() const;
  int64_t DeadlineMs() const;
  // Sends `request` and waits for its Data reply, starting a worker when
  // none runs; a worker that had served others before gets one retry.
  DosError Ask(const ChannelMessage& request, uint64_t limit, std::vector<uint8_t>& bytes) const;

  int fd_ = -1;  // the host file, or a memory file holding a nested archive
  uint64_t sourceSize_ = 0;
  std::size_t heldBytes_ = 0;  // of a memory file
  std::size_t workerBytes_ = 0;
  bool libraryLoaded_ = false;
  bool indexedZip_ = false;
  State state_ = State::Complete;
  std::string comment_;
  mutable std::string description_;
  mutable bool describedYet_ = false;
  mutable std::unique_ptr<ArchiveWorkerClient> worker_;
  void KeepTail(std::size_t header, Tail tail) const;
  mutable std::unordered_map<std::size_t, Tail> tails_;  // by header number
  mutable std::size_t tailBytes_ = 0;
  std::vector<Directory> directories_;
};

}  // namespace platform
