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
    const char* name = item->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    HostEntry entry;
    // The entry's type as the directory records it, where the file system
    // says: a directory needs no stat (its size and permissions are not
    // shown), and a FIFO, socket or device is left out without one. Links
    // and unknown types are looked at through stat, which follows links.
    switch (item->d_type) {
      case DT_DIR:
        entry.isDirectory = true;
        break;
      case DT_REG:
      case DT_LNK:
      case DT_UNKNOWN: {
        struct stat info {};
        if (::fstatat(fd, name, &info, 0) != 0) continue;
        entry.isDirectory = S_ISDIR(info.st_mode);
        if (!entry.isDirectory && !S_ISREG(info.st_mode)) continue;
        entry.readOnly = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        entry.size = entry.isDirectory ? 0 : static_cast<uint64_t>(info.st_size);
        break;
      }
      default:
        continue;
    }
    entry.name = name;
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
