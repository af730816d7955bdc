// Host directory listing and file kinds, through POSIX calls that never block
// on special files.
#include "platform/dos/host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace platform {

std::vector<HostEntry> ListHostDirectory(const std::string& path) {
  std::vector<HostEntry> entries;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return entries;
  int fd = ::dirfd(dir);
  while (const dirent* item = ::readdir(dir)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    struct stat info {};
    if (::fstatat(fd, item->d_name, &info, 0) != 0) continue;
    bool isDirectory = S_ISDIR(info.st_mode);
    if (!isDirectory && !S_ISREG(info.st_mode)) continue;
    HostEntry entry;
    entry.name = item->d_name;
    entry.isDirectory = isDirectory;
    entry.readOnly = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    entry.size = isDirectory ? 0 : static_cast<uint64_t>(info.st_size);
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  return entries;
}

HostKind KindOfHostPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return HostKind::Missing;
  if (S_ISDIR(info.st_mode)) return HostKind::Directory;
  if (S_ISREG(info.st_mode)) return HostKind::File;
  return HostKind::Other;
}

}  // namespace platform
