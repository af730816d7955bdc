// Decoding speed of the three picture decoders on 1280x1024 256-colour
// pictures read through the emulated DOS services, and giflib's decoder on
// the same GIF files for comparison (ours should be at least as fast).
//
// The pictures are made in the setup: synthetic pixels (smooth ramps with
// noise, so LZW and the run lengths have work to do) encoded by giflib for
// GIF and written here byte by byte for PCX and BMP.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "images/bmp_decoder.h"
#include "images/gif_decoder.h"
#include "images/pcx_decoder.h"
#include "platform/machine.h"

#if ZC_HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

std::vector<uint8_t> Pixels() {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  std::mt19937 random(7);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      int ramp = (x / 6 + y / 5) + ((x / 64) % 2) * 40;
      int noise = (random() % 8 == 0) ? static_cast<int>(random() % 3) : 0;
      pixels[static_cast<std::size_t>(y) * kWidth + x] = static_cast<uint8_t>(ramp + noise);
    }
  }
  return pixels;
}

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

#if ZC_HAVE_GIFLIB
bool GifFile(const std::filesystem::path& path, const std::vector<uint8_t>& pixels,
             bool interlaced) {
  std::vector<GifColorType> colours(256);
  for (int i = 0; i < 256; ++i) {
    colours[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i),
                              static_cast<GifByteType>(i / 2)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  bool ok = gif != nullptr && EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, interlaced, nullptr) == GIF_OK;
  std::vector<int> order;
  const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
    for (int y = interlaced ? start[pass] : 0; y < kHeight; y += interlaced ? step[pass] : 1) {
      order.push_back(y);
    }
  }
  for (int y : order) {
    auto* row = const_cast<GifPixelType*>(&pixels[static_cast<std::size_t>(y) * kWidth]);
    ok = ok && EGifPutLine(gif, row, kWidth) == GIF_OK;
  }
  if (gif != nullptr) ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  return ok;
}
#endif

// The pictures, made once, in a temporary directory that the emulated DOS
// drive shows.
struct Pictures {
  Pictures() {
    char pattern[] = "/tmp/zcbench-XXXXXX";
    directory = mkdtemp(pattern);
    std::vector<uint8_t> pixels = Pixels();
    WriteBytes(directory / "BIG.PCX", PcxFile(pixels));
    WriteBytes(directory / "BIG.BMP", BmpFile(pixels));
#if ZC_HAVE_GIFLIB
    haveGif = GifFile(directory / "BIG.GIF", pixels, false) &&
              GifFile(directory / "BIGI.GIF", pixels, true);
#endif
  }
  ~Pictures() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  std::filesystem::path directory;
  bool haveGif = false;
};

Pictures& ThePictures() {
  static Pictures pictures;
  return pictures;
}

// Where the rows go: one frame, as a screen would take them.
std::vector<uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight);
void Begin(uint16_t, uint16_t, zirconia::DacPalette&) {}
bool BeginPcx(uint16_t, uint16_t, zirconia::DacPalette&) {
  return true;
}
void Row(const uint8_t* pixels, int16_t row, uint16_t count) {
  if (row >= 0 && row < kHeight) {
    std::copy_n(pixels, std::min<int>(count, kWidth),
                &frame[static_cast<std::size_t>(row) * kWidth]);
  }
}

platform::MachineConfig Config() {
  platform::MachineConfig config;
  config.startDirectory = ThePictures().directory.string();
  return config;
}

void BM_OurGif(benchmark::State& state, const char* name) {
  if (!ThePictures().haveGif) {
    state.SkipWithError("giflib is needed to make the GIF pictures");
    return;
  }
  platform::Machine machine(Config());
  platform::MachineBinding binding(machine);
  zirconia::GifSink() = {Begin, Row};
  for (auto _ : state) {
    zirconia::GifStatus status = zirconia::DecodeGifFile(name);
    if (status != zirconia::kGifEndCodeReached) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK_CAPTURE(BM_OurGif, plain, "BIG.GIF")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OurGif, interlaced, "BIGI.GIF")->Unit(benchmark::kMillisecond);

#if ZC_HAVE_GIFLIB
// giflib reading the same file straight from the host, row by row into the
// same frame.
void BM_GiflibGif(benchmark::State& state, const char* name) {
  if (!ThePictures().haveGif) {
    state.SkipWithError("giflib could not make the GIF pictures");
    return;
  }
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
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK_CAPTURE(BM_GiflibGif, plain, "BIG.GIF")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GiflibGif, interlaced, "BIGI.GIF")->Unit(benchmark::kMillisecond);
#endif

void BM_OurPcx(benchmark::State& state) {
  platform::Machine machine(Config());
  platform::MachineBinding binding(machine);
  zirconia::PcxSink() = {BeginPcx, Row};
  for (auto _ : state) {
    if (!zirconia::DecodePcxFile("BIG.PCX")) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_OurPcx)->Unit(benchmark::kMillisecond);

void BM_OurBmp(benchmark::State& state) {
  platform::Machine machine(Config());
  platform::MachineBinding binding(machine);
  zirconia::BmpSink() = {Begin, Row};
  for (auto _ : state) {
    zirconia::DecodeBmpFile("BIG.BMP");
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_OurBmp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
