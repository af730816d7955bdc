// The program's path of the ANSI interpreter: the file read through DOS in
// 4096-byte blocks, the cells written into the XMS page block.
#include <algorithm>
#include <array>

#include "ansi/ansi_interpreter.h"
#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr uint32_t kReadBlockBytes = 4096;

struct AnsiModule {
  XmsHandle bufferHandle = 0;
};
AnsiModule module;

// Cells go into the XMS block one driver move each; a row clear is one
// move of a row built in conventional memory. Both sources are heap blocks
// so that their far address can go into the move record.
class XmsCellSink final : public CellSink {
 public:
  XmsCellSink(XmsHandle handle, uint16_t pageWidth)
      : handle_(handle),
        rowBytes_(uint32_t{pageWidth} * 2),
        cell_(static_cast<uint8_t*>(platform::HeapTake(2))),
        row_(static_cast<uint8_t*>(platform::HeapTake(rowBytes_))),
        cellAddress_(platform::AddressOf(cell_)),
        rowAddress_(platform::AddressOf(row_)),
        rowFill_{0, 0} {}
  ~XmsCellSink() override {
    platform::HeapGive(row_, rowBytes_);
    platform::HeapGive(cell_, 2);
  }
  XmsCellSink(const XmsCellSink&) = delete;
  XmsCellSink& operator=(const XmsCellSink&) = delete;

  void PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) override {
    cell_[0] = character;
    cell_[1] = attribute;
    XmsWrite(handle_, cellAddress_, RowOffset(row) + (uint32_t{column} - 1) * 2, 2);
  }

  void FillRow(int32_t row, uint8_t character, uint8_t attribute) override {
    // A clear repeats the same cell over thousands of rows: build it once.
    if (rowFill_[0] != character || rowFill_[1] != attribute || !rowBuilt_) {
      for (uint32_t i = 0; i < rowBytes_; i += 2) {
        row_[i] = character;
        row_[i + 1] = attribute;
      }
      rowFill_ = {character, attribute};
      rowBuilt_ = true;
    }
    XmsWrite(handle_, rowAddress_, RowOffset(row), rowBytes_);
  }

 private:
  uint32_t RowOffset(int32_t row) const { return static_cast<uint32_t>(row - 1) * rowBytes_; }

  XmsHandle handle_;
  uint32_t rowBytes_;
  uint8_t* cell_;
  uint8_t* row_;
  platform::FarPtr cellAddress_;
  platform::FarPtr rowAddress_;
  std::array<uint8_t, 2> rowFill_;
  bool rowBuilt_ = false;
};

}  // namespace

XmsHandle& AnsiBufferHandle() {
  return module.bufferHandle;
}

void InitAnsiInterpreterModule() {
  module = AnsiModule{};
}

void InterpretAnsi(std::string_view fileName, uint16_t pageWidth, int32_t bufferRows,
                   int32_t& highWater) {
  uint16_t file = 0;
  if (platform::OpenFile(fileName, file) != platform::DosError::None) return;

  XmsCellSink sink(module.bufferHandle, pageWidth);
  AnsiInterpreter interpreter(sink, pageWidth, bufferRows);
  highWater = 0;
  interpreter.ClearPage();

  std::array<uint8_t, kReadBlockBytes> block;
  for (;;) {
    uint32_t got = 0;
    const platform::DosError error = platform::ReadFile(file, block.data(), kReadBlockBytes, got);
    if (error != platform::DosError::None) {
      platform::CloseFile(file);
      platform::FatalError(static_cast<int>(error));
    }
    got = std::min(got, kReadBlockBytes);
    const bool goOn = interpreter.Feed(block.data(), got);
    highWater = interpreter.highWater;
    if (!goOn || got < kReadBlockBytes) break;
  }
  const platform::DosError error = platform::CloseFile(file);
  if (error != platform::DosError::None) platform::FatalError(static_cast<int>(error));
}

void ClearAnsiBuffer(uint16_t pageWidth, int32_t bufferRows) {
  XmsCellSink sink(module.bufferHandle, pageWidth);
  AnsiInterpreter(sink, pageWidth, bufferRows).ClearPage();
}

}  // namespace zirconia
