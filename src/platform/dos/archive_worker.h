// The archive worker: the helper process (zirconia-archive) in which
// libarchive lists archives and decompresses members for the DOS services.
// A fault of the library (a crash, an allocation past the address-space
// bound, a loop past the CPU bound) ends this process only; the DOS side
// keeps what it was sent before and starts a new worker when it needs one.
//
// The worker reads the archive from `archiveFd` (a host file, or a memory
// file holding a nested archive) and answers requests on `socket`
// (archive_channel.h) until the socket closes.
//
// The browser build has no processes: there the DOS side drives the same
// request handler in-process (frontend/browser/in_process_archive_client.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/dos/archive_channel.h"

namespace platform {

// Bounds the worker puts on itself before it loads the library.
inline constexpr uint64_t kWorkerAddressSpace = 320ull << 20;

// What a listing walk decompresses at most, counting delivered bytes and the
// declared sizes of members it passes without reading.
inline constexpr uint64_t kWorkerStreamLimit = 512ull << 20;
// Members a walk passes are kept for later opens, each up to the first
// bound, all together up to the second.
inline constexpr uint64_t kWorkerPassedMemberLimit = 4ull << 20;
inline constexpr uint64_t kWorkerPassedBytesLimit = 32ull << 20;
// A member's tail sent with the listing: its SAUCE record and comment block
// (255 lines of 64 bytes after "COMNT") at most.
inline constexpr std::size_t kSauceTailBytes = 128;
inline constexpr std::size_t kSauceTailLimit = 1 + 5 + 255 * 64 + 128;

struct ArchiveLibrary;

// The worker's state over one archive: each request is answered with the
// replies it emits, in order. `emit` returns false when the other end has
// gone, which ends the request.
class ArchiveRequestHandler {
 public:
  using Emit = std::function<bool(const ChannelMessage&)>;
  ArchiveRequestHandler(int archiveFd, const ArchiveLibrary& library, Emit emit);
  ~ArchiveRequestHandler();
  ArchiveRequestHandler(const ArchiveRequestHandler&) = delete;
  ArchiveRequestHandler& operator=(const ArchiveRequestHandler&) = delete;

  // False when the request is unknown or a reply could not be delivered.
  bool Handle(const ChannelMessage& request);

 private:
  class Worker;
  std::unique_ptr<Worker> worker_;
};

// The helper process's loop: loads the library, says whether it did, then
// answers requests on `socket` under the CPU bound each one carries.
int RunArchiveWorker(int socket, int archiveFd, const char* libraryName);

}  // namespace platform
