// Alias assignment for directories of long names that share one 8.3 prefix
// (longfilename_000001.ans ...): the cost per name must stay flat from
// 10,000 to 100,000 names. The counter "per_name" is the time of one name.
#include "platform/dos/dos_names.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> LongNames(int count) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  char name[40];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(name, sizeof name, "longfilename_%06d.ans", i);
    names.emplace_back(name);
  }
  return names;
}

void BM_AliasLongNames(benchmark::State& state) {
  const std::vector<std::string> names = LongNames(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    platform::DirectoryNames registry;
    registry.Register(names);
    benchmark::DoNotOptimize(registry.DosNameOf(names.back()));
  }
  state.counters["per_name"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AliasLongNames)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
