// Cost of ANSI playback on the emulated PC, as a share of one core over
// the machine time it plays for: about 100 KB of real art (the shared
// pieces' text up to their Ctrl-Z, concatenated and repeated; generated
// art in a clone without the shared folder) played at 115200 baud onto an
// 80x25 terminal, a frame at a time as the viewer does.
//
// The peer in the same run is what any text view's frame loop costs the
// host for the same machine time: the retrace waits alone, with nothing
// fed or drawn. cpu_pct is host CPU time / machine time * 100; the
// playback's own share is its cpu_pct less the idle loop's (extra_pct).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ansi/ansi_state_machine.h"
#include "ansi/playback.h"
#include "ansi/terminal.h"
#include "graphics/vga_ports.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "support/bench_support.h"
#include "textscreen/text_output.h"

namespace {

// An emulated PC on a scratch directory, in 25-row text.
struct BenchPc : zcbench::ScratchPc {
  BenchPc() : ScratchPc("playback", platform::MachineConfig{}.xmsKb) { zirconia::SetTextRows(0); }
};

constexpr std::size_t kArtBytes = 100 * 1024;

std::string RealArt() {
  const std::string pieces = zcbench::SharedAnsiText();
  std::string art;
  while (!pieces.empty() && art.size() < kArtBytes) art += pieces;
  return art.substr(0, std::min(art.size(), kArtBytes));
}

// Colour changes, cursor moves and block runs, lines ended by CR LF.
std::string GeneratedArt() {
  std::mt19937 random(7);
  std::string art;
  while (art.size() < kArtBytes) {
    art += "\x1b[" + std::to_string(30 + random() % 8) + ";" + std::to_string(40 + random() % 8) +
           "m" + std::string(1 + random() % 40, static_cast<char>(0xB0 + random() % 4));
    if (random() % 4 == 0) art += "\x1b[" + std::to_string(1 + random() % 25) + ";1H";
    if (random() % 3 == 0) art += "\r\n";
  }
  return art;
}

double CpuSeconds() {
  return static_cast<double>(zcbench::CpuNanos(CLOCK_PROCESS_CPUTIME_ID)) * 1e-9;
}

void Report(benchmark::State& state, double cpu, int64_t machineMicros) {
  state.counters["machine_s"] = static_cast<double>(machineMicros) * 1e-6;
  state.counters["cpu_pct"] = cpu / (static_cast<double>(machineMicros) * 1e-6) * 100.0;
}

// The machine time 100 KB take at 115200 baud and their share of a core,
// measured by the first benchmark for the second.
int64_t playbackMicros = 0;
double playbackPct = 0;

void BM_Playback115200(benchmark::State& state) {
  BenchPc pc;
  std::string art = RealArt();
  if (art.empty()) {
    art = GeneratedArt();
    state.SetLabel("generated art: the shared folder is absent");
  } else {
    state.SetLabel("real art");
  }
  std::ofstream(pc.directory + "/ART.ANS", std::ios::binary) << art;
  double cpu = 0;
  int64_t machine = 0;
  for (auto _ : state) {
    const int64_t start = pc.host.NowMicros();
    const double before = CpuSeconds();
    zirconia::PlayAnsi("ART.ANS", 115200, zirconia::PlaybackScreen{80, 25}, false);
    cpu += CpuSeconds() - before;
    machine += pc.host.NowMicros() - start;
  }
  playbackMicros = machine / static_cast<int64_t>(state.iterations());
  Report(state, cpu, machine);
  playbackPct = state.counters["cpu_pct"];
}
BENCHMARK(BM_Playback115200)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the frame loop's retrace waits for as long, nothing else.
void BM_IdleFramesAsLong(benchmark::State& state) {
  BenchPc pc;
  const int64_t span = playbackMicros > 0 ? playbackMicros : 9'000'000;
  double cpu = 0;
  int64_t machine = 0;
  for (auto _ : state) {
    const int64_t start = pc.host.NowMicros();
    const double before = CpuSeconds();
    while (pc.host.NowMicros() - start < span) {
      while (!(platform::PortIn(zirconia::kInputStatusPort) & zirconia::kVerticalRetraceBit)) {
      }
      while (platform::PortIn(zirconia::kInputStatusPort) & zirconia::kVerticalRetraceBit) {
      }
    }
    cpu += CpuSeconds() - before;
    machine += pc.host.NowMicros() - start;
  }
  Report(state, cpu, machine);
  if (playbackPct > 0) state.counters["extra_pct"] = playbackPct - state.counters["cpu_pct"];
}
BENCHMARK(BM_IdleFramesAsLong)->Unit(benchmark::kMillisecond)->Iterations(3);

// The end shown at once (the skip key) over 10 MB made of the terminal's
// costliest steps: line feeds at the bottom row, each scrolling the
// screen, and line insertions in a scroll region. The time must grow as
// the input does, 1 MB to 10 MB.
void BM_SkipHostile(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
  std::string text = "\x1b[25;1H";
  const std::string unit =
      state.range(1) == 0 ? std::string("\n") : std::string("\x1b[2;24r\x1b[5;1H\x1b[9L");
  while (text.size() < bytes) text += unit;
  for (auto _ : state) {
    zirconia::Terminal terminal(80, 25);
    zirconia::AnsiInterpreter ansi(terminal);
    ansi.Feed(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    benchmark::DoNotOptimize(terminal.Row(1));
  }
}
BENCHMARK(BM_SkipHostile)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
