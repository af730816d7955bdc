// Start-up cost of the zirconia binary, in CPU time of the child process
// (user + system, from wait4): a headless run to the file list and out
// (`--headless --keys 'idle Esc'` on the sample gallery), and `--version`,
// which is the cost of loading the binary and its libraries alone. The
// window front end is a module loaded only for a window run, so neither
// maps SDL or the display libraries. ZC_STARTUP_BINARY=PATH measures
// another build (an older one, say) the same way. The goal: the headless
// run costs at most 4 ms of CPU; each of its iterations also loads the
// binary alone, so `program_ms` is the program's own share under the same
// load. Several runs: `bench_startup --benchmark_repetitions=10`.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/child_process.h"

namespace {

// Runs the binary with `args` (stdout and stderr to /dev/null); the child's
// CPU seconds, or a negative number when it failed.
const char* Binary() {
  const char* other = std::getenv("ZC_STARTUP_BINARY");
  return other != nullptr && other[0] != '\0' ? other : ZC_BINARY;
}

double ChildCpuSeconds(const std::vector<std::string>& args) {
  std::vector<std::string> all = {Binary()};
  all.insert(all.end(), args.begin(), args.end());
  const frontend::ChildRun run = frontend::RunQuietChild(all);
  return run.exitCode == 0 ? run.cpuSeconds : -1;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args) {
  double total = 0;
  for (auto _ : state) {
    double cpu = ChildCpuSeconds(args);
    if (cpu < 0) {
      state.SkipWithError("the run failed");
      return;
    }
    state.SetIterationTime(cpu);
    total += cpu;
  }
  state.counters["cpu_ms"] = benchmark::Counter(total * 1000 / state.iterations());
}

void HeadlessToTheListAndOut(benchmark::State& state) {
  const std::vector<std::string> run = {"--headless", "--keys", "idle Esc",
                                        std::string(ZC_SOURCE_DIR) + "/samples"};
  double total = 0;
  double loading = 0;
  for (auto _ : state) {
    double cpu = ChildCpuSeconds(run);
    double alone = ChildCpuSeconds({"--version"});
    if (cpu < 0 || alone < 0) {
      state.SkipWithError("the run failed");
      return;
    }
    state.SetIterationTime(cpu);
    total += cpu;
    loading += alone;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = benchmark::Counter(total * 1000 / n);
  state.counters["loading_ms"] = benchmark::Counter(loading * 1000 / n);
  state.counters["program_ms"] = benchmark::Counter((total - loading) * 1000 / n);
  state.counters["goal_ms"] = benchmark::Counter(4.0);
}
BENCHMARK(HeadlessToTheListAndOut)->UseManualTime()->Unit(benchmark::kMillisecond);

void LoadingAlone(benchmark::State& state) {
  Measure(state, {"--version"});
}
BENCHMARK(LoadingAlone)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
