// What state bound to the program run costs on the paths that reach it most:
// the keyboard handler (every IRQ 1), a fade step (every frame of a fade)
// and an XMS move (every row a page store or a pan moves). Each call's time
// is set beside that of the state accesses it makes, the access (the run
// serial read and compared) measured alone in the same run: `access_share`
// is the part of a call the accesses take.
#include "run/run_bound.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "ansi/keyboard_state.h"
#include "platform/machine.h"
#include "support/bench_support.h"
#include "textscreen/fade.h"
#include "xms/xms.h"

namespace {

struct Probe {
  uint64_t count = 0;
};
zirconia::RunBound<Probe> probe;

// Seconds one access takes, from ten million on the bound machine.
double AccessSeconds() {
  constexpr int kAccesses = 10'000'000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kAccesses; ++i) {
    Probe& state = *probe;
    ++state.count;
    benchmark::DoNotOptimize(state);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count() / kAccesses;
}

// Runs `call` for every iteration and reports the share of its time that
// `accesses` state accesses take.
template <typename Call>
void MeasureShare(benchmark::State& state, int accesses, Call call) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) call();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double access = AccessSeconds();
  state.counters["access_ns"] = access * 1e9;
  state.counters["access_share"] =
      access * accesses * static_cast<double>(state.iterations()) / took.count();
}

void BM_KeyboardHandler(benchmark::State& state) {
  zcbench::ScratchPc pc("runbound", 0);
  MeasureShare(state, 1, [] { zirconia::KeyboardHandler(); });
}
BENCHMARK(BM_KeyboardHandler);

void BM_FadeStep(benchmark::State& state) {
  zcbench::ScratchPc pc("runbound", 0);
  zirconia::SetFadesAtOnce(true);  // the palette writes without the retrace waits
  // StartFade, FadeStep and the palette write reach the state.
  MeasureShare(state, 3, [] {
    zirconia::StartFade(zirconia::FadeDirection::Out, 1, false);
    zirconia::FadeStep();
  });
}
BENCHMARK(BM_FadeStep);

void BM_XmsRowMove(benchmark::State& state) {
  zcbench::ScratchPc pc("runbound", 1024);
  zirconia::XmsInit();
  zirconia::XmsBlock block;
  if (!block.Allocate(64)) state.SkipWithError("no XMS block");
  const platform::HeapBlock row(160);
  const platform::FarPtr from = platform::AddressOf(row.bytes());
  MeasureShare(state, 1, [&] { zirconia::XmsWrite(block.handle(), from, 0, 160); });
}
BENCHMARK(BM_XmsRowMove);

}  // namespace

BENCHMARK_MAIN();
