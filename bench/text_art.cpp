// Binary text art decoding from memory, at two page sizes each so that the
// cost per row can be seen to stay flat: XBIN with every run kind, IDF with
// runs, and the 160-column road's cell-line drawing (one 1280-dot screen
// line). Items are rows (cell lines for the drawing).
#include "textart/text_art.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "textart/wide_view.h"

namespace {

using Bytes = std::vector<uint8_t>;

class CountingSink final : public zirconia::PageSink {
 public:
  bool BeginPage(const zirconia::PageInfo&) override { return true; }
  void PutRow(int32_t, const uint8_t* cells) override { sum += cells[0]; }
  uint32_t sum = 0;
};

Bytes XBin(uint16_t rows) {
  Bytes file = {
      'X', 'B', 'I', 'N', 0x1A, 160, 0, static_cast<uint8_t>(rows), static_cast<uint8_t>(rows >> 8),
      16,  0x04};
  for (uint32_t cell = 0; cell < 160u * rows;) {
    const Bytes runs[] = {{0xC0 | 15, 0xB1, 0x1E},
                          {0x40 | 7, 0xDB, 1, 2, 3, 4, 5, 6, 7, 8},
                          {0x80 | 7, 0x4F, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},
                          {0x03, 'p', 1, 'q', 2, 'r', 3, 's', 4}};
    for (const Bytes& run : runs) file.insert(file.end(), run.begin(), run.end());
    cell += 16 + 8 + 8 + 4;
  }
  return file;
}

Bytes Idf(uint16_t rows) {
  Bytes file = {0x04, '1', '.', '4', 0, 0, 0, 0, 79, 0, 0, 0};
  for (uint32_t cell = 0; cell < 80u * rows; cell += 24) {
    const Bytes cells = {0x01, 0x00, 20, 0, 0xB0, 0x17, 'x', 0x1F, 'y', 0x2E, 'z', 0x3D, 'w', 0x4C};
    file.insert(file.end(), cells.begin(), cells.end());
  }
  file.insert(file.end(), 4096 + 48, 0x11);
  return file;
}

void Decode(benchmark::State& state, const Bytes& file,
            zirconia::DecodeResult (*decoder)(zirconia::ByteSource&, zirconia::PageSink&)) {
  int64_t rows = 0;
  for (auto _ : state) {
    zirconia::MemorySource source(file);
    CountingSink sink;
    rows += decoder(source, sink).rows;
    benchmark::DoNotOptimize(sink.sum);
  }
  state.SetItemsProcessed(rows);
}

void BM_XBinRuns(benchmark::State& state) {
  Decode(state, XBin(static_cast<uint16_t>(state.range(0))), zirconia::DecodeXBin);
}
BENCHMARK(BM_XBinRuns)->Arg(500)->Arg(8000);

void BM_IdfRuns(benchmark::State& state) {
  Decode(state, Idf(static_cast<uint16_t>(state.range(0))), zirconia::DecodeIdf);
}
BENCHMARK(BM_IdfRuns)->Arg(500)->Arg(8000);

void BM_WideCellLine(benchmark::State& state) {
  zirconia::CellFont font;
  font.bitmaps.assign(256 * 16, 0x5A);
  Bytes cells(160 * 2);
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint8_t>(i * 37);
  std::vector<uint8_t> pixels(1280);
  int64_t lines = 0;
  for (auto _ : state) {
    zirconia::DrawCellLine(font, true, cells.data(), 160, static_cast<uint8_t>(lines & 15),
                           pixels.data());
    benchmark::DoNotOptimize(pixels.data());
    ++lines;
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_WideCellLine);

}  // namespace

BENCHMARK_MAIN();
