// The benchmarks' shared pieces; see bench_support.h.
#include "support/bench_support.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "graphics/display_modes.h"
#include "platform/host_key.h"

namespace zcbench {

namespace fs = std::filesystem;

// Benchmarks use these pieces to run a machine with no user present. The hosts answer a wait for
// input by stopping the run or by supplying a key, and one jumps its clock ahead. The two fixtures
// bind a machine, attach a host and then boot, and detach the host before their members are
// destroyed. The remaining helpers gather sample text, read CPU clocks and name results.
void InstantHost::WaitForInput() {
  throw platform::HostStop{125, "no input"};
}

// Skips as many whole accesses as end strictly before endNanos. With now_ at 0 and micros 10, an
// end of 100000 gives 99 / 10 = 9 accesses and now_ becomes 90; the -1 rules out a tenth, which
// would land exactly on the end.
int64_t JumpingHost::PassQuietAccesses(int64_t micros, int64_t endNanos) {
  if (micros <= 0 || endNanos <= 0) return 0;
  const int64_t count = ((endNanos - 1) / 1000 - now_) / micros;
  if (count <= 0) return 0;
  now_ += count * micros;
  return count;
}

void KeyHost::WaitForInput() {
  now_ += 14286;  // a frame at 70 Hz
  machine_.KeyEvent(platform::HostKey::Space, true);
  machine_.KeyEvent(platform::HostKey::Space, false);
}

ScratchPc::ScratchPc(const std::string& name, uint32_t xmsKb) {
  std::string pattern = "/tmp/zcbench-" + name + "-XXXXXX";
  // mkdtemp writes the final name into pattern, so it needs a mutable buffer.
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
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

ViewerPc::ViewerPc(const platform::MachineConfig& config)
    : machine(config), binding(machine), host(machine) {
  machine.SetHost(&host);
  machine.Boot();
  for (bool& available : zirconia::ModeAvailable()) available = true;
}

ViewerPc::~ViewerPc() {
  machine.SetHost(nullptr);
}

std::vector<fs::path> SharedAnsiFiles() {
  const fs::path folder = fs::path(ZC_SOURCE_DIR) / ".." / "shared" / "testdata" / "ansi";
  std::vector<fs::path> files;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file() && entry.path().extension() == ".ans")
      files.push_back(entry.path());
  // Directory iteration order is unspecified; sorting keeps the input order repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

std::string SharedAnsiText() {
  std::string pieces;
  for (const fs::path& path : SharedAnsiFiles()) {
    const std::string text = ReadWholeFile(path);
    // Keeps the text before the first 0x1A, the DOS end-of-file mark; without one, find returns
    // npos and substr keeps everything.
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

// A plain run keeps its name, "BM_X_median" becomes "BM_X", and other aggregates or failed runs
// give nullopt.
std::optional<std::string> SummaryName(const benchmark::BenchmarkReporter::Run& run) {
  if (run.error_occurred) return std::nullopt;
  std::string name = run.benchmark_name();
  if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Aggregate) return name;
  const std::string median = "_median";
  if (name.size() <= median.size() || !name.ends_with(median)) return std::nullopt;
  name.resize(name.size() - median.size());
  return name;
}

}  // namespace zcbench
