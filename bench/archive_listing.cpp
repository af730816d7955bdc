// Entering an archive as the program does: a fresh machine, ChangeDirectory
// into it and the program's ScanDirectory, which lists it and reads every
// member's SAUCE record (one open, so one decompression, per member). A ZIP
// of 500 members should list well under 100 ms, and the cost per member
// should stay flat from 500 to 5000. The counter "vs_7z" is our time over
// the time of `7z l` listing the same file (from p7zip, when installed), a
// peer that only reads the headers. "worker_cpu_ms" is the CPU of the
// archive worker processes per entry. The shuffled tar holds its members out
// of name order, so the scan opens them out of the stream's order.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/machine.h"
#include "platform/pc.h"
#include "shell/file_table.h"

namespace {

namespace fs = std::filesystem;

const fs::path& BenchDirectory() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "zcbench-XXXXXX").string();
    fs::path made = mkdtemp(pattern.data());
    std::atexit([] { fs::remove_all(BenchDirectory()); });
    return made;
  }();
  return dir;
}

// An archive of `members` ANSI files of about 2 KB, each with a SAUCE
// record, made once per kind and size by Python's zipfile or tarfile.
std::string MakeArchive(const std::string& kind, int members) {
  std::string name = kind + std::to_string(members) + (kind == "zip" ? ".zip" : ".tgz");
  fs::path path = BenchDirectory() / name;
  if (fs::exists(path)) return name;
  std::ofstream(BenchDirectory() / "make.py") << R"(
import io, sys, tarfile, zipfile
import random
kind, members, name = sys.argv[1], int(sys.argv[2]), sys.argv[3]
order = list(range(members))
if kind == 'mix':
    random.Random(1).shuffle(order)
def art(i):
    body = (b'\x1b[1;3%dmArt number %d ' % (i % 8, i)) * 60
    sauce = b'SAUCE00' + (b'Title %d' % i).ljust(35) + b'Author'.ljust(20)
    return body + b'\x1a' + sauce.ljust(128, b'\0')
if kind == 'zip':
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as z:
        for i in range(members):
            z.writestr('pack/art_file_%05d.ans' % i, art(i))
else:
    with tarfile.open(name, 'w:gz') as t:
        for i in order:
            data = art(i)
            info = tarfile.TarInfo('pack/art_file_%05d.ans' % i); info.size = len(data)
            t.addfile(info, io.BytesIO(data))
)";
  std::string command = "cd '" + BenchDirectory().string() + "' && python3 make.py " + kind + " " +
                        std::to_string(members) + " " + name;
  if (std::system(command.c_str()) != 0) return {};
  return name;
}

double SecondsOfPeer(const std::string& archive) {
  if (std::system("command -v 7z >/dev/null 2>&1") != 0) return 0;
  std::string command = "7z l '" + (BenchDirectory() / archive).string() + "' >/dev/null 2>&1";
  auto start = std::chrono::steady_clock::now();
  constexpr int kRuns = 5;
  for (int i = 0; i < kRuns; ++i)
    if (std::system(command.c_str()) != 0) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRuns;
}

void EnterArchive(benchmark::State& state, const std::string& kind) {
  const int members = static_cast<int>(state.range(0));
  const std::string archive = MakeArchive(kind, members);
  if (archive.empty()) {
    state.SkipWithError("python3 could not make the archive");
    return;
  }
  int listed = 0;
  double seconds = 0;
  // The archive worker processes' CPU, which the process's own CPU time
  // leaves out: they are reaped as each machine is dropped.
  auto childSeconds = [] {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  const double childrenBefore = childSeconds();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    platform::MachineConfig config;
    config.startDirectory = BenchDirectory().string();
    platform::Machine machine(config);
    platform::MachineBinding binding(machine);
    platform::ChangeDirectory(archive + "\\PACK");
    listed = zirconia::ScanDirectory();
    zirconia::EmptyFileTable();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["listed"] = listed;
  state.counters["worker_cpu_ms"] =
      (childSeconds() - childrenBefore) * 1000 / static_cast<double>(state.iterations());
  // The program lists at most 1500 entries, so the scan's share stops
  // growing there; the listing of the archive itself does not.
  state.counters["per_member"] = benchmark::Counter(
      members, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  double peer = SecondsOfPeer(archive);
  if (peer > 0) state.counters["vs_7z"] = seconds / static_cast<double>(state.iterations()) / peer;
}

void BM_EnterZip(benchmark::State& state) {
  EnterArchive(state, "zip");
}
void BM_EnterTgz(benchmark::State& state) {
  EnterArchive(state, "tgz");
}
void BM_EnterShuffledTgz(benchmark::State& state) {
  EnterArchive(state, "mix");
}
BENCHMARK(BM_EnterZip)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterTgz)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterShuffledTgz)->Arg(500)->Arg(1500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
