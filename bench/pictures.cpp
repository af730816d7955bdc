// Speed of the direct-colour pictures against the libraries alone, in the
// same run: a whole open in the viewer of a 4000x3000 JPEG (decode through
// the emulated DOS, mode set, drawing, the picture kept in XMS, the key,
// the fade, back to text) against libjpeg-turbo's bare decode from memory,
// and the same for a 4000x3000 PNG against libpng's; and the cost of a
// frame of panning over an 8000x8000 picture in 1280x1024, as a share of
// one core at 70 frames a second.
//
// The pictures are written in the setup (a PPM of gradients and noise made
// here, encoded by cjpeg and pnmtopng). After the run a summary prints the
// goals: whole open / bare decode for each, and the panning share.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "graphics/display_modes.h"
#include "graphics/graphics_device.h"
#include "images/image_views.h"
#include "images/picture_pan.h"
#include "platform/host.h"
#include "platform/host_key.h"
#include "platform/machine.h"
#include "support/bench_support.h"
#include "xms/xms.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kPanSize = 8000;
constexpr int kPanFrames = 140;

struct Pictures {
  std::filesystem::path directory;
  std::string jpeg, png;
  bool made = false;

  Pictures() {
    char pattern[] = "/tmp/zc-bench-pictures-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    directory = pattern;
    std::string ppm = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    ppm.reserve(ppm.size() + std::size_t{kWidth} * kHeight * 3);
    uint32_t noise = 1;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1664525u + 1013904223u;
        ppm += static_cast<char>(x * 255 / kWidth);
        ppm += static_cast<char>((y * 255 / kHeight + (noise >> 28)) & 0xFF);
        ppm += static_cast<char>(((x + y) / 30 % 2) * 200 + (noise >> 29));
      }
    }
    std::ofstream(directory / "source.ppm", std::ios::binary) << ppm;
    const std::string source = "'" + (directory / "source.ppm").string() + "'";
    const bool encoded = std::system(("cjpeg -quality 90 " + source + " > '" +
                                      (directory / "BIG.JPG").string() + "' 2>/dev/null")
                                         .c_str()) == 0 &&
                         std::system(("pnmtopng " + source + " > '" +
                                      (directory / "BIG.PNG").string() + "' 2>/dev/null")
                                         .c_str()) == 0;
    std::filesystem::remove(directory / "source.ppm");
    if (!encoded) return;
    jpeg = zcbench::ReadWholeFile(directory / "BIG.JPG");
    png = zcbench::ReadWholeFile(directory / "BIG.PNG");
    made = !jpeg.empty() && !png.empty();
  }
  ~Pictures() {
    if (!directory.empty()) std::filesystem::remove_all(directory);
  }
};

Pictures& ThePictures() {
  static Pictures pictures;
  return pictures;
}

bool NeedPictures(benchmark::State& state) {
  if (ThePictures().made) return true;
  state.SkipWithError("cjpeg and pnmtopng are needed to make the pictures");
  return false;
}

std::vector<uint8_t> frame(std::size_t{kWidth} * kHeight * 3);

// --- The libraries alone, from memory ------------------------------------------

void BM_BareJpeg(benchmark::State& state) {
  if (!NeedPictures(state)) return;
  const std::string& bytes = ThePictures().jpeg;
  for (auto _ : state) {
    jpeg_decompress_struct decompress{};
    jpeg_error_mgr errors{};
    decompress.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompress);
    jpeg_mem_src(&decompress, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&decompress, TRUE);
    decompress.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decompress);
    while (decompress.output_scanline < decompress.output_height) {
      JSAMPROW row = frame.data() + std::size_t{decompress.output_scanline} * kWidth * 3;
      jpeg_read_scanlines(&decompress, &row, 1);
    }
    jpeg_finish_decompress(&decompress);
    jpeg_destroy_decompress(&decompress);
    benchmark::DoNotOptimize(frame.data());
  }
}

struct MemoryRead {
  const std::string* bytes;
  std::size_t position;
};

void ReadMemory(png_structp png, png_bytep data, std::size_t length) {
  auto* read = static_cast<MemoryRead*>(png_get_io_ptr(png));
  if (read->position + length > read->bytes->size()) png_error(png, "short");
  std::memcpy(data, read->bytes->data() + read->position, length);
  read->position += length;
}

