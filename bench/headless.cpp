// Cost of virtual time in the headless front end: a program that waits on
// the vertical retrace for 10 virtual seconds (700 frames) should take well
// under 50 ms of real CPU, since every wait jumps the clock instead of
// spinning.
#include <benchmark/benchmark.h>

#include "frontend/headless_host.h"
#include "platform/machine.h"
#include "testprograms/test_programs.h"

namespace {

constexpr int64_t kFrames = 700;

void RetraceWaitTenVirtualSeconds(benchmark::State& state) {
  for (auto _ : state) {
    platform::Machine machine{platform::MachineConfig{}};
    frontend::HeadlessHost host(machine, {}, frontend::HeadlessSettings{});
    int code = machine.Run(host, [] { testprograms::RetraceProgram(kFrames); });
    benchmark::DoNotOptimize(code);
    if (host.NowMicros() < 9'900'000) state.SkipWithError("less than 10 virtual seconds passed");
  }
  state.counters["virtual_s"] = 10;
}
BENCHMARK(RetraceWaitTenVirtualSeconds)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
