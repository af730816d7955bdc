// Speed of the graphics device's banked rows: a whole 1280x1024 frame of
// PutRow calls through the VBE window, at 64 KB and at 4 KB granularity,
// and the same frame converted into a picture for presentation. And the
// text frame against its floor: a 720x400 (or 640x400) picture of 80x25
// cells, every cell a different character and colour, blinking ones among
// them, beside a memset of the picture timed in the same loop;
// "floor_ratio" is the least frame time over the least memset time (goal:
// at most 2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "graphics/graphics_device.h"
#include "platform/machine.h"
#include "platform/render/render.h"
#include "platform/vga/vga.h"

namespace {

class BenchHost : public platform::Host {
 public:
  int64_t NowMicros() override { return now_; }
  void WaitUntil(int64_t micros) override {
    if (micros > now_) now_ = micros;
  }
  void WaitForInput() override { throw platform::HostStop{125, "no input"}; }

 private:
  int64_t now_ = 0;
};

// A machine showing mode 107h through an open device.
struct OpenDevice {
  explicit OpenDevice(uint16_t granularityKb) : machine(Config(granularityKb)), binding(machine) {
    machine.SetHost(&host);
    machine.Boot();
    device.Init(zirconia::FindMode(0x107), true);
  }
  static platform::MachineConfig Config(uint16_t granularityKb) {
    platform::MachineConfig config;
    config.granularityKb = granularityKb;
    return config;
  }
  BenchHost host;
  platform::Machine machine;
  platform::MachineBinding binding;
  zirconia::GraphicsDevice device;
};

void BM_BankedFrame1280x1024(benchmark::State& state) {
  OpenDevice open(static_cast<uint16_t>(state.range(0)));
  std::vector<uint8_t> row(1280);
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 7);
  for (auto _ : state) {
    for (int16_t y = 0; y < 1024; ++y) open.device.PutRow(y, 0, 1280, row.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_BankedFrame1280x1024)->Arg(64)->Arg(4)->Unit(benchmark::kMillisecond);

// The finished frame as the front ends present it: the 1280x1024 frame buffer
// through the DAC into an RGB picture.
void BM_PresentFrame1280x1024(benchmark::State& state) {
  OpenDevice open(64);
  std::vector<uint8_t> row(1280);
  for (int16_t y = 0; y < 1024; ++y) {
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i + y);
    open.device.PutRow(y, 0, 1280, row.data());
  }
  platform::RgbImage picture;
  int64_t frame = 0;
  for (auto _ : state) {
    platform::RenderScreen(open.machine.vga(), frame++, picture);
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}
BENCHMARK(BM_PresentFrame1280x1024)->Unit(benchmark::kMillisecond);

// BM_TextFrameAgainstFloor/9 is the 720x400 frame of 9-dot cells, /8 the
// 640x400 one of 8-dot cells.
void BM_TextFrameAgainstFloor(benchmark::State& state) {
  platform::Machine machine{platform::MachineConfig{}};
  platform::MachineBinding binding(machine);
  platform::Registers regs;
  regs.ax = 0x0003;
  machine.CallInterrupt(0x10, regs);
  uint8_t* text = machine.vga().TextMemory();
  for (int i = 0; i < 80 * 25; ++i) {
    text[2 * i] = static_cast<uint8_t>(i * 7);
    text[2 * i + 1] = static_cast<uint8_t>(i * 13);
  }
  if (state.range(0) == 8) machine.vga().sequencer().SetRegister(1, 0x01);
  platform::RgbImage picture;
  platform::RenderScreen(machine.vga(), 0, picture);
  using Clock = std::chrono::steady_clock;
  double frameLeast = 1e9;
  double floorLeast = 1e9;
  int64_t frame = 0;
  for (auto _ : state) {
    const Clock::time_point begin = Clock::now();
    platform::RenderScreen(machine.vga(), frame, picture);
    benchmark::DoNotOptimize(picture.pixels.data());
    benchmark::ClobberMemory();
    const Clock::time_point between = Clock::now();
    std::memset(picture.pixels.data(), static_cast<int>(frame & 0xFF),
                picture.pixels.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(picture.pixels.data());
    benchmark::ClobberMemory();
    const Clock::time_point end = Clock::now();
    frameLeast =
        std::min(frameLeast, std::chrono::duration<double, std::micro>(between - begin).count());
    floorLeast =
        std::min(floorLeast, std::chrono::duration<double, std::micro>(end - between).count());
    frame += 8;  // every other frame in the blink-off phase
  }
  state.counters["frame_us"] = frameLeast;
  state.counters["floor_us"] = floorLeast;
  state.counters["floor_ratio"] = frameLeast / floorLeast;
}
BENCHMARK(BM_TextFrameAgainstFloor)->Arg(9)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
