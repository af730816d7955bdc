// The DOS side's handle on one archive worker process (archive_worker.h):
// started on demand with posix_spawn from the helper beside the binary (or
// in ../lib/zirconia, or where ZC_ARCHIVE_HELPER points), ended on a fault,
// a late answer or when the archive is dropped. In the browser build
// (frontend/browser/in_process_archive_client.cpp) the same interface drives the worker's
// request handler in-process and queues its replies in memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/dos/archive_channel.h"

namespace platform {

class ArchiveRequestHandler;

// The helper executable's path, or empty when it cannot be found.
std::string ArchiveHelperPath();

// True once a worker has loaded the library of the current name
// (SetArchiveLibraryName), so a listing that needs none yet can wait to
// start one.
bool ArchiveLibraryKnownToLoad();

class ArchiveWorkerClient {
 public:
  // `archiveFd` stays the caller's and must outlive the client.
  explicit ArchiveWorkerClient(int archiveFd);
  ~ArchiveWorkerClient();
  ArchiveWorkerClient(const ArchiveWorkerClient&) = delete;
  ArchiveWorkerClient& operator=(const ArchiveWorkerClient&) = delete;

  // Starts a worker when none runs. False when none can be started or the
  // library cannot be loaded in it (libraryMissing() then says so).
  bool Start();
  bool libraryMissing() const { return libraryMissing_; }
  bool running() const;
  // Requests answered by the running worker so far.
  int served() const { return served_; }

  // One request; false (and the worker ended) when it cannot be sent.
  bool Send(const ChannelMessage& request);
  // One reply by `deadlineMs` (MonotonicMs time); false (and the worker
  // ended) when none comes whole by then.
  bool Receive(ChannelMessage& reply, uint64_t byteLimit, int64_t deadlineMs);
  void Answered() { ++served_; }
  // Ends the worker at once and reaps it.
  void Stop();

 private:
  int archiveFd_;
#ifdef ZC_BROWSER
  std::unique_ptr<ArchiveRequestHandler> handler_;
  std::deque<ChannelMessage> replies_;
#else
  int socket_ = -1;
  pid_t pid_ = -1;
#endif
  int served_ = 0;
  bool libraryMissing_ = false;
};

}  // namespace platform
