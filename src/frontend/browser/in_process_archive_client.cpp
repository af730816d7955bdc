// The page has no processes to isolate libarchive in: the archive worker's
// request handler runs on the program's own thread, and its replies wait in
// memory until the DOS side receives them. A fault of the library here is
// the page's, contained by the page's wasm sandbox; the worker process's
// CPU and address-space bounds have no equivalent and are not set.
#include <utility>

#include "platform/dos/archive_client.h"
#include "platform/dos/archive_library.h"
#include "platform/dos/archive_worker.h"

namespace platform {

// No helper executable: the handler is linked in.
std::string ArchiveHelperPath() {
  return std::string();
}

// The linked library always loads; LoadArchiveLibrary says whether one is
// linked at all.
bool ArchiveLibraryKnownToLoad() {
  return LoadArchiveLibrary() != nullptr;
}

ArchiveWorkerClient::ArchiveWorkerClient(int archiveFd) : archiveFd_(archiveFd) {}

ArchiveWorkerClient::~ArchiveWorkerClient() {
  Stop();
}

bool ArchiveWorkerClient::running() const {
  return handler_ != nullptr;
}

bool ArchiveWorkerClient::Start() {
  if (handler_) return true;
  libraryMissing_ = false;
  if (archiveFd_ < 0) return false;
  const ArchiveLibrary* library = LoadArchiveLibrary();
  if (library == nullptr) {
    libraryMissing_ = true;
    return false;
  }
  handler_ = std::make_unique<ArchiveRequestHandler>(archiveFd_, *library,
                                                     [this](const ChannelMessage& reply) {
                                                       replies_.push_back(reply);
                                                       return true;
                                                     });
  served_ = 0;
  return true;
}

bool ArchiveWorkerClient::Send(const ChannelMessage& request) {
  if (!handler_) return false;
  if (handler_->Handle(request)) return true;
  Stop();
  return false;
}

// The replies are all queued by the time Send returns: none can be late,
// and one past `byteLimit` is refused as the socket's reader refuses it.
bool ArchiveWorkerClient::Receive(ChannelMessage& reply, uint64_t byteLimit, int64_t) {
  if (!handler_ || replies_.empty()) {
    Stop();
    return false;
  }
  reply = std::move(replies_.front());
  replies_.pop_front();
  if (reply.text.size() > byteLimit || reply.bytes.size() > byteLimit) {
    Stop();
    return false;
  }
  return true;
}

void ArchiveWorkerClient::Stop() {
  handler_.reset();
  replies_.clear();
}

}  // namespace platform
