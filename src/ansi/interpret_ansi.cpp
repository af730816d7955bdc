// The program's path of the ANSI interpreter: the file read through DOS in
// 4096-byte blocks, the cells written into the XMS page block through the
// row cache of XmsPageSink.
#include "ansi/interpret_ansi.h"

#include <algorithm>
#include <array>

#include "ansi/ansi_state_machine.h"
#include "ansi/xms_page_sink.h"
#include "platform/pc.h"

namespace zirconia {
namespace {

constexpr uint32_t kReadBlockBytes = 4096;

}  // namespace

std::optional<InterpretResult> InterpretAnsi(std::string_view fileName, XmsHandle page,
                                             uint16_t pageWidth, int32_t bufferRows) {
  platform::DosFile opened(fileName);
  if (!opened.IsOpen()) return std::nullopt;
  const uint16_t file = opened.handle();

  XmsPageSink sink(page, pageWidth, bufferRows);
  AnsiInterpreter interpreter(sink, pageWidth, bufferRows);
  interpreter.ClearPage();

  std::array<uint8_t, kReadBlockBytes> block;
  for (;;) {
    uint32_t got = 0;
    const platform::DosError error = platform::ReadFile(file, block.data(), kReadBlockBytes, got);
    // One unreadable file, or archive member, must not end the session.
    if (error != platform::DosError::None) return InterpretResult{.readFailed = true};
    got = std::min(got, kReadBlockBytes);
    const bool goOn = interpreter.Feed(block.data(), got);
    if (!goOn || got < kReadBlockBytes) break;
  }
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
