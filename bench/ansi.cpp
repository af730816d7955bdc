// Speed of the ANSI viewer's heavy paths on the emulated PC.
//
// Loading: 10 MB of art interpreted into the 1000-row XMS page of the Fast
// load, once with the shared real files concatenated (their text up to the
// Ctrl-Z, repeated), once with each of their folders alone, and once with
// generated art, so the benchmark also runs in a clone without the shared
// folder. The same bytes go through a plain
// 80-column state machine writing into host memory in the same run, and the
// ratio of the two times is reported (peer_ratio = ours / plain), and so is
// the floor: the file read from the host and one pass over its bytes
// (floor_ratio = ours / floor). MB/s is ours.
//
// Clears: files of nothing but ESC[2J, and of the cursor parked far down
// and back between clears, at 1 MB and 10 MB in the Fast and Big pages; the
// cost per byte (ns_per_byte) must not grow with the size. Hostile: 10 MB
// files made to hit the slow paths, each of which must load well within
// 0.2 s in either page.
//
// Also the clear of the largest page the emulated XMS allows, and one
// scroll-viewer frame.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ansi/ansi_state_machine.h"
#include "ansi/interpret_ansi.h"
#include "ansi/scroll_view.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/render/render.h"
#include "platform/vga/vga.h"
#include "support/bench_support.h"
#include "textscreen/text_output.h"
#include "xms/xms.h"

namespace {

// An emulated PC on a scratch directory with its XMS driver opened.
struct BenchPc : zcbench::ScratchPc {
  explicit BenchPc(uint32_t xmsKb) : ScratchPc("ansi", xmsKb) { zirconia::XmsInit(); }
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

constexpr std::size_t kTenMb = 10u << 20;
constexpr std::size_t kOneMb = 1u << 20;
constexpr int32_t kFastRows = 1000;

// The shared real art, each file's text up to its Ctrl-Z (what the viewer
// reads), repeated to at least `bytes`; empty when the folder is absent.
std::string RealArt(std::size_t bytes) {
  const std::string pieces = zcbench::SharedAnsiText();
  if (pieces.empty()) return {};
  std::string art;
  while (art.size() < bytes) art += pieces;
  return art;
}

int64_t ThreadCpuNanos() {
  return zcbench::CpuNanos(CLOCK_THREAD_CPUTIME_ID);
}

// The peer: a plain state machine for an 80-column page in host memory,
// the same rules as the program's interpreter with nothing in between.
class PlainAnsi {
 public:
  explicit PlainAnsi(int32_t rows) : rows_(rows), page_(static_cast<std::size_t>(rows) * 80) {}

  int32_t Run(const std::string& text) {
    std::fill(page_.begin(), page_.end(), kBlank);
    column_ = 1, row_ = 1, savedColumn_ = 1, savedRow_ = 1, attribute_ = 7, highWater_ = 0;
    state_ = 0;
    for (const char c : text) {
      const auto byte = static_cast<uint8_t>(c);
      if (state_ == 0) {
        if (byte == 26) break;
        if (byte == 27) {
          state_ = 1;
        } else if (byte == 9) {
          if (72 > column_) column_ = (column_ / 8 + 1) * 8;
        } else {
          Put(byte);
        }
      } else if (state_ == 1) {
        if (byte == '[') {
          state_ = 2, count_ = 0, params_[1] = 0;
        } else {
          Put(27), Put(byte), state_ = 0;
        }
      } else if (byte >= '0' && byte <= '9') {
        if (count_ == 0) count_ = 1;
        params_[count_] = static_cast<uint16_t>(params_[count_] * 10 + (byte - '0'));
      } else if (byte == ';' || byte == '?' || byte == '=' || byte == '"') {
        if (byte != ';' && count_ == 0) count_ = 1;
        if (count_ < 10) ++count_;
        params_[count_] = 0;
      } else {
        Final(byte);
      }
    }
    return highWater_;
  }
  const std::vector<uint16_t>& page() const { return page_; }

