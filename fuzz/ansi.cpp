// libFuzzer target for the ANSI interpreter: the input's first byte picks
// the page height (up to 64 rows, or taller pages where rows share slots of
// the row cache), the second the width (80, 80, 132 or an odd 161), the rest
// is the file. It runs on an emulated PC with the
// page in an XMS block followed by guard rows, and stops on any write past
// the page, any row count outside it, or any cell that differs from the
// page the state machine gives cell by cell in host memory, fed a byte at
// a time. The same text then goes to the terminal screen that playback
// uses (25 or 50 rows by 80 or a narrower width, from the first two bytes),
// in one go and a byte at a time: both must leave the same screen, cursor
// and cursor visibility, the cursor on the screen.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ansi/ansi_state_machine.h"
#include "ansi/interpret_ansi.h"
#include "ansi/terminal.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "textart/text_art.h"
#include "xms/xms.h"

namespace {

constexpr uint16_t kWidths[] = {80, 80, 132, 161};
constexpr uint32_t kWidestRowBytes = 161 * 2;
constexpr int32_t kGuardRows = 2;
constexpr uint8_t kGuard = 0xEE;

struct FuzzPc {
  FuzzPc() {
    char pattern[] = "/tmp/zcfuzz-ansi-XXXXXX";
    directory = mkdtemp(pattern);
    platform::MachineConfig config;
    config.startDirectory = directory;
    config.xmsKb = 1024;
    machine = std::make_unique<platform::Machine>(config);
    binding = std::make_unique<platform::MachineBinding>(*machine);
    machine->Boot();
    zirconia::XmsInit();
    guard = static_cast<uint8_t*>(platform::HeapTake(kGuardRows * kWidestRowBytes));
  }
  ~FuzzPc() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  std::string directory;
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<platform::MachineBinding> binding;
  uint8_t* guard = nullptr;
};

// The reference page: every cell and row written as it comes.
class MemoryPage final : public zirconia::CellSink {
 public:
  MemoryPage(int32_t rows, uint16_t width)
      : width_(width), cells_(static_cast<std::size_t>(rows) * width * 2u, 0) {}
  void PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) override {
    uint8_t* cell = &cells_.at((row - 1) * width_ * 2u + (column - 1) * 2u);
    cell[0] = character;
    cell[1] = attribute;
  }
  void FillRow(int32_t row, uint8_t character, uint8_t attribute) override {
    for (uint16_t column = 1; column <= width_; ++column)
      PutCell(column, row, character, attribute);
  }
  // The whole page at once, so that inputs full of clears stay quick.
  void FillPage(int32_t /*rows*/, uint8_t character, uint8_t attribute) override {
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
      cells_[i] = character;
      cells_[i + 1] = attribute;
    }
  }
  const std::vector<uint8_t>& cells() const { return cells_; }

 private:
  uint16_t width_;
  std::vector<uint8_t> cells_;
};

// The terminal fed the text once whole and once a byte at a time.
void CheckTerminal(const uint8_t* text, std::size_t textBytes, uint16_t width, uint8_t rows) {
  zirconia::Terminal whole(width, rows);
  zirconia::Terminal single(width, rows);
  zirconia::AnsiInterpreter wholeAnsi(whole);
  zirconia::AnsiInterpreter singleAnsi(single);
  wholeAnsi.Feed(text, textBytes);
  for (std::size_t at = 0; at < textBytes; ++at)
    if (!singleAnsi.Feed(text + at, 1)) break;
  if (wholeAnsi.column != singleAnsi.column || wholeAnsi.row != singleAnsi.row ||
      whole.cursorVisible != single.cursorVisible)
    std::abort();
  if (wholeAnsi.column < 1 || wholeAnsi.column > width || wholeAnsi.row < 1 || wholeAnsi.row > rows)
    std::abort();
  if (whole.scrollTop < 1 || whole.scrollTop >= whole.scrollBottom || whole.scrollBottom > rows)
    std::abort();
  for (int32_t r = 1; r <= rows; ++r)
    if (std::memcmp(whole.Row(r), single.Row(r), std::size_t{width} * 2) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzPc pc;
  if (size < 2) return 0;
  const int32_t rows = data[0] < 192 ? 1 + data[0] % 64 : 65 + (data[0] - 192) * 7;
  const uint16_t width = kWidths[data[1] & 3];
  const uint32_t rowBytes = uint32_t{width} * 2;
  {
    std::ofstream file(pc.directory + "/FUZZ.ANS", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
  }

  const uint32_t pageBytes = static_cast<uint32_t>(rows) * rowBytes;
  const uint32_t blockBytes = pageBytes + kGuardRows * rowBytes;
  const zirconia::XmsHandle handle =
      zirconia::XmsAllocate(static_cast<uint16_t>((blockBytes + 1023) / 1024));
  if (handle == 0) std::abort();
  std::memset(pc.guard, kGuard, kGuardRows * rowBytes);
  zirconia::XmsWrite(handle, platform::AddressOf(pc.guard), pageBytes, kGuardRows * rowBytes);

  int32_t highWater = -1;
  if (const auto found = zirconia::InterpretAnsi("FUZZ.ANS", handle, width, rows))
    highWater = found->highWater;
  if (highWater < 0 || highWater > rows) std::abort();

  std::memset(pc.guard, 0, kGuardRows * rowBytes);
  zirconia::XmsRead(handle, pageBytes, platform::AddressOf(pc.guard), kGuardRows * rowBytes);
  for (uint32_t i = 0; i < kGuardRows * rowBytes; ++i)
    if (pc.guard[i] != kGuard) std::abort();

  MemoryPage expected(rows, width);
  zirconia::AnsiInterpreter reference(expected, width, rows);
  reference.ClearPage();
  const uint8_t* text = data + 2;
  // The text ends where the SAUCE data starts.
  zirconia::MemorySource source(std::span<const uint8_t>(text, size - 2));
  const std::size_t textBytes = zirconia::ReadSauceTail(source).dataEnd;
  // A byte at a time, so that no sequence is read in one go: the program's
  // path, in 4096-byte reads, must agree with the states stepped singly.
  for (std::size_t at = 0; at < textBytes; ++at)
    if (!reference.Feed(text + at, 1)) break;
  if (reference.highWater != highWater) std::abort();
  std::vector<uint8_t> page(pageBytes);
  for (uint32_t done = 0; done < pageBytes; done += kGuardRows * rowBytes) {
    const uint32_t piece = std::min(kGuardRows * rowBytes, pageBytes - done);
    zirconia::XmsRead(handle, done, platform::AddressOf(pc.guard), piece);
    std::memcpy(page.data() + done, pc.guard, piece);
  }
  if (page != expected.cells()) std::abort();
  zirconia::XmsFree(handle);

  constexpr uint16_t kTerminalWidths[] = {80, 80, 40, 79};
  CheckTerminal(text, textBytes, kTerminalWidths[(data[1] >> 2) & 3], data[0] & 1 ? 50 : 25);
  return 0;
}
