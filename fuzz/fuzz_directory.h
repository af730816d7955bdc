// Shared by the fuzz targets that hand their input to the emulated DOS as a
// file: one temporary host directory for the whole run, removed at exit.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zcfuzz {

inline const std::filesystem::path& FuzzDirectory() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zcfuzz-XXXXXX").string();
    std::filesystem::path made = mkdtemp(pattern.data());
    std::atexit([] { std::filesystem::remove_all(FuzzDirectory()); });
    return made;
  }();
  return dir;
}

}  // namespace zcfuzz
