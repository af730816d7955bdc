// Speed of the ANSI viewer's heavy paths on the emulated PC: interpreting a
// 1 MB file into an XMS page (one driver move per cell), the clear of the
// largest page the emulated XMS allows, and one scroll-viewer frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "ansi/ansi_interpreter.h"
#include "ansi/scroll_view.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/render/render.h"
#include "platform/vga/vga.h"
#include "textscreen/text_output.h"
#include "xms/xms.h"

namespace {

// A clock that lets any wait pass at once.
class InstantHost : public platform::Host {
 public:
  int64_t NowMicros() override { return now_; }
  void WaitUntil(int64_t micros) override { now_ = std::max(now_, micros); }
  void WaitForInput() override { throw platform::HostStop{125, "no input"}; }

 private:
  int64_t now_ = 0;
};

// An emulated PC on a scratch directory, bound to the thread.
struct BenchPc {
  explicit BenchPc(uint32_t xmsKb) {
    char pattern[] = "/tmp/zcbench-ansi-XXXXXX";
    directory = mkdtemp(pattern);
    platform::MachineConfig config;
    config.startDirectory = directory;
    config.xmsKb = xmsKb;
    machine = std::make_unique<platform::Machine>(config);
    binding = std::make_unique<platform::MachineBinding>(*machine);
    machine->SetHost(&host);
    machine->Boot();
    zirconia::XmsInit();
  }
  ~BenchPc() {
    machine->SetHost(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  std::string directory;
  InstantHost host;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<platform::MachineBinding> binding;
};

// About 1 MB of colourful art: SGR changes, cursor moves and runs of
// block characters, lines of 80 cells ended by CR LF.
std::string ArtFile(std::size_t bytes) {
  std::mt19937 random(7);
  std::string art;
  while (art.size() < bytes) {
    for (int cells = 0; cells < 80;) {
      switch (random() % 4) {
        case 0:
          art += "\x1b[" + std::to_string(30 + random() % 8) + ";" +
                 std::to_string(40 + random() % 8) + "m";
          break;
        case 1:
          art += "\x1b[1;" + std::to_string(30 + random() % 8) + "m";
          break;
        default: {
          const int run = std::min<int>(1 + random() % 12, 80 - cells);
          art += std::string(run, static_cast<char>(0xB0 + random() % 4));
          cells += run;
        }
      }
    }
    art += "\x1b[0m\r\n";
  }
  return art;
}

void BM_InterpretAnsi1MB(benchmark::State& state) {
  BenchPc pc(16384);
  const std::string art = ArtFile(1 << 20);
  std::ofstream(pc.directory + "/ART.ANS", std::ios::binary) << art;
  zirconia::AnsiBufferHandle() = zirconia::XmsAllocate(157);  // the 1000-row page
  for (auto _ : state) {
    int32_t highWater = 0;
    zirconia::InterpretAnsi("ART.ANS", 80, 1000, highWater);
    benchmark::DoNotOptimize(highWater);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * art.size()));
}
BENCHMARK(BM_InterpretAnsi1MB)->Unit(benchmark::kMillisecond);

void BM_ClearLargestPage(benchmark::State& state) {
  BenchPc pc(65535);
  const uint16_t freeKb = zirconia::XmsLargestFreeKb();
  const int32_t rows = static_cast<int32_t>(uint32_t{freeKb} * 1024 / 160) - 1;
  zirconia::AnsiBufferHandle() =
      zirconia::XmsAllocate(static_cast<uint16_t>(rows * 160 / 1024 + 1));
  for (auto _ : state) zirconia::ClearAnsiBuffer(80, rows);
  state.counters["rows"] = rows;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rows * 160);
}
BENCHMARK(BM_ClearLargestPage)->Unit(benchmark::kMillisecond);

// One frame of the viewer as the window shows it: the copy and preset row
// scan of DrawPage, then the adapter rendered to a 720x400 picture.
void BM_DrawPageFrame(benchmark::State& state) {
  BenchPc pc(16384);
  const zirconia::XmsHandle handle = zirconia::XmsAllocate(157);
  zirconia::AnsiBufferHandle() = handle;
  std::ofstream(pc.directory + "/ART.ANS", std::ios::binary) << ArtFile(100000);
  int32_t highWater = 0;
  zirconia::InterpretAnsi("ART.ANS", 80, 1000, highWater);
  zirconia::SetTextRows(static_cast<uint8_t>(state.range(0)));
  platform::RgbImage image;
  int32_t y = 0;
  int64_t frame = 0;
  for (auto _ : state) {
    zirconia::DrawPage(handle, 80, 0, y);
    platform::RenderScreen(pc.machine->vga(), frame++, image);
    benchmark::DoNotOptimize(image.pixels.data());
    y = (y + 3) % 8000;
  }
}
BENCHMARK(BM_DrawPageFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
