// libFuzzer target for PCBoard text: the input's first byte picks the page
// height, the rest goes through the @-code filter into the ANSI interpreter,
// which must keep every cell inside the page.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "textart/text_art.h"

namespace {

class BoundedPage final : public zirconia::CellSink {
 public:
  explicit BoundedPage(int32_t rows) : rows_(rows), cells_(std::size_t(rows) * 160) {}
  void PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) override {
    if (column < 1 || column > 80 || row < 1 || row > rows_) std::abort();
    cells_[(row - 1) * 160u + (column - 1u) * 2] = character;
    cells_[(row - 1) * 160u + (column - 1u) * 2 + 1] = attribute;
  }
  void FillRow(int32_t row, uint8_t, uint8_t) override {
    if (row < 1 || row > rows_) std::abort();
  }

 private:
  int32_t rows_;
  std::vector<uint8_t> cells_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t rows = data[0] % 64 + 1;
  BoundedPage page(rows);
  zirconia::AnsiInterpreter interpreter(page, 80, rows);
  interpreter.ClearPage();
  zirconia::MemorySource source(std::span<const uint8_t>(data + 1, size - 1));
  zirconia::InterpretPcBoard(source, interpreter);
  if (interpreter.highWater < 0 || interpreter.highWater > rows) std::abort();
  return 0;
}
