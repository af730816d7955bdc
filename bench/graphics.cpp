// Speed of the graphics device's banked rows: a whole 1280x1024 frame of
// PutRow calls through the VBE window, at 64 KB and at 4 KB granularity,
// and the same frame converted into a picture for presentation.
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/graphics_device.h"
#include "platform/machine.h"
#include "platform/render/render.h"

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

}  // namespace

BENCHMARK_MAIN();