 private:
  static constexpr uint16_t kBlank = 0x0720;
  uint16_t Cell(uint8_t character) const {
    return static_cast<uint16_t>(attribute_ << 8 | character);
  }
  void Put(uint8_t byte) {
    if (byte == 8) {
      if (column_ > 1) page_[(row_ - 1) * 80 + --column_ - 1] = Cell(' ');
    } else if (byte == 10) {
      if (row_ < rows_) ++row_;
    } else if (byte == 13) {
      column_ = 1;
    } else if (byte != 0 && byte != 9 && byte != 12) {
      page_[(row_ - 1) * 80 + column_ - 1] = Cell(byte);
      if (++column_ > 80) {
        column_ = 1;
        if (row_ < rows_ - 1) ++row_;
      }
    }
    highWater_ = std::max(highWater_, row_);
  }
  void Final(uint8_t byte) {
    const int32_t p1 = params_[1], p2 = params_[2];
    switch (byte) {
      case 'H':
      case 'f':
        if (count_ >= 1) row_ = std::clamp(p1, 1, rows_);
        if (count_ >= 2) column_ = std::clamp(p2, 1, 80);
        break;
      case 'A':
        row_ = std::max(1, row_ - std::max(1, p1));
        break;
      case 'B':
        row_ = std::min(row_ + std::max(1, p1), rows_);
        break;
      case 'C':
        column_ = std::min(column_ + std::max(1, p1), 80);
        break;
      case 'D':
        column_ = std::max(1, column_ - std::max(1, p1));
        break;
      case 'J':
        if (p1 == 0) {
          std::fill_n(&page_[(row_ - 1) * 80 + column_ - 1], 81 - column_, Cell(' '));
        } else if (p1 <= 2) {
          std::fill(page_.begin(), page_.end(), Cell(' '));
          row_ = 1, column_ = 1;
        }
        break;
      case 'K':
        std::fill_n(&page_[(row_ - 1) * 80 + column_ - 1], 81 - column_, Cell(' '));
        break;
      case 'm':
        for (int i = 1; i <= count_; ++i) Sgr(params_[i]);
        break;
      case 's':
        savedColumn_ = column_, savedRow_ = row_;
        break;
      case 'u':
        column_ = savedColumn_, row_ = savedRow_;
        break;
      case 'h':
        break;
      default:
        return;  // not a final byte
    }
    state_ = 0;
  }
  void Sgr(uint16_t value) {
    static constexpr std::array<uint8_t, 8> kPc = {0, 4, 2, 6, 1, 5, 3, 7};
    if (value == 0)
      attribute_ = 7;
    else if (value == 1)
      attribute_ |= 0x08;
    else if (value == 5)
      attribute_ |= 0x80;
    else if (value == 7)
      attribute_ = (attribute_ & 0x80) | (attribute_ & 7) << 4 | (attribute_ >> 4 & 7);
    else if (value == 25)
      attribute_ &= 0x7F;
    else if (value >= 30 && value <= 37)
      attribute_ = (attribute_ & 0xF8) + kPc[value - 30];
    else if (value >= 40 && value <= 47)
      attribute_ = (attribute_ & 0x8F) + kPc[value - 40] * 16;
  }

