// Whole-page clears in a Big page (as many rows as the default XMS holds):
// 1,000 PCBoard @CLS@ codes through the text-art page store against 1,000
// ESC[2J through the ANSI page sink, in the same run. Both stores clear
// lazily, so a clear costs the rows written since the one before and the
// ratio stays near 1 however tall the page is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <span>
#include <string>

#include "ansi/ansi_state_machine.h"
#include "ansi/xms_page_sink.h"
#include "platform/machine.h"
#include "textart/page_store.h"
#include "textart/text_art.h"
#include "xms/xms.h"

namespace {

constexpr int kClears = 1000;

int64_t ThreadCpuNanos() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

std::string Repeated(const std::string& piece) {
  std::string text;
  for (int i = 0; i < kClears; ++i) text += piece;
  return text;
}

// Rows of a Big page of 80 columns, as the viewers size it.
int32_t BigRows() {
  return static_cast<int32_t>(uint32_t{zirconia::XmsLargestFreeKb()} * 1024 / 160) - 2;
}

void BM_BigPageClears(benchmark::State& state) {
  platform::Machine machine(platform::MachineConfig{});
  platform::MachineBinding binding(machine);
  machine.Boot();
  zirconia::XmsInit();
  const int32_t rows = BigRows();
  const std::string pcboard = Repeated("@CLS@Hi");
  const std::string ansi = Repeated("\x1b[2JHi");
  int64_t pcboardNanos = 0;
  int64_t ansiNanos = 0;
  for (auto _ : state) {
    {
      const int64_t start = ThreadCpuNanos();
      zirconia::XmsPage page;
      if (!page.Allocate(80, rows)) state.SkipWithError("no room for the page");
      zirconia::AnsiInterpreter interpreter(page, 80, rows);
      interpreter.ClearPage();
      zirconia::MemorySource source(std::span<const uint8_t>(
          reinterpret_cast<const uint8_t*>(pcboard.data()), pcboard.size()));
      zirconia::InterpretPcBoard(source, interpreter);
      page.Finish();
      pcboardNanos += ThreadCpuNanos() - start;
    }
    {
      const int64_t start = ThreadCpuNanos();
      zirconia::XmsBlock block;
      block.Allocate(static_cast<uint16_t>(int64_t{rows + 1} * 160 / 1024 + 1));
      zirconia::XmsPageSink sink(block.handle(), 80, rows);
      zirconia::AnsiInterpreter interpreter(sink, 80, rows);
      interpreter.ClearPage();
      interpreter.Feed(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size());
      sink.Finish();
      ansiNanos += ThreadCpuNanos() - start;
    }
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["rows"] = rows;
  state.counters["pcboard_ms"] = static_cast<double>(pcboardNanos) / 1e6 / iterations;
  state.counters["ansi_ms"] = static_cast<double>(ansiNanos) / 1e6 / iterations;
  state.counters["pcboard_to_ansi"] =
      static_cast<double>(pcboardNanos) / static_cast<double>(std::max<int64_t>(ansiNanos, 1));
}
BENCHMARK(BM_BigPageClears)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
