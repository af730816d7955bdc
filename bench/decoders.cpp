// Speed of the three picture decoders on 1280x1024 256-colour pictures read
// through the emulated DOS services, against the peers Debian has on the
// same files in the same run: giflib and stb_image for GIF, stb_image for
// BMP, and a plain C run-length loop over the file in memory for PCX. The
// whole open of a GIF in the viewer (decode, mode set, drawing, key, fade,
// back to the text mode) is measured too, and the block search over long
// runs of zero bytes at two sizes, to show that its cost is linear.
//
// The pictures are made by ImageMagick in the setup (photo, flat and solid
// GIFs, and an interlaced copy of the photo); the PCX and BMP files hold the
// photo's pixels, written here. After the run a summary prints each peer's
// time over ours.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "images/bmp_decoder.h"
#include "images/gif_decoder.h"
#include "images/image_views.h"
#include "images/pcx_decoder.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "support/bench_support.h"

#if ZC_HAVE_GIFLIB
#include <gif_lib.h>
#endif
#if ZC_HAVE_STB
#include <stb_image.h>
#endif
#if ZC_HAVE_WUFFS
#include "peers/wuffs_gif.h"
#endif

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Le16(uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string Le32(uint32_t v) {
  return Le16(v & 0xFFFF) + Le16(v >> 16);
}

std::string PcxFile(const std::vector<uint8_t>& pixels) {
  std::string bytes =
      std::string("\x0A\x05\x01\x08", 4) + Le16(0) + Le16(0) + Le16(kWidth - 1) + Le16(kHeight - 1);
  bytes.resize(65, '\0');
  bytes += '\x01';
  bytes += Le16(kWidth);
  bytes.resize(128, '\0');
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = &pixels[static_cast<std::size_t>(y) * kWidth];
    for (int x = 0; x < kWidth;) {
      int run = 1;
      while (x + run < kWidth && run < 63 && row[x + run] == row[x]) ++run;
      if (run > 1 || row[x] >= 0xC0) bytes += static_cast<char>(0xC0 | run);
      bytes += static_cast<char>(row[x]);
      x += run;
    }
  }
  bytes += '\x0C';
  for (int i = 0; i < 768; ++i) bytes += static_cast<char>(i / 3);
  return bytes;
}

std::string BmpFile(const std::vector<uint8_t>& pixels) {
  std::string bytes = "BM" + Le32(1078 + kWidth * kHeight) + Le32(0) + Le32(1078) + Le32(40) +
                      Le32(kWidth) + Le32(kHeight) + Le16(1) + Le16(8) + Le32(0) +
                      Le32(kWidth * kHeight) + Le32(0) + Le32(0) + Le32(256) + Le32(0);
  for (int i = 0; i < 256; ++i) bytes += Le32(static_cast<uint32_t>(i * 0x010101));
  for (int y = kHeight - 1; y >= 0; --y) {
    bytes.append(reinterpret_cast<const char*>(&pixels[static_cast<std::size_t>(y) * kWidth]),
                 kWidth);
  }
  return bytes;
}

// Where the rows go: one frame, as a screen would take them.
std::vector<uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
class FrameSink final : public zirconia::PictureSink {
 public:
  bool Begin(const zirconia::PictureInfo&) override { return true; }
  void PutRow(uint16_t row, const uint8_t* pixels, uint16_t count) override {
    if (row < kHeight) {
      std::copy_n(pixels, std::min<int>(count, kWidth),
                  &frame[static_cast<std::size_t>(row) * kWidth]);
    }
  }
};
FrameSink frameSink;
zirconia::DacPalette gifPalette{};

// The pictures, made once, in a temporary directory that the emulated DOS
// drive shows.
struct Pictures {
  Pictures() {
    char pattern[] = "/tmp/zcbench-XXXXXX";
    directory = mkdtemp(pattern);
    const std::string dir = "'" + directory.string() + "'";
    const std::string size = "-size " + std::to_string(kWidth) + "x" + std::to_string(kHeight);
    made = std::system(("convert " + size + " plasma:fractal -colors 256 " + dir +
                        "/PHOTO.GIF && convert " + dir + "/PHOTO.GIF -interlace GIF " + dir +
                        "/PHOTOI.GIF && convert " + size +
                        " gradient:red-blue -colors 134 +dither " + dir + "/FLAT.GIF && convert " +
                        size + " xc:red " + dir + "/SOLID.GIF 2>/dev/null")
                           .c_str()) == 0;
    if (!made) return;
    // The photo's pixels for the PCX and BMP files, through our own decoder
    // on a machine of its own.
    {
      platform::MachineConfig config;
      config.startDirectory = directory.string();
      platform::Machine machine(config);
      platform::MachineBinding binding(machine);
      made = zirconia::DecodeGifFile("PHOTO.GIF", frameSink, gifPalette) ==
             zirconia::GifStatus::EndCodeReached;
    }
    WriteBytes(directory / "PHOTO.PCX", PcxFile(frame));
    WriteBytes(directory / "PHOTO.BMP", BmpFile(frame));
  }
  ~Pictures() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  std::filesystem::path directory;
  bool made = false;
};

