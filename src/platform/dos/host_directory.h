// Reading a host directory for DOS: only regular files and directories
// (symbolic links followed) are seen. FIFOs, sockets, devices and broken
// links are left out, and nothing is opened to find out what an entry is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct HostEntry {
  std::string name;
  bool isDirectory = false;
  bool readOnly = false;  // no write permission bit at all
  uint64_t size = 0;
};

// The entries of `path` except "." and ".."; empty when it cannot be read.
std::vector<HostEntry> ListHostDirectory(const std::string& path);

enum class HostKind { Missing, File, Directory, Other };
HostKind KindOfHostPath(const std::string& path);

}  // namespace platform
