// The benchmarks' shared pieces; see bench_support.h.
#include "support/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/host_key.h"

extern char** environ;

namespace zcbench {

namespace fs = std::filesystem;

void InstantHost::WaitUntil(int64_t micros) {
  now_ = std::max(now_, micros);
}

void InstantHost::WaitForInput() {
  throw platform::HostStop{125, "no input"};
}

void KeyHost::WaitUntil(int64_t micros) {
  now_ = std::max(now_, micros);
}

void KeyHost::WaitForInput() {
  now_ += 14286;  // a frame at 70 Hz
  machine_.KeyEvent(platform::HostKey::Space, true);
  machine_.KeyEvent(platform::HostKey::Space, false);
}

ScratchPc::ScratchPc(const std::string& name, uint32_t xmsKb) {
  std::string pattern = "/tmp/zcbench-" + name + "-XXXXXX";
  directory = mkdtemp(pattern.data());
  platform::MachineConfig config;
  config.startDirectory = directory;
  config.xmsKb = xmsKb;
  machine = std::make_unique<platform::Machine>(config);
  binding = std::make_unique<platform::MachineBinding>(*machine);
  machine->SetHost(&host);
  machine->Boot();
}

ScratchPc::~ScratchPc() {
  machine->SetHost(nullptr);
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

std::vector<fs::path> SharedAnsiFiles() {
  const fs::path folder = fs::path(ZC_SOURCE_DIR) / ".." / "shared" / "testdata" / "ansi";
  std::vector<fs::path> files;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".ans")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string SharedAnsiText() {
  std::string pieces;
  for (const fs::path& path : SharedAnsiFiles()) {
    const std::string text = ReadWholeFile(path);
    pieces += text.substr(0, text.find('\x1a'));
  }
  return pieces;
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int64_t CpuNanos(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

std::optional<std::string> SummaryName(const benchmark::BenchmarkReporter::Run& run) {
  if (run.error_occurred) return std::nullopt;
  std::string name = run.benchmark_name();
  if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Aggregate) return name;
  const std::string median = "_median";
  if (name.size() <= median.size() || !name.ends_with(median)) return std::nullopt;
  name.resize(name.size() - median.size());
  return name;
}

QuietRun RunQuietly(const std::vector<std::string>& args) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  QuietRun run;
  if (failed != 0) return run;
  run.started = true;
  int status = -1;  // not an exit, should the wait fail
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return run;
}

}  // namespace zcbench