Pictures& ThePictures() {
  static Pictures pictures;
  return pictures;
}

bool NeedPictures(benchmark::State& state) {
  if (ThePictures().made) return true;
  state.SkipWithError("ImageMagick's convert is needed to make the pictures");
  return false;
}

platform::MachineConfig Config() {
  platform::MachineConfig config;
  config.startDirectory = ThePictures().directory.string();
  return config;
}

void PixelsPerSecond(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// --- GIF ----------------------------------------------------------------------

void BM_OurGif(benchmark::State& state, const char* name) {
  if (!NeedPictures(state)) return;
  platform::Machine machine(Config());
  platform::MachineBinding binding(machine);
  for (auto _ : state) {
    if (zirconia::DecodeGifFile(name, frameSink, gifPalette) !=
        zirconia::GifStatus::EndCodeReached) {
      state.SkipWithError("decoding failed");
    }
    benchmark::DoNotOptimize(frame.data());
  }
  PixelsPerSecond(state);
}

#if ZC_HAVE_GIFLIB
// giflib reading the same file from the host into its own frame, copied to
// ours.
void BM_GiflibGif(benchmark::State& state, const char* name) {
  if (!NeedPictures(state)) return;
  const std::string path = (ThePictures().directory / name).string();
  for (auto _ : state) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib failed");
    if (gif != nullptr) {
      std::copy_n(gif->SavedImages[0].RasterBits, frame.size(), frame.data());
      DGifCloseFile(gif, &error);
    }
    benchmark::DoNotOptimize(frame.data());
  }
  PixelsPerSecond(state);
}
#endif

#if ZC_HAVE_WUFFS
// Wuffs's bare decode: the file already in memory, decoded into a frame of
// its own (a palette of 1,024 bytes before the pixels).
void BM_WuffsGif(benchmark::State& state, const char* name) {
  if (!NeedPictures(state)) return;
  const std::string file = zcbench::ReadWholeFile(ThePictures().directory / name);
  std::vector<uint8_t> wuffsFrame(frame.size() + 1024);
  for (auto _ : state) {
    if (ZcWuffsDecodeGif(reinterpret_cast<const uint8_t*>(file.data()), file.size(),
                         wuffsFrame.data(), wuffsFrame.size()) != 0) {
      state.SkipWithError("Wuffs failed");
    }
    benchmark::DoNotOptimize(wuffsFrame.data());
  }
  PixelsPerSecond(state);
}
#endif

#if ZC_HAVE_STB
// stb_image reading a file from the host to RGBA (it has no palette output).
void BM_StbImage(benchmark::State& state, const char* name) {
  if (!NeedPictures(state)) return;
  const std::string path = (ThePictures().directory / name).string();
  for (auto _ : state) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 0);
    if (pixels == nullptr) state.SkipWithError("stb_image failed");
    benchmark::DoNotOptimize(pixels);
    stbi_image_free(pixels);
  }
  PixelsPerSecond(state);
}
#endif

// One whole open in the viewer, every mode available.
void BM_OpenGif(benchmark::State& state, const char* name) {
  if (!NeedPictures(state)) return;
  zcbench::ViewerPc pc(Config());
  zirconia::ViewSession session;
  for (auto _ : state) zirconia::ViewGifFile(name, session);
  PixelsPerSecond(state);
}

#define PICTURE_BENCH(function, label, file) \
  BENCHMARK_CAPTURE(function, label, file)->Unit(benchmark::kMillisecond)

PICTURE_BENCH(BM_OurGif, photo, "PHOTO.GIF");
PICTURE_BENCH(BM_OurGif, photo_interlaced, "PHOTOI.GIF");
PICTURE_BENCH(BM_OurGif, flat, "FLAT.GIF");
PICTURE_BENCH(BM_OurGif, solid, "SOLID.GIF");
PICTURE_BENCH(BM_OpenGif, photo, "PHOTO.GIF");
PICTURE_BENCH(BM_OpenGif, photo_interlaced, "PHOTOI.GIF");
PICTURE_BENCH(BM_OpenGif, flat, "FLAT.GIF");
PICTURE_BENCH(BM_OpenGif, solid, "SOLID.GIF");
#if ZC_HAVE_GIFLIB
PICTURE_BENCH(BM_GiflibGif, photo, "PHOTO.GIF");
PICTURE_BENCH(BM_GiflibGif, photo_interlaced, "PHOTOI.GIF");
PICTURE_BENCH(BM_GiflibGif, flat, "FLAT.GIF");
PICTURE_BENCH(BM_GiflibGif, solid, "SOLID.GIF");
#endif
#if ZC_HAVE_WUFFS
PICTURE_BENCH(BM_WuffsGif, photo, "PHOTO.GIF");
PICTURE_BENCH(BM_WuffsGif, photo_interlaced, "PHOTOI.GIF");
PICTURE_BENCH(BM_WuffsGif, flat, "FLAT.GIF");
PICTURE_BENCH(BM_WuffsGif, solid, "SOLID.GIF");
#endif
#if ZC_HAVE_STB
PICTURE_BENCH(BM_StbImage, gif_photo, "PHOTO.GIF");
PICTURE_BENCH(BM_StbImage, gif_flat, "FLAT.GIF");
PICTURE_BENCH(BM_StbImage, gif_solid, "SOLID.GIF");
PICTURE_BENCH(BM_StbImage, bmp_photo, "PHOTO.BMP");
#endif

