// Speed of `zirconia render` against the renderer art archives use.
//
// BM_RenderVsPeer/R/L: in each iteration, the shared real ANSI files (each
// R times over, so /20 shows a batch and /1 the start-up's share) rendered
// by one `zirconia render --jobs 1 --png-level L` and by Debian's
// `ansilove`, one run a file as it is used; counters ours_ms, peer_ms and
// speedup (peer over ours, the goal is at least 10). Both draw 8-dot cells
// in the ROM font there and write 4-bit palette PNGs, so after the runs
// their pictures are compared over the rows both have: equal_pct is the
// share of equal pixels, size_ratio our bytes over theirs. L 3 is the
// command's default; at L 6 (zlib's default, which the peer's PNG library
// uses) the files come out the size of the peer's, the fair match.
// Skipped, saying so, without the shared files or without ansilove
// (scripts/install-deps.sh installs it).
//
// BM_JobsScaling/N: the same files copied to 1000 inputs, rendered with
// --jobs 1 and --jobs N in the same iteration; counters scaling (the time
// of one job over that of N) and efficiency (scaling / N, the goal is at
// least 0.8), for N up to the machine's cores.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/child_process.h"
#include "support/bench_support.h"

namespace {

namespace fs = std::filesystem;

using zcbench::SharedAnsiFiles;

// Runs the command with its output thrown away.
void Run(const std::vector<std::string>& args) {
  (void)frontend::RunQuietChild(args);
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool HavePeer() {
  return std::system("command -v ansilove >/dev/null 2>&1") == 0;
}

struct Scratch {
  fs::path path;
  Scratch() {
    char pattern[] = "/tmp/zcbench-render-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

struct Picture {
  png_image image{};
  std::vector<uint8_t> rgb;
  bool Read(const fs::path& path) {
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  }
};

void BM_RenderVsPeer(benchmark::State& state) {
  const std::vector<fs::path> shared = SharedAnsiFiles();
  std::vector<fs::path> files;
  for (int64_t r = 0; r < state.range(0); ++r)
    files.insert(files.end(), shared.begin(), shared.end());
  if (files.empty()) {
    state.SkipWithError("no shared ANSI files (../shared/testdata/ansi)");
    return;
  }
  if (!HavePeer()) {
    state.SkipWithError("ansilove is not installed: no peer to compare with");
    return;
  }
  Scratch scratch;
  std::vector<std::string> ours = {ZC_BINARY,     "render",
                                   "--jobs",      "1",
                                   "--dots",      "8",
                                   "--png-level", std::to_string(state.range(1)),
                                   "-o",          (scratch.path / "ours").string()};
  for (const fs::path& file : files) ours.push_back(file.string());
  double oursSeconds = 0;
  double peerSeconds = 0;
  for (auto _ : state) {
    oursSeconds += Seconds([&] { Run(ours); });
    peerSeconds += Seconds([&] {
      for (const fs::path& file : files)
        Run({"ansilove", "-q", "-o", (scratch.path / (file.filename().string() + ".png")).string(),
             file.string()});
    });
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = oursSeconds / runs * 1e3;
  state.counters["peer_ms"] = peerSeconds / runs * 1e3;
  state.counters["speedup"] = peerSeconds / oursSeconds;

  uint64_t equal = 0;
  uint64_t compared = 0;
  uintmax_t ourBytes = 0;
  uintmax_t peerBytes = 0;
  for (const fs::path& file : shared) {
    Picture mine;
    Picture theirs;
    const fs::path ourPicture = scratch.path / "ours" / (file.filename().string() + ".png");
    const fs::path peerPicture = scratch.path / (file.filename().string() + ".png");
    std::error_code error;
    ourBytes += fs::file_size(ourPicture, error);
    peerBytes += fs::file_size(peerPicture, error);
    if (!mine.Read(ourPicture) || !theirs.Read(peerPicture) ||
        mine.image.width != theirs.image.width)
      continue;
    const std::size_t rowBytes = std::size_t{mine.image.width} * 3;
    const uint32_t rows = std::min(mine.image.height, theirs.image.height);
    for (uint32_t y = 0; y < rows; ++y)
      for (std::size_t x = 0; x < rowBytes; x += 3) {
        const uint8_t* a = &mine.rgb[y * rowBytes + x];
        const uint8_t* b = &theirs.rgb[y * rowBytes + x];
        equal += a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
        ++compared;
      }
  }
  state.counters["equal_pct"] = compared > 0 ? 100.0 * static_cast<double>(equal) / compared : 0;
  state.counters["size_ratio"] =
      peerBytes > 0 ? static_cast<double>(ourBytes) / static_cast<double>(peerBytes) : 0;
}
BENCHMARK(BM_RenderVsPeer)
    ->Args({1, 3})
    ->Args({20, 3})
    ->Args({1, 6})
    ->Args({20, 6})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_JobsScaling(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  const std::vector<fs::path> files = SharedAnsiFiles();
  if (files.empty()) {
    state.SkipWithError("no shared ANSI files (../shared/testdata/ansi)");
    return;
  }
  Scratch scratch;
  const fs::path inputs = scratch.path / "in";
  fs::create_directories(inputs);
  constexpr int kInputs = 1000;
  for (int i = 0; i < kInputs; ++i)
    fs::copy_file(files[static_cast<std::size_t>(i) % files.size()],
                  inputs / ("p" + std::to_string(i) + ".ans"));
  auto command = [&](int n) {
    return std::vector<std::string>{ZC_BINARY,         "render", "--jobs",
                                    std::to_string(n), "-o",     (scratch.path / "out").string(),
                                    inputs.string()};
  };
  double one = 0;
  double many = 0;
  for (auto _ : state) {
    one += Seconds([&] { Run(command(1)); });
    many += Seconds([&] { Run(command(jobs)); });
  }
  state.counters["scaling"] = one / many;
  state.counters["efficiency"] = one / many / jobs;
}

void JobCounts(benchmark::internal::Benchmark* bench) {
  const int cores = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
  for (int n = 2; n < cores; n *= 2) bench->Arg(n);
  bench->Arg(cores);
}
BENCHMARK(BM_JobsScaling)
    ->Apply(JobCounts)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
