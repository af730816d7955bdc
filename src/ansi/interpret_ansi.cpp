// The program's path of the ANSI interpreter: the file read through DOS in
// 4096-byte blocks, the cells written into the XMS page block through the
// row cache of XmsPageSink.
#include "ansi/interpret_ansi.h"

#include <algorithm>
#include <array>
#include <functional>

#include "ansi/ansi_state_machine.h"
#include "ansi/xms_page_sink.h"
#include "platform/pc.h"
#include "sauce/sauce.h"

namespace zirconia {
namespace {

constexpr uint32_t kReadBlockBytes = 4096;

// Rows enough for any file: a page this tall is never reached.
constexpr int32_t kUnboundedRows = 1 << 30;

// Keeps no cells: for measuring how far down the text goes.
class DroppingSink final : public CellSink {
 public:
  void PutCell(uint16_t, int32_t, uint8_t, uint8_t) override {}
  void FillRow(int32_t, uint8_t, uint8_t) override {}
  void PutCells(uint16_t, int32_t, const uint8_t*, uint16_t, uint8_t) override {}
  void PutCellPairs(uint16_t, int32_t, const uint8_t*, uint16_t) override {}
  void FillCells(uint16_t, int32_t, uint16_t, uint8_t, uint8_t) override {}
  void FillRows(int32_t, int32_t, uint8_t, uint8_t) override {}
  void FillPage(int32_t, uint8_t, uint8_t) override {}
};

// The text of a piece narrower than the page: row fills stop at its last
// column, so the cells right of it stay blank whatever a line erase asks.
// A page clear stays the page's own (lazy, costing only the rows written
// since the last one), across the whole width.
class NarrowSink final : public CellSink {
 public:
  NarrowSink(CellSink& page, uint16_t textWidth) : page_(page), width_(textWidth) {}
  void PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) override {
    page_.PutCell(column, row, character, attribute);
  }
  void PutCellPairs(uint16_t column, int32_t row, const uint8_t* cells, uint16_t count) override {
    page_.PutCellPairs(column, row, cells, count);
  }
  void FillCells(uint16_t column, int32_t row, uint16_t count, uint8_t character,
                 uint8_t attribute) override {
    page_.FillCells(column, row, count, character, attribute);
  }
  void FillRow(int32_t row, uint8_t character, uint8_t attribute) override {
    page_.FillCells(1, row, width_, character, attribute);
  }
  void FillPage(int32_t rows, uint8_t character, uint8_t attribute) override {
    page_.FillPage(rows, character, attribute);
  }

 private:
  CellSink& page_;
  uint16_t width_;
};

// Feeds the file's text (its first `textLeft` bytes at most) to the
// interpreter; false when a read failed.
bool FeedFile(uint16_t file, uint32_t textLeft, AnsiInterpreter& interpreter) {
  std::array<uint8_t, kReadBlockBytes> block;
  for (;;) {
    uint32_t got = 0;
    const platform::DosError error = platform::ReadFile(file, block.data(), kReadBlockBytes, got);
    if (error != platform::DosError::None) return false;
    got = std::min(got, kReadBlockBytes);
    const uint32_t text = std::min(got, textLeft);
    textLeft -= text;
    const bool goOn = interpreter.Feed(block.data(), text);
    if (!goOn || got < kReadBlockBytes || textLeft == 0) return true;
  }
}

}  // namespace

uint32_t AnsiTextBytes(std::string_view fileName) {
  DosSource source(fileName);
  if (const std::optional<SauceRecord> record = ReadSauce(source))
    return SauceContentSize(source, *record);
  return UINT32_MAX;
}

std::optional<int32_t> MeasureRows(uint16_t pageWidth,
                                   const std::function<bool(AnsiInterpreter&)>& feed) {
  DroppingSink sink;
  AnsiInterpreter interpreter(sink, pageWidth, kUnboundedRows);
  if (!feed(interpreter)) return std::nullopt;
  return interpreter.highWater;
}

std::optional<int32_t> MeasureAnsiRows(std::string_view fileName, uint16_t pageWidth) {
  platform::DosFile opened(fileName);
  if (!opened.IsOpen()) return std::nullopt;
  return MeasureRows(pageWidth, [&](AnsiInterpreter& interpreter) {
    return FeedFile(opened.handle(), AnsiTextBytes(fileName), interpreter);
  });
}

std::optional<InterpretResult> InterpretAnsi(std::string_view fileName, XmsHandle page,
                                             uint16_t pageWidth, int32_t bufferRows,
                                             uint16_t textWidth) {
  platform::DosFile opened(fileName);
  if (!opened.IsOpen()) return std::nullopt;

  XmsPageSink sink(page, pageWidth, bufferRows);
  const bool narrow = textWidth != 0 && textWidth < pageWidth;
  NarrowSink narrowSink(sink, textWidth);
  AnsiInterpreter interpreter(narrow ? static_cast<CellSink&>(narrowSink) : sink,
                              narrow ? textWidth : pageWidth, bufferRows);
  interpreter.ClearPage();
  // One unreadable file, or archive member, must not end the session.
  if (!FeedFile(opened.handle(), AnsiTextBytes(fileName), interpreter))
    return InterpretResult{.readFailed = true};
  sink.Finish();
  const platform::DosError error = opened.Close();
  if (error != platform::DosError::None) platform::FatalError(static_cast<int>(error));
  return InterpretResult{interpreter.highWater, interpreter.ice};
}

void ClearAnsiBuffer(XmsHandle page, uint16_t pageWidth, int32_t bufferRows) {
  XmsPageSink sink(page, pageWidth, bufferRows);
  AnsiInterpreter(sink, pageWidth, bufferRows).ClearPage();
  sink.Finish();
}

}  // namespace zirconia