// The block search over a header and then `megabytes` of zero bytes with no
// image after them: bytes a second should not fall with the size.
void BM_GifZeroRun(benchmark::State& state) {
  const auto megabytes = static_cast<std::size_t>(state.range(0));
  char pattern[] = "/tmp/zcbench-zeros-XXXXXX";
  const std::filesystem::path directory = mkdtemp(pattern);
  {
    std::ofstream out(directory / "ZEROS.GIF", std::ios::binary);
    out << std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13);
    const std::string megabyte(1 << 20, '\0');
    for (std::size_t i = 0; i < megabytes; ++i) out << megabyte;
  }
  {
    platform::MachineConfig config;
    config.startDirectory = directory.string();
    platform::Machine machine(config);
    platform::MachineBinding binding(machine);
    for (auto _ : state) {
      if (zirconia::DecodeGifFile("ZEROS.GIF", frameSink, gifPalette) !=
          zirconia::GifStatus::CutShort) {
        state.SkipWithError("the search should end at the end of the file");
      }
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(megabytes << 20));
}
BENCHMARK(BM_GifZeroRun)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// --- PCX and BMP -----------------------------------------------------------------

void BM_OurPcx(benchmark::State& state) {
  if (!NeedPictures(state)) return;
  platform::Machine machine(Config());
  platform::MachineBinding binding(machine);
  for (auto _ : state) {
    if (zirconia::DecodePcxFile("PHOTO.PCX", frameSink) != zirconia::PcxStatus::Ok)
      state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(frame.data());
  }
  PixelsPerSecond(state);
}
BENCHMARK(BM_OurPcx)->Unit(benchmark::kMillisecond);

// The peer for PCX: the file read from the host into memory and expanded by
// the plainest loop, straight into the frame.
void BM_PlainLoopPcx(benchmark::State& state) {
  if (!NeedPictures(state)) return;
  const std::filesystem::path path = ThePictures().directory / "PHOTO.PCX";
  for (auto _ : state) {
    const std::string file = zcbench::ReadWholeFile(path);
    const auto* in = reinterpret_cast<const uint8_t*>(file.data()) + 128;
    const auto* inEnd = reinterpret_cast<const uint8_t*>(file.data()) + file.size() - 769;
    uint8_t* out = frame.data();
    uint8_t* outEnd = out + frame.size();
    while (out < outEnd && in < inEnd) {
      uint8_t b = *in++;
      if (b >= 0xC0) {
        int n = b & 0x3F;
        uint8_t v = in < inEnd ? *in++ : 0;
        while (n-- > 0 && out < outEnd) *out++ = v;
      } else {
        *out++ = b;
      }
    }
    benchmark::DoNotOptimize(frame.data());
  }
  PixelsPerSecond(state);
}
BENCHMARK(BM_PlainLoopPcx)->Unit(benchmark::kMillisecond);

void BM_OurBmp(benchmark::State& state) {
  if (!NeedPictures(state)) return;
  platform::Machine machine(Config());
  platform::MachineBinding binding(machine);
  for (auto _ : state) {
    if (zirconia::DecodeBmpFile("PHOTO.BMP", frameSink) != zirconia::BmpStatus::Ok)
      state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(frame.data());
  }
  PixelsPerSecond(state);
}
BENCHMARK(BM_OurBmp)->Unit(benchmark::kMillisecond);

// Memory speed for BMP: the file read from the host and its rows copied to
// the frame.
void BM_MemoryBmp(benchmark::State& state) {
  if (!NeedPictures(state)) return;
  const std::filesystem::path path = ThePictures().directory / "PHOTO.BMP";
  for (auto _ : state) {
    const std::string file = zcbench::ReadWholeFile(path);
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(&frame[static_cast<std::size_t>(kHeight - 1 - y) * kWidth],
                  file.data() + 1078 + static_cast<std::size_t>(y) * kWidth, kWidth);
    }
    benchmark::DoNotOptimize(frame.data());
  }
  PixelsPerSecond(state);
}
BENCHMARK(BM_MemoryBmp)->Unit(benchmark::kMillisecond);

