// Starting, talking to and ending archive worker processes.
#include "platform/dos/archive_client.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/dos/archive_library.h"

#ifndef ZC_ARCHIVE_HELPER_NAME
#define ZC_ARCHIVE_HELPER_NAME "zirconia-archive"
#endif
#ifndef ZC_ARCHIVE_HELPER_RELATIVE_DIR
#define ZC_ARCHIVE_HELPER_RELATIVE_DIR "../lib/zirconia"
#endif

extern char** environ;

namespace platform {
namespace {

// How long a new worker may take to load the library and say so.
constexpr int64_t kHelloMs = 30000;

struct LibraryPresence {
  std::mutex mutex;
  std::string loadedName;  // the library name a worker last loaded
};

LibraryPresence& Presence() {
  static LibraryPresence presence;
  return presence;
}

}  // namespace

bool ArchiveLibraryKnownToLoad() {
  LibraryPresence& presence = Presence();
  std::lock_guard lock(presence.mutex);
  return !presence.loadedName.empty() && presence.loadedName == ArchiveLibraryName();
}

std::string ArchiveHelperPath() {
  static const std::string path = [] {
    std::error_code error;
    if (const char* chosen = std::getenv("ZC_ARCHIVE_HELPER"); chosen != nullptr && *chosen)
      return std::string(chosen);
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::string();
    std::filesystem::path here = executable.parent_path();
    for (const std::filesystem::path& place :
         {here / ZC_ARCHIVE_HELPER_NAME,
          (here / ZC_ARCHIVE_HELPER_RELATIVE_DIR / ZC_ARCHIVE_HELPER_NAME).lexically_normal()}) {
      if (::access(place.c_str(), X_OK) == 0) return place.string();
    }
    return std::string();
  }();
  return path;
}

ArchiveWorkerClient::ArchiveWorkerClient(int archiveFd) : archiveFd_(archiveFd) {}

ArchiveWorkerClient::~ArchiveWorkerClient() {
  Stop();
}

bool ArchiveWorkerClient::running() const {
  return pid_ > 0;
}

bool ArchiveWorkerClient::Start() {
  if (pid_ > 0) return true;
  libraryMissing_ = false;
  const std::string helper = ArchiveHelperPath();
  if (helper.empty() || archiveFd_ < 0) return false;
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  // Both are moved above the worker's numbers first, so that placing one
  // cannot overwrite the other.
  int socketCopy = ::fcntl(pair[1], F_DUPFD_CLOEXEC, 5);
  int archiveCopy = ::fcntl(archiveFd_, F_DUPFD_CLOEXEC, 5);
  ::close(pair[1]);
  pair[1] = socketCopy;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, socketCopy, 3);
  ::posix_spawn_file_actions_adddup2(&actions, archiveCopy, 4);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string library = ArchiveLibraryName();
  std::vector<char*> argv = {const_cast<char*>(helper.c_str()), const_cast<char*>("--serve"),
                             library.data(), nullptr};
  pid_t pid = -1;
  int spawned = ::posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (pair[1] >= 0) ::close(pair[1]);
  if (archiveCopy >= 0) ::close(archiveCopy);
  if (spawned != 0 || socketCopy < 0 || archiveCopy < 0) {
    if (spawned == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ::close(pair[0]);
    return false;
  }
  pid_ = pid;
  socket_ = pair[0];
  served_ = 0;
  ChannelMessage hello;
  if (!Receive(hello, 0, MonotonicMs() + kHelloMs) || hello.kind != ChannelKind::Hello)
    return false;
  LibraryPresence& presence = Presence();
  std::lock_guard lock(presence.mutex);
  if (hello.status != 1) {
    Stop();
    libraryMissing_ = true;
    if (presence.loadedName == library) presence.loadedName.clear();
    return false;
  }
  presence.loadedName = library;
  return true;
}

bool ArchiveWorkerClient::Send(const ChannelMessage& request) {
  if (pid_ <= 0) return false;
  if (SendMessage(socket_, request)) return true;
  Stop();
  return false;
}

bool ArchiveWorkerClient::Receive(ChannelMessage& reply, uint64_t byteLimit, int64_t deadlineMs) {
  if (pid_ <= 0) return false;
  if (ReceiveMessage(socket_, reply, byteLimit, deadlineMs)) return true;
  Stop();
  return false;
}

void ArchiveWorkerClient::Stop() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

}  // namespace platform