  int32_t rows_;
  std::vector<uint16_t> page_;
  int32_t column_ = 1, row_ = 1, savedColumn_ = 1, savedRow_ = 1, highWater_ = 0;
  int count_ = 0, state_ = 0;
  uint32_t attribute_ = 7;
  std::array<uint16_t, 11> params_{};
};

// The floor of a load: the file read into memory and one pass that counts
// its escape bytes.
std::size_t ReadAndPass(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\x1b'));
}

// One open of `art` in the Fast page, timed, with the plain state machine's
// time and the floor's on the same bytes in the same run.
void LoadTenMb(benchmark::State& state, const std::string& art) {
  BenchPc pc(16384);
  std::ofstream(pc.directory + "/ART.ANS", std::ios::binary) << art;
  const zirconia::XmsHandle page = zirconia::XmsAllocate(157);  // the 1000-row page
  PlainAnsi plain(kFastRows);
  int64_t ourNanos = 0;
  int64_t plainNanos = 0;
  int64_t floorNanos = 0;
  for (auto _ : state) {
    int32_t highWater = 0;
    const int64_t ourStart = ThreadCpuNanos();
    if (const auto found = zirconia::InterpretAnsi("ART.ANS", page, 80, kFastRows))
      highWater = found->highWater;
    ourNanos += ThreadCpuNanos() - ourStart;
    benchmark::DoNotOptimize(highWater);
    state.PauseTiming();
    const int64_t start = ThreadCpuNanos();
    benchmark::DoNotOptimize(plain.Run(art));
    plainNanos += ThreadCpuNanos() - start;
    const int64_t floorStart = ThreadCpuNanos();
    benchmark::DoNotOptimize(ReadAndPass(pc.directory + "/ART.ANS"));
    floorNanos += ThreadCpuNanos() - floorStart;
    state.ResumeTiming();
  }
  state.counters["peer_ratio"] = static_cast<double>(ourNanos) / static_cast<double>(plainNanos);
  state.counters["floor_ratio"] = static_cast<double>(ourNanos) / static_cast<double>(floorNanos);
  state.counters["floor_ms"] =
      static_cast<double>(floorNanos) * 1e-6 / static_cast<double>(state.iterations());
  const double seconds = static_cast<double>(plainNanos) * 1e-9;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * art.size()));
  state.counters["plain_MB/s"] =
      static_cast<double>(state.iterations() * art.size()) / seconds / 1e6;
  state.counters["plain_ms"] = seconds * 1e3 / static_cast<double>(state.iterations());
}