// --- Summary ------------------------------------------------------------------------

// The console output as usual, and each run's time kept by name for the
// ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (const std::optional<std::string> name = zcbench::SummaryName(run))
        times_[*name] = run.GetAdjustedRealTime();
  }

  // Prints peer / ours for each pair that ran.
  void PrintRatios() const {
    struct Pair {
      const char* what;
      const char* peer;
      const char* ours;
    };
    const Pair pairs[] = {
        {"GIF photo, Wuffs bare decode / our decode", "BM_WuffsGif/photo", "BM_OurGif/photo"},
        {"GIF photo interlaced, Wuffs / our decode", "BM_WuffsGif/photo_interlaced",
         "BM_OurGif/photo_interlaced"},
        {"GIF flat (gradient), Wuffs / our decode", "BM_WuffsGif/flat", "BM_OurGif/flat"},
        {"GIF solid (one colour), Wuffs / our decode", "BM_WuffsGif/solid", "BM_OurGif/solid"},
        {"GIF photo, giflib / our decode", "BM_GiflibGif/photo", "BM_OurGif/photo"},
        {"GIF photo interlaced, giflib / our decode", "BM_GiflibGif/photo_interlaced",
         "BM_OurGif/photo_interlaced"},
        {"GIF flat, giflib / our decode", "BM_GiflibGif/flat", "BM_OurGif/flat"},
        {"GIF solid, giflib / our decode", "BM_GiflibGif/solid", "BM_OurGif/solid"},
        {"GIF photo, giflib / our whole open", "BM_GiflibGif/photo", "BM_OpenGif/photo"},
        {"GIF flat, giflib / our whole open", "BM_GiflibGif/flat", "BM_OpenGif/flat"},
        {"GIF solid, giflib / our whole open", "BM_GiflibGif/solid", "BM_OpenGif/solid"},
        {"GIF photo, stb_image / our decode", "BM_StbImage/gif_photo", "BM_OurGif/photo"},
        {"GIF flat, stb_image / our decode", "BM_StbImage/gif_flat", "BM_OurGif/flat"},
        {"GIF solid, stb_image / our decode", "BM_StbImage/gif_solid", "BM_OurGif/solid"},
        {"GIF photo, stb_image / our whole open", "BM_StbImage/gif_photo", "BM_OpenGif/photo"},
        {"GIF photo, plain / interlaced decode", "BM_OurGif/photo", "BM_OurGif/photo_interlaced"},
        {"GIF zero run, bytes a second at 10 MB / at 1 MB", "BM_GifZeroRun/10", "BM_GifZeroRun/1"},
        {"PCX photo, plain C loop / ours", "BM_PlainLoopPcx", "BM_OurPcx"},
        {"BMP photo, stb_image / ours", "BM_StbImage/bmp_photo", "BM_OurBmp"},
        {"BMP photo, memory copy / ours", "BM_MemoryBmp", "BM_OurBmp"},
    };
    std::printf("\nRatios (above 1: ours is faster):\n");
#if !ZC_HAVE_WUFFS
    std::printf(
        "  (Wuffs skipped: configure with -DZC_WUFFS=ON and ../shared/peers/wuffs-v0.4.c beside "
        "the tree)\n");
#endif
    for (const Pair& pair : pairs) {
      auto peer = times_.find(pair.peer), ours = times_.find(pair.ours);
      if (peer == times_.end() || ours == times_.end() || ours->second <= 0) continue;
      double ratio = peer->second / ours->second;
      if (std::strcmp(pair.peer, "BM_GifZeroRun/10") == 0)
        ratio = 10.0 * ours->second / peer->second;
      std::printf("  %-48s %6.2f\n", pair.what, ratio);
    }
  }

 private:
  std::map<std::string, double> times_;

 public:
  // The whole open's goal: at most 1.2 times Wuffs's bare decode plus
  // 0.3 ms; above 1 the goal is met.
  void PrintOpenGoals() const {
    for (const char* picture : {"photo", "photo_interlaced", "flat", "solid"}) {
      auto peer = times_.find(std::string("BM_WuffsGif/") + picture);
      auto open = times_.find(std::string("BM_OpenGif/") + picture);
      if (peer == times_.end() || open == times_.end() || open->second <= 0) continue;
      // Times are in the benchmarks' unit, milliseconds.
      double goal = 1.2 * peer->second + 0.3;
      std::printf("  GIF %-16s whole open %.2f ms, goal %.2f ms: %.2f\n", picture, open->second,
                  goal, goal / open->second);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  reporter.PrintOpenGoals();
  benchmark::Shutdown();
  return 0;
}
