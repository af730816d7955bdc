// ScanDirectory of 1500 files, half of them with a SAUCE record; the whole
// scan should stay well under 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/machine.h"
#include "shell/file_table.h"

namespace {

// The benchmark fills a temporary directory with generated files, binds a machine that starts
// there, and times repeated scans; creating and deleting the files stays outside the timed loop.
void WriteArtFile(const std::filesystem::path& path, bool withSauce) {
  std::string bytes(2000, 'x');
  if (withSauce) {
    // The record is built by padding: 7 + 35 + 20 = 62 bytes, spaces up to 90, ten binary bytes up
    // to 100, then zeros to 128, so such a file is 2128 bytes long.
    std::string record = "SAUCE00" + std::string(35, 'T') + std::string(20, 'A');
    record.resize(90, ' ');
    // The explicit length keeps the embedded zero bytes, where a plain C string would end.
    record += std::string("\xD0\x07\0\0\x01\x01\x50\0\x19\0", 10);
    record.resize(128, '\0');
    bytes += record;
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

void BM_ScanDirectory(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zcbench-XXXXXX").string();
  std::filesystem::path dir = mkdtemp(pattern.data());
  for (int i = 0; i < 1500; ++i)
    WriteArtFile(dir / ("ART" + std::to_string(i) + ".ANS"), i % 2 == 0);

  platform::MachineConfig config;
  config.startDirectory = dir.string();
  platform::Machine machine(config);
  platform::MachineBinding binding(machine);
  for (auto _ : state) benchmark::DoNotOptimize(zirconia::ScanDirectory());
  zirconia::EmptyFileTable();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScanDirectory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