void BM_LoadRealArt10MB(benchmark::State& state) {
  const std::string art = RealArt(kTenMb);
  if (art.empty()) {
    state.SkipWithError("the shared real art (../shared/testdata/ansi) is absent: skipped");
    return;
  }
  LoadTenMb(state, art);
}
BENCHMARK(BM_LoadRealArt10MB)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same for each folder of the shared art on its own (range(0): the
// folder's place in name order), so that each file set has its figure.
void BM_LoadRealArtSet10MB(benchmark::State& state) {
  std::vector<std::filesystem::path> folders;
  for (const std::filesystem::path& file : zcbench::SharedAnsiFiles())
    if (folders.empty() || folders.back() != file.parent_path())
      folders.push_back(file.parent_path());
  const auto index = static_cast<std::size_t>(state.range(0));
  if (index >= folders.size()) {
    state.SkipWithError("the shared real art (../shared/testdata/ansi) is absent: skipped");
    return;
  }
  std::string pieces;
  for (const std::filesystem::path& file : zcbench::SharedAnsiFiles()) {
    if (file.parent_path() != folders[index]) continue;
    const std::string text = zcbench::ReadWholeFile(file);
    pieces += text.substr(0, text.find('\x1a'));
  }
  state.SetLabel(folders[index].filename().string());
  std::string art;
  while (art.size() < kTenMb) art += pieces;
  LoadTenMb(state, art);
}
BENCHMARK(BM_LoadRealArtSet10MB)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

void BM_LoadGeneratedArt10MB(benchmark::State& state) {
  LoadTenMb(state, ArtFile(kTenMb));
}
BENCHMARK(BM_LoadGeneratedArt10MB)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Loads a file of `unit` repeated to `bytes` into the Fast page (big = 0)
// or the Big one (every row 16 MB of XMS holds), timed.
void LoadRepeated(benchmark::State& state, const std::string& unit, std::size_t bytes, bool big) {
  std::string text;
  while (text.size() < bytes) text += unit;
  BenchPc pc(16384);
  std::ofstream(pc.directory + "/REPEAT.ANS", std::ios::binary) << text;
  int32_t rows = kFastRows;
  if (big) rows = static_cast<int32_t>(uint32_t{zirconia::XmsLargestFreeKb()} * 1024 / 160) - 1;
  const zirconia::XmsHandle page =
      zirconia::XmsAllocate(static_cast<uint16_t>(rows * 160 / 1024 + 1));
  for (auto _ : state) {
    int32_t highWater = 0;
    if (const auto found = zirconia::InterpretAnsi("REPEAT.ANS", page, 80, rows))
      highWater = found->highWater;
    benchmark::DoNotOptimize(highWater);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["rows"] = rows;
  // Seconds per byte, shown in nanoseconds: the same at 1 MB and 10 MB
  // when the cost grows linearly.
  state.counters["ns_per_byte"] = benchmark::Counter(
      static_cast<double>(text.size()) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// 10 MB files made to be slow: each line a row clear, rows far apart that
// share a cache slot in turn, backspaces, line feeds at the bottom, and
// page clears in alternating colours, erases below and above rows far
// apart. range(1): the Big page.
void BM_HostileTenMb(benchmark::State& state) {
  static const char* const kUnits[] = {
      "\x1b[K",                                    // 0
      "\x1b[1;1Hx\x1b[65;1Hy\x1b[129;1Hz",         // 1
      "ab\b\b\b",                                  // 2
      "\n",                                        // 3
      "\x1b[44m\x1b[2J\x1b[0m\x1b[1J",             // 4
      "\x1b[999999Hq\x1b[2J",                      // 5
      "\x1b[64Ax\x1b[64Bx",                        // 6
      "\x1b[999Bx\x1b[H\x1b[J",                    // 7: erase below from the top
      "\x1b[999Bx\x1b[2H\x1b[J",                   // 8: and from row 2
      "\x1b[999Bx\x1b[1J",                         // 9: erase above from far down
      "\x1b[44m\x1b[2H\x1b[J\x1b[m\x1b[2H\x1b[J",  // 10: erase below in turns of colour
  };
  LoadRepeated(state, kUnits[state.range(0)], kTenMb, state.range(1) == 1);
}
BENCHMARK(BM_HostileTenMb)
    ->ArgNames({"text", "big"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Files of clears: range(0) selects the text, range(1) megabytes, range(2)
// the page (0 Fast, 1 Big: as many rows as 16 MB of XMS holds).
void BM_Clears(benchmark::State& state) {
  const char* unit = state.range(0) == 0 ? "\x1b[2J" : "\x1b[s\x1b[99999;99999H\x1b[u\x1b[2J\x1b[K";
  LoadRepeated(state, unit, static_cast<std::size_t>(state.range(1)) * kOneMb, state.range(2) == 1);
}
BENCHMARK(BM_Clears)
    ->ArgNames({"parked", "MB", "big"})
    ->ArgsProduct({{0, 1}, {1, 10}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_ClearLargestPage(benchmark::State& state) {
  BenchPc pc(65535);
  const uint16_t freeKb = zirconia::XmsLargestFreeKb();
  const int32_t rows = static_cast<int32_t>(uint32_t{freeKb} * 1024 / 160) - 1;
  const zirconia::XmsHandle page =
      zirconia::XmsAllocate(static_cast<uint16_t>(rows * 160 / 1024 + 1));
  for (auto _ : state) zirconia::ClearAnsiBuffer(page, 80, rows);
  state.counters["rows"] = rows;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * rows * 160);
}
BENCHMARK(BM_ClearLargestPage)->Unit(benchmark::kMillisecond);

// One frame of the viewer as the window shows it: the copy and preset row
// scan of DrawPage, then the adapter rendered to a 720x400 picture.
void BM_DrawPageFrame(benchmark::State& state) {
  BenchPc pc(16384);
  const zirconia::XmsHandle handle = zirconia::XmsAllocate(157);
  std::ofstream(pc.directory + "/ART.ANS", std::ios::binary) << ArtFile(100000);
  (void)zirconia::InterpretAnsi("ART.ANS", handle, 80, 1000);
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
