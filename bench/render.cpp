// Renderer speed: a full text frame (720x400, every cell a different
// character and colour) should take well under a millisecond, a 1280x1024
// 256-colour frame under five.
#include "platform/render/render.h"

#include <benchmark/benchmark.h>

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

void BM_Text80x25(benchmark::State& state) {
  platform::Machine machine{platform::MachineConfig{}};
  SetMode(machine, 0x0003);
  FillText(machine.vga());
  platform::RgbImage image;
  int64_t frame = 0;
  for (auto _ : state) {
    platform::RenderScreen(machine.vga(), frame++, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_Text80x25)->Unit(benchmark::kMicrosecond);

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