void BM_BarePng(benchmark::State& state) {
  if (!NeedPictures(state)) return;
  for (auto _ : state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryRead read{&ThePictures().png, 0};
    png_set_read_fn(png, &read, ReadMemory);
    png_read_info(png, info);
    for (int y = 0; y < kHeight; ++y)
      png_read_row(png, frame.data() + static_cast<std::size_t>(y) * kWidth * 3, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(frame.data());
  }
}

// --- Whole opens in the viewer -------------------------------------------------

platform::MachineConfig Config() {
  platform::MachineConfig config;
  config.startDirectory = ThePictures().directory.string();
  config.xmsKb = 65535;  // room for a 4000x3000 picture at 4 bytes a pixel
  return config;
}

void BM_OpenPicture(benchmark::State& state, const char* name) {
  if (!NeedPictures(state)) return;
  zcbench::ViewerPc pc(Config());
  zirconia::XmsInit();
  zirconia::ViewSession session;
  const bool jpeg = std::string(name).ends_with(".JPG");
  for (auto _ : state) {
    if (jpeg) {
      zirconia::ViewJpegFile(name, session);
    } else {
      zirconia::ViewPngFile(name, session);
    }
  }
}

// --- Panning -------------------------------------------------------------------

// Holds Right for most of kPanFrames frames (the view speeds up, then
// glides), Left for the rest, then presses Space; counts the frames.
class PanHost : public platform::Host {
 public:
  explicit PanHost(platform::Machine& machine) : machine_(machine) {}
  int64_t NowMicros() override { return now_; }
  void WaitUntil(int64_t micros) override {
    if (micros > now_) {
      now_ = micros;
      const int64_t frame = now_ / 14286;
      if (frame != lastFrame_) {
        lastFrame_ = frame;
        ++frames_;
        ++totalFrames;
        if (frames_ == kPanFrames / 2) {
          machine_.KeyEvent(platform::HostKey::Right, false);
          machine_.KeyEvent(platform::HostKey::Left, true);
        }
        if (frames_ == kPanFrames) machine_.KeyEvent(platform::HostKey::Left, false);
      }
    }
  }
  void WaitForInput() override {
    now_ += 14286;
    if (frames_ == 0 || frames_ >= kPanFrames) {
      const bool start = frames_ == 0;
      frames_ = start ? 1 : 0;
      machine_.KeyEvent(start ? platform::HostKey::Right : platform::HostKey::Space, true);
      if (!start) machine_.KeyEvent(platform::HostKey::Space, false);
    }
  }
  int64_t totalFrames = 0;  // frames the view ran, all iterations

 private:
  platform::Machine& machine_;
  int64_t now_ = 0;
  int64_t lastFrame_ = -1;
  int64_t frames_ = 0;
};

void BM_PanFrame(benchmark::State& state) {
  platform::MachineConfig config;
  config.xmsKb = 65535;
  platform::Machine machine(config);
  platform::MachineBinding binding(machine);
  PanHost host(machine);
  machine.SetHost(&host);
  machine.Boot();
  zirconia::XmsInit();
  zirconia::GraphicsDevice device;
  device.Init(zirconia::FindMode(0x107), true);
  zirconia::DirectScreen direct;
  zirconia::DacPalette palette{};
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>(i / 4), static_cast<uint8_t>(63 - i / 4),
                  static_cast<uint8_t>(i % 64)};
  zirconia::PicturePan pan;
  if (!pan.Hold(kPanSize, kPanSize, 1)) {
    state.SkipWithError("no XMS room for the picture");
    return;
  }
  std::vector<uint8_t> row(kPanSize);
  for (int y = 0; y < kPanSize; ++y) {
    for (int x = 0; x < kPanSize; ++x) row[x] = static_cast<uint8_t>((x / 8) ^ (y / 8));
    pan.StoreRow(static_cast<uint16_t>(y), row.data(), kPanSize);
  }
  for (auto _ : state) (void)pan.Run(direct, device, palette);
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(host.totalFrames), benchmark::Counter::kAvgIterations);
  device.Done();
  machine.SetHost(nullptr);
}

BENCHMARK(BM_BareJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenPicture, jpeg, "BIG.JPG")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenPicture, png, "BIG.PNG")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond);

// The console output as usual, and each run's time kept for the summary.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::optional<std::string> name = zcbench::SummaryName(run);
      if (!name) continue;
      times_[*name] = run.GetAdjustedCPUTime();  // milliseconds
      if (auto frames = run.counters.find("frames"); frames != run.counters.end())
        frames_[*name] = frames->second;
    }
  }

  void PrintGoals() const {
    auto at = [&](const char* name) {
      auto it = times_.find(name);
      return it == times_.end() ? -1.0 : it->second;
    };
    std::printf("\nGoals:\n");
    const double bareJpeg = at("BM_BareJpeg"), openJpeg = at("BM_OpenPicture/jpeg");
    if (bareJpeg > 0 && openJpeg > 0)
      std::printf(
          "  JPEG 4000x3000 whole open %.1f ms, bare decode %.1f ms: %.2fx of it, "
          "goal 1.3x + 5 ms (%.1f ms)\n",
          openJpeg, bareJpeg, openJpeg / bareJpeg, bareJpeg * 1.3 + 5);
    const double barePng = at("BM_BarePng"), openPng = at("BM_OpenPicture/png");
    if (barePng > 0 && openPng > 0)
      std::printf("  PNG 4000x3000 whole open %.1f ms, bare decode %.1f ms: %.2fx, goal 1.3x\n",
                  openPng, barePng, openPng / barePng);
    const double pan = at("BM_PanFrame");
    auto frames = frames_.find("BM_PanFrame");
    if (pan > 0 && frames != frames_.end() && frames->second > 0) {
      const double perFrame = pan / frames->second;
      std::printf(
          "  panning 8000x8000 in 1280x1024: %.3f ms a frame over %.0f frames, %.1f %% "
          "of a core at 70 Hz, goal 10 %%\n",
          perFrame, frames->second, perFrame / (1000.0 / 70) * 100);
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> frames_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintGoals();
  benchmark::Shutdown();
  return 0;
}
