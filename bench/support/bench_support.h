// What the benchmarks share: front ends with a clock that jumps, booted PCs
// (on a scratch directory, or for a viewer), the shared real ANSI files, CPU
// clocks, whole-file reads and the run names their summaries go by.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"

namespace zcbench {

// A clock that jumps to every wait. Nothing of its own is ever due, so a
// poll's read only moves the clock, and every read of a wait that cannot see
// a change passes at once, as in the headless front end's quiet stretches.
class JumpingHost : public platform::Host {
 public:
  int64_t NowMicros() override { return now_; }
  void WaitUntil(int64_t micros) override { now_ = std::max(now_, micros); }
  int64_t PassMicros(int64_t micros) override {
    now_ += micros;
    return now_ * 1000;
  }
  int64_t PassQuietAccesses(int64_t micros, int64_t endNanos) override;

 protected:
  int64_t now_ = 0;
};

// Waiting for input ends the run.
class InstantHost : public JumpingHost {
 public:
  void WaitForInput() override;
};

// Presses Space whenever the program waits for a key.
class KeyHost : public JumpingHost {
 public:
  explicit KeyHost(platform::Machine& machine) : machine_(machine) {}
  void WaitForInput() override;

 private:
  platform::Machine& machine_;
};

// An emulated PC booted on a scratch directory of its own (removed at the
// end), bound to the thread, on an InstantHost.
struct ScratchPc {
  ScratchPc(const std::string& name, uint32_t xmsKb);
  ~ScratchPc();
  ScratchPc(const ScratchPc&) = delete;
  ScratchPc& operator=(const ScratchPc&) = delete;

  std::string directory;
  InstantHost host;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<platform::MachineBinding> binding;
};

// An emulated PC for whole opens in a viewer: bound to the thread, booted
// on a KeyHost, with every display mode available.
struct ViewerPc {
  explicit ViewerPc(const platform::MachineConfig& config);
  ~ViewerPc();
  ViewerPc(const ViewerPc&) = delete;
  ViewerPc& operator=(const ViewerPc&) = delete;

  platform::Machine machine;
  platform::MachineBinding binding;
  KeyHost host;
};

// The shared real ANSI files (../shared/testdata/ansi) in name order;
// empty when the folder is absent.
std::vector<std::filesystem::path> SharedAnsiFiles();

// Those files' text up to each one's Ctrl-Z (what the viewer reads),
// concatenated; empty when the folder is absent.
std::string SharedAnsiText();

// The whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// CPU time of `clock` (CLOCK_THREAD_CPUTIME_ID, CLOCK_PROCESS_CPUTIME_ID)
// in nanoseconds.
int64_t CpuNanos(clockid_t clock);

// The name a run is kept under in a summary: its own, or for repetitions
// the median's without the suffix; none for errors and other aggregates.
std::optional<std::string> SummaryName(const benchmark::BenchmarkReporter::Run& run);

}  // namespace zcbench
