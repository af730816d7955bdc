// Shared by the fuzz targets that hand their input to the emulated DOS as a
// file: one scratch host directory for the whole run, removed at exit. A run
// that crashes, is killed or ends at libFuzzer's time limit (which skips the
// at-exit handlers) leaves it, so each directory is named after its process
// and the next run removes those whose process is gone.
// Fuzz builds keep them in the build tree (ZC_FUZZ_SCRATCH_ROOT).
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace zcfuzz {

inline constexpr const char* kScratchPrefix = "zcfuzz-";

inline std::filesystem::path ScratchRoot() {
#ifdef ZC_FUZZ_SCRATCH_ROOT
  return ZC_FUZZ_SCRATCH_ROOT;
#else
  return std::filesystem::temp_directory_path();
#endif
}

// The process a scratch directory's name gives ("zcfuzz-PID-XXXXXX"), or 0
// when it names none (the older "zcfuzz-XXXXXX").
inline pid_t ScratchOwner(const std::string& name) {
  const std::string prefix = kScratchPrefix;
  if (name.rfind(prefix, 0) != 0) return 0;
  const std::size_t dash = name.find('-', prefix.size());
  if (dash == std::string::npos || dash == prefix.size()) return 0;
  pid_t pid = 0;
  for (std::size_t i = prefix.size(); i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 10'000'000) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

inline bool ProcessAlive(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes the scratch directories under root whose run has ended.
inline void RemoveStaleScratch(const std::filesystem::path& root) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0 || !it->is_directory(error)) continue;
    const pid_t owner = ScratchOwner(name);
    if (owner != 0 && ProcessAlive(owner)) continue;
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

// A new scratch directory under root, named after this process.
inline std::filesystem::path MakeScratch(const std::filesystem::path& root) {
  std::error_code ignored;
  std::filesystem::create_directories(root, ignored);
  std::string pattern = (root / (kScratchPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

inline const std::filesystem::path& FuzzDirectory() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path root = ScratchRoot();
    RemoveStaleScratch(root);
    std::filesystem::path made = MakeScratch(root);
    std::atexit([] { std::filesystem::remove_all(FuzzDirectory()); });
    return made;
  }();
  return dir;
}

}  // namespace zcfuzz
