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
// name can reach outside its archive; what remains is kept byte for byte and
// shown through DOS aliases like a host name. A later member of the same
// path replaces an earlier one; a directory takes the place of a file of its
// name. Links and special files are not listed. A damaged archive lists the
// members read before the damage; one that cannot be read lists nothing.
//
// A ZIP is listed from its central directory, and a member opens by reading
// from its own local header, so opening one costs the same wherever it lies.
// Any other archive, and a ZIP whose central directory cannot be read, is
// listed by reading every header once; a member then opens by walking the
// headers up to it, on from where the last open stopped when it lies
// further on. A compressed or solid stream is decompressed on the way, so
// the members a walk passes are kept (each up to kPassedMemberLimit, all
// together up to kPassedBytesLimit per archive): opening every member in
// any order, as a directory scan does, costs about one pass over the
// archive rather than one per member.
//
// A member is decompressed whole into memory when it is opened. It refuses
// to open (AccessDenied) when it is encrypted, declares or delivers more than
// kMemberLimit bytes, or more than kRatioLimit times the archive's own size
// (members up to kRatioFloor always pass that test); a member whose data is
// damaged gives ReadFault.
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

struct ArchiveLibrary;

bool IsArchiveName(std::string_view name);

class Archive {
 public:
  static constexpr uint64_t kMemberLimit = 64ull << 20;
  static constexpr uint64_t kRatioLimit = 250;
  static constexpr uint64_t kRatioFloor = 4ull << 20;
  // Listing stops after this many headers, or before a header that lies
  // behind this many bytes of members to decompress (solid and compressed
  // streams), so no listing takes long.
  static constexpr std::size_t kHeaderLimit = 100000;
  static constexpr uint64_t kListingStreamLimit = 512ull << 20;
  static constexpr uint64_t kPassedMemberLimit = 4ull << 20;
  static constexpr uint64_t kPassedBytesLimit = 32ull << 20;

  struct Entry {
    std::string name;  // one path component, as the archive spells it
    bool isDirectory = false;
    bool encrypted = false;
    uint64_t size = 0;          // declared, for files
    std::size_t member = 0;     // a file's header number in the archive
    uint64_t offset = 0;        // in an indexed ZIP: its local header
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

  uint64_t SourceSize() const { return sourceSize_; }
  std::size_t HeldBytes() const { return bytes_.size() + passedBytes_; }

 private:
  struct Directory {
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> byName;
  };
  struct Reader;

  Archive() = default;
  void List();
  bool ListZipDirectory();
  void ListByHeaders();
  // The archive's bytes [offset, offset + count), or false.
  bool ReadAt(uint64_t offset, void* to, std::size_t count) const;
  std::size_t ChildDirectory(std::size_t parent, const std::string& name);
  void AddFile(std::size_t parent, Entry entry);
  // Files `entry` (or, as a directory, its path) under the parts of `stored`.
  void AddMember(const std::string& stored, bool isDirectory, Entry entry);
  // Reads the current member's data into `bytes`, up to `limit` bytes.
  static DosError ReadData(Reader& reader, uint64_t limit, std::vector<uint8_t>& bytes);

  const ArchiveLibrary* library_ = nullptr;  // loaded when the archive is listed
  int fd_ = -1;                              // the host file, or -1 for bytes_
  std::vector<uint8_t> bytes_;
  uint64_t sourceSize_ = 0;
  bool indexedZip_ = false;
  // Where the last walk over the headers stopped, kept for the next open.
  mutable std::unique_ptr<Reader> cursor_;
  mutable std::size_t cursorHeader_ = 0;  // headers the cursor has read
  // Listed files by header number, and the bytes of those a walk passed.
  std::unordered_map<std::size_t, const Entry*> filesByHeader_;
  mutable std::unordered_map<std::size_t, std::vector<uint8_t>> passed_;
  mutable std::size_t passedBytes_ = 0;
  std::vector<Directory> directories_;
};

}  // namespace platform
