// Renderer speed. A full text frame (720x400, 9-dot cells, every cell a
// different character and colour, blinking cells among them, frames in both
// blink phases) should take at most 80 us; BM_TextFloor only writes a
// 720x400 picture (memory speed), and the "floor_ratio" counter of the
// text benchmarks is their time over that floor's, measured in the same run. A 1280x1024 256-colour
// frame should stay near 0.3 ms.
#include "platform/render/render.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/vga/vga.h"

namespace {

void SetMode(platform::Machine& machine, uint16_t ax, uint16_t bx = 0) {
  platform::Registers regs;
  regs.ax = ax;
  regs.bx = bx;
  machine.CallInterrupt(0x10, regs);
}

void FillText(platform::Vga& vga) {
  uint8_t* text = vga.TextMemory();
  for (int i = 0; i < 80 * 51; ++i) {
    text[2 * i] = static_cast<uint8_t>(i * 7);
    text[2 * i + 1] = static_cast<uint8_t>(i * 13);
  }
}

// Microseconds per frame of the floor (below), over a short timed run.
double FloorMicros();

// Sets the floor_ratio counter: this benchmark's time per frame over the
// floor's, both measured now.
void ReportFloorRatio(benchmark::State& state, double seconds) {
  double ours = seconds * 1e6 / static_cast<double>(state.iterations());
  state.counters["floor_ratio"] = ours / FloorMicros();
}

// BM_Text80x25/9 is the frame the goal is about; /8 the same in 8-dot cells.
void BM_Text80x25(benchmark::State& state) {
  platform::Machine machine{platform::MachineConfig{}};
  SetMode(machine, 0x0003);
  FillText(machine.vga());
  if (state.range(0) == 8) machine.vga().sequencer().SetRegister(1, 0x01);
  platform::RgbImage image;
  int64_t frame = 0;
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    platform::RenderScreen(machine.vga(), frame, image);
    frame += 8;  // every other frame in the blink-off phase
    benchmark::DoNotOptimize(image.pixels.data());
  }
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
  ReportFloorRatio(state, spent.count());
}
BENCHMARK(BM_Text80x25)->Arg(9)->Arg(8)->Unit(benchmark::kMicrosecond);

// 512 characters: attribute bit 3 picks between two font blocks.
void BM_Text80x25TwoFonts(benchmark::State& state) {
  platform::Machine machine{platform::MachineConfig{}};
  SetMode(machine, 0x0003);
  FillText(machine.vga());
  machine.vga().LoadFont(machine.vga().FontMemory(), 0, 256, 32, 1);
  machine.vga().sequencer().SetRegister(3, 0x04);
  platform::RgbImage image;
  for (auto _ : state) {
    platform::RenderScreen(machine.vga(), 0, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_Text80x25TwoFonts)->Unit(benchmark::kMicrosecond);

// Sideways scrolling: a 160-cell page panned by four dots.
void BM_Text80x25Panned(benchmark::State& state) {
  platform::Machine machine{platform::MachineConfig{}};
  SetMode(machine, 0x0003);
  FillText(machine.vga());
  machine.vga().crtc().SetRegister(platform::Crtc::kOffset, 80);
  machine.vga().attribute().SetRegister(platform::AttributeController::kPanning, 3);
  platform::RgbImage image;
  for (auto _ : state) {
    platform::RenderScreen(machine.vga(), 0, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_Text80x25Panned)->Unit(benchmark::kMicrosecond);

// The floor: writing the 720x400 picture once with the C library's memset,
// the least any text frame costs (memory speed).
struct Floor {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(720 * 400);
  int grey = 0;
  void Draw() { std::memset(pixels.data(), ++grey & 0xFF, pixels.size() * sizeof(uint32_t)); }
};

double FloorMicros() {
  Floor floor;
  floor.Draw();
  constexpr int kFrames = 2000;
  auto begin = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) {
    floor.Draw();
    benchmark::DoNotOptimize(floor.pixels.data());
    benchmark::ClobberMemory();
  }
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
  return spent.count() * 1e6 / kFrames;
}

void BM_TextFloor(benchmark::State& state) {
  Floor floor;
  for (auto _ : state) {
    floor.Draw();
    benchmark::DoNotOptimize(floor.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextFloor)->Unit(benchmark::kMicrosecond);

void BM_Text80x50Scrolled(benchmark::State& state) {
  platform::Machine machine{platform::MachineConfig{}};
  SetMode(machine, 0x0003);
  SetMode(machine, 0x1112);
  FillText(machine.vga());
  machine.vga().crtc().SetRegister(platform::Crtc::kPresetRowScan, 3);
  platform::RgbImage image;
  for (auto _ : state) {
    platform::RenderScreen(machine.vga(), 0, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_Text80x50Scrolled)->Unit(benchmark::kMicrosecond);

void BM_Graphics(benchmark::State& state) {
  platform::MachineConfig config;
  platform::Machine machine{config};
  uint16_t mode = static_cast<uint16_t>(state.range(0));
  if (mode < 0x100) {
    SetMode(machine, mode);
  } else {
    SetMode(machine, 0x4F02, mode);
  }
  uint8_t* linear = machine.vga().LinearMemory();
  for (int i = 0; i < 1280 * 1024; ++i) linear[i] = static_cast<uint8_t>(i * 31);
  for (auto& plane : machine.vga().planes())
    for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i * 5);
  platform::RgbImage image;
  for (auto _ : state) {
    platform::RenderScreen(machine.vga(), 0, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_Graphics)->Arg(0x13)->Arg(0x12)->Arg(0x101)->Arg(0x107)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
