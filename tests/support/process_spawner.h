// Test support: runs the zirconia binary headless in a child process and
// gives back its exit code, stderr and the files it captured.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace zctest {

struct RunResult {
  int exitCode = -1;
  std::string stderrText;
};

// A fresh directory under the system's temporary directory, removed at the
// end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zctest-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lines of a text file, without their line ends.
inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// How a child run of the binary is set up.
struct SpawnOptions {
  std::filesystem::path workingDirectory;  // empty: the test's own
  bool withoutDisplay = false;             // no DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER
  std::vector<std::pair<std::string, std::string>> environment;  // set in the child
};

struct SpawnResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `zirconia ARGS...` in a child process; stdout and stderr are kept.
inline SpawnResult Spawn(const std::vector<std::string>& args, const SpawnOptions& options = {}) {
  TempDir scratch;
  std::filesystem::path outPath = scratch / "out.txt";
  std::filesystem::path errPath = scratch / "err.txt";
  pid_t pid = fork();
  if (pid == 0) {
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
      _exit(97);
    if (options.withoutDisplay) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
    }
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> all = {ZC_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(99);
    execv(ZC_BINARY, argv.data());
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  SpawnResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

// Runs `zirconia --headless ARGS...`; stderr is kept.
inline RunResult RunHeadless(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--headless"};
  all.insert(all.end(), args.begin(), args.end());
  SpawnResult spawned = Spawn(all);
  return RunResult{spawned.exitCode, spawned.err};
}

// ../shared beside the project, or empty when this clone has none.
inline std::filesystem::path SharedDir() {
  std::filesystem::path dir = ZC_SHARED_DIR;
  return std::filesystem::is_directory(dir) ? dir : std::filesystem::path{};
}

}  // namespace zctest
