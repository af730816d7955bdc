// The program's path of the ANSI interpreter: the file read through DOS in
// 4096-byte blocks, the cells written into the XMS page block through the
// row cache of XmsPageSink.
#include "ansi/interpret_ansi.h"

#include <algorithm>
#include <array>

#include "ansi/ansi_state_machine.h"
#include "ansi/xms_page_sink.h"
#include "platform/pc.h"
#include "sauce/sauce.h"

namespace zirconia {
namespace {

constexpr uint32_t kReadBlockBytes = 4096;

struct AnsiModule {
  XmsHandle bufferHandle = 0;
};
AnsiModule module;

}  // namespace

XmsHandle& AnsiBufferHandle() {
  return module.bufferHandle;
}

void InitAnsiInterpreterModule() {
  module = AnsiModule{};
}

bool InterpretAnsi(std::string_view fileName, uint16_t pageWidth, int32_t bufferRows,
                   int32_t& highWater) {
  platform::DosFile opened(fileName);
  if (!opened.IsOpen()) return true;
  const uint16_t file = opened.handle();
  // The text ends where the SAUCE data starts, whether or not a Ctrl-Z
  // comes before it.
  uint32_t textLeft = ReadSauce(fileName) ? SauceContentSize(fileName) : UINT32_MAX;

  XmsPageSink sink(module.bufferHandle, pageWidth, bufferRows);
  AnsiInterpreter interpreter(sink, pageWidth, bufferRows);
  highWater = 0;
  interpreter.ClearPage();

  std::array<uint8_t, kReadBlockBytes> block;
  for (;;) {
    uint32_t got = 0;
    const platform::DosError error = platform::ReadFile(file, block.data(), kReadBlockBytes, got);
    // One unreadable file, or archive member, must not end the session.
    if (error != platform::DosError::None) return false;
    got = std::min(got, kReadBlockBytes);
    const uint32_t text = std::min(got, textLeft);
    textLeft -= text;
    const bool goOn = interpreter.Feed(block.data(), text);
    highWater = interpreter.highWater;
    if (!goOn || got < kReadBlockBytes || textLeft == 0) break;
  }
  sink.Finish();
  const platform::DosError error = opened.Close();
  if (error != platform::DosError::None) platform::FatalError(static_cast<int>(error));
  return true;
}

void ClearAnsiBuffer(uint16_t pageWidth, int32_t bufferRows) {
  XmsPageSink sink(module.bufferHandle, pageWidth, bufferRows);
  AnsiInterpreter(sink, pageWidth, bufferRows).ClearPage();
  sink.Finish();
}

}  // namespace zirconia
