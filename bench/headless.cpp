// Cost of virtual time in the headless front end: a program that waits on
// the vertical retrace for 10 virtual seconds (700 frames) polls 3DAh about
// ten million times, each read a microsecond of machine time. The host's
// cost of a read is set against a floor in the same run: a plain loop of as
// many calls of a function that is not inlined, the least any port read
// through a call can cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "frontend/headless_host.h"
#include "platform/machine.h"
#include "platform/vga/input_status.h"
#include "testprograms/test_programs.h"

namespace {

constexpr int64_t kFrames = 700;

int64_t ThreadCpuNanos() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// The floor's read: a byte of a table the compiler cannot see into.
[[gnu::noinline]] uint8_t FloorRead(const uint8_t* table, int64_t i) {
  return table[i & 7];
}

void RetraceWaitTenVirtualSeconds(benchmark::State& state) {
  int64_t pollNanos = 0;
  int64_t floorNanos = 0;
  int64_t reads = 0;
  for (auto _ : state) {
    int64_t start = ThreadCpuNanos();
    platform::Machine machine{platform::MachineConfig{}};
    frontend::HeadlessHost host(machine, {}, frontend::HeadlessSettings{});
    int code = machine.Run(host, [] { testprograms::RetraceProgram(kFrames); });
    benchmark::DoNotOptimize(code);
    pollNanos += ThreadCpuNanos() - start;
    if (host.NowMicros() < 9'900'000) state.SkipWithError("less than 10 virtual seconds passed");
    // The program's only waits are its reads of 3DAh.
    const int64_t count = host.NowMicros() / platform::kStatusReadMicros;
    reads += count;

    std::array<uint8_t, 8> table{0, 1, 0, 1, 8, 9, 8, 1};
    benchmark::DoNotOptimize(table.data());
    start = ThreadCpuNanos();
    uint8_t seen = 0;
    for (int64_t i = 0; i < count; ++i) seen ^= FloorRead(table.data(), i);
    benchmark::DoNotOptimize(seen);
    floorNanos += ThreadCpuNanos() - start;
  }
  const auto perRead = [&](int64_t nanos) {
    return static_cast<double>(nanos) / static_cast<double>(std::max<int64_t>(reads, 1));
  };
  state.counters["virtual_s"] = 10;
  state.counters["reads"] =
      static_cast<double>(reads) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["ns_per_read"] = perRead(pollNanos);
  state.counters["floor_ns"] = perRead(floorNanos);
  state.counters["read_to_floor"] =
      static_cast<double>(pollNanos) / static_cast<double>(std::max<int64_t>(floorNanos, 1));
}
BENCHMARK(RetraceWaitTenVirtualSeconds)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
