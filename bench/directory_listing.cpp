// Listing a host directory as the file selector does (a search for
// directories over "*.*", then one for files, each read to its end, on a
// fresh machine so that nothing is known of the directory yet), against
// its floor in C in the same run: readdir, a stat of every entry and a sort
// of the names. At 1,000, 10,000 and 100,000 files, half of them with
// names that fit 8.3 and half with long names that need aliases; the goal
// is at most 1.5 times the floor at every size ("vs_floor", the floor
// timed in the same iterations). Then the
// start in a folder whose parent holds 100,000 files: the current
// directory's name must not cost a listing of its ancestors.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "platform/pc.h"

namespace {

namespace fs = std::filesystem;

const fs::path& BenchDirectory() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "zcbench-list-XXXXXX").string();
    fs::path made = mkdtemp(pattern.data());
    std::atexit([] { fs::remove_all(BenchDirectory()); });
    return made;
  }();
  return dir;
}

// A directory of `count` small files and a few subdirectories, made once.
fs::path Folder(int count) {
  fs::path dir = BenchDirectory() / ("files" + std::to_string(count));
  if (fs::exists(dir)) return dir;
  fs::create_directories(dir / "inner");
  for (int i = 0; i < 8; ++i) fs::create_directories(dir / ("sub" + std::to_string(i)));
  char name[64];
  for (int i = 0; i < count; ++i) {
    if (i % 2 == 0) {
      std::snprintf(name, sizeof name, "A%07d.ANS", i);
    } else {
      std::snprintf(name, sizeof name, "long art file name %06d.ansi", i);
    }
    if (FILE* file = std::fopen((dir / name).c_str(), "wb")) {
      std::fputs("art", file);
      std::fclose(file);
    }
  }
  // Settled: a directory changed in the last moments is read again by
  // every search, as a change within the clock's granularity is invisible.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  return dir;
}

std::map<std::string, double>& Times() {
  static std::map<std::string, double> times;
  return times;
}

// CPU time of this thread, in seconds: the machine is shared, and a wait
// for the CPU is no cost of the listing.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU time of one iteration, kept for the ratio.
void Keep(benchmark::State& state, const std::string& name, double seconds) {
  double each = seconds / static_cast<double>(state.iterations());
  Times()[name] = each;
  state.counters["ms"] = each * 1000;
}

// The floor: readdir, stat and a sort by name, in C. Its CPU seconds.
double ReaddirStatSort(const std::string& dir) {
  const double begin = CpuSeconds();
  std::vector<char*> names;
  DIR* d = opendir(dir.c_str());
  int fd = dirfd(d);
  while (dirent* e = readdir(d)) {
    struct stat info {};
    if (fstatat(fd, e->d_name, &info, 0) != 0) continue;
    names.push_back(strdup(e->d_name));
  }
  closedir(d);
  std::qsort(names.data(), names.size(), sizeof(char*), [](const void* a, const void* b) {
    return std::strcmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
  });
  benchmark::DoNotOptimize(names.data());
  for (char* n : names) std::free(n);
  return CpuSeconds() - begin;
}

void BM_ReaddirStatSort(benchmark::State& state) {
  const std::string dir = Folder(static_cast<int>(state.range(0))).string();
  double spent = 0;
  for (auto _ : state) spent += ReaddirStatSort(dir);
  Keep(state, "floor/" + std::to_string(state.range(0)), spent);
}

// What the selector's listing asks of DOS, on a new machine each time. The
// floor runs in the same iterations, each just before a listing, so the
// ratio holds both to the same load on a shared machine ("vs_floor").
void BM_DosListing(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string dir = Folder(count).string();
  platform::MachineConfig config;
  config.startDirectory = dir;
  double spent = 0;
  double floor = 0;
  std::size_t listed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    floor += ReaddirStatSort(dir);
    state.ResumeTiming();
    auto machine = std::make_unique<platform::Machine>(config);
    platform::MachineBinding binding(*machine);
    const double begin = CpuSeconds();
    listed = 0;
    platform::SearchRecord found;
    for (uint8_t mask : {platform::kAttrDirectory, platform::kAttrArchive}) {
      for (auto e = platform::FindFirst("*.*", mask, found); e == platform::DosError::None;
           e = platform::FindNext(found))
        ++listed;
    }
    spent += CpuSeconds() - begin;
  }
  if (listed < static_cast<std::size_t>(count) * 2) state.SkipWithError("too few entries listed");
  Keep(state, "dos/" + std::to_string(count), spent);
  state.counters["floor_ms"] = floor / static_cast<double>(state.iterations()) * 1000;
  state.counters["vs_floor"] = spent / floor;
}

// The start in a folder beside 100,000 files: the machine made, the current
// directory's name and its listing, as the program's start-up does.
void BM_StartBeside100kFiles(benchmark::State& state) {
  platform::MachineConfig config;
  config.startDirectory = (Folder(100000) / "inner").string();
  double spent = 0;
  for (auto _ : state) {
    const double begin = CpuSeconds();
    auto machine = std::make_unique<platform::Machine>(config);
    platform::MachineBinding binding(*machine);
    benchmark::DoNotOptimize(platform::CurrentDirectory());
    platform::SearchRecord found;
    for (auto e = platform::FindFirst("*.*", platform::kAttrDirectory, found);
         e == platform::DosError::None; e = platform::FindNext(found)) {
    }
    benchmark::DoNotOptimize(platform::CurrentDirectory());
    spent += CpuSeconds() - begin;
  }
  Keep(state, "start", spent);
}

BENCHMARK(BM_ReaddirStatSort)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DosListing)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartBeside100kFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
