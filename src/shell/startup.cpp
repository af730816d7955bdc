// StartUp and Shutdown, and the user state saved between them.
#include "shell/startup.h"

#include <string>

#include "graphics/display_modes.h"
#include "platform/pc.h"
#include "run/run_bound.h"
#include "shell/exit_codes.h"
#include "shell/file_table.h"
#include "shell/probes.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"
#include "xms/xms.h"

namespace zirconia {
namespace {

constexpr std::size_t kSavedScreenBytes = 8000;  // 80 x 50 cells
constexpr uint16_t kMinimumXmsKb = 64;

struct StartUpState {
  std::string savedDirectory;
  uint8_t* savedScreen = nullptr;
  uint16_t savedCursorColumn = 1;
  uint16_t savedCursorRow = 1;
  uint16_t savedTextMode = 3;
};

RunBound<StartUpState> startUp;

[[noreturn]] void AbortForMemory() {
  platform::SetConsoleAttribute(0x0F);
  platform::WriteText("\r\n  Aborting, ZiRCoNiA requires at LEAST 64k of contiguous XMS");
  platform::WriteLineEnd();
  platform::SetConsoleAttribute(0x07);
  // The user gets a visible cursor back on this path too.
  SetCursorShape(0);
  platform::EndProgram(kExitNoXms);
}

void ReportMemory() {
  platform::SetConsoleAttribute(0x0C);
  platform::WriteText("* Checking memory status...");
  platform::SetConsoleAttribute(0x06);
  platform::Pause(750);
  if (!XmsPresent() || XmsLargestFreeKb() < kMinimumXmsKb) AbortForMemory();
  uint32_t bytes = uint32_t{XmsLargestFreeKb()} * 1024;
  platform::WriteText("\r\n  " + std::to_string(bytes) + " bytes XMS available for usage");
  platform::WriteLineEnd();
}

void ReportVesa() {
  platform::SetConsoleAttribute(0x0C);
  platform::WriteText("\n* Checking VESA support...");
  if (VesaDetect()) {
    for (DisplayMode mode = 3; mode <= 7; ++mode) ModeAvailable()[mode] = VesaModeSupported(mode);
  }
  platform::WriteLineEnd();
  platform::SetConsoleAttribute(0x06);
  for (DisplayMode mode = 2; mode <= 7; ++mode) {
    platform::Pause(static_cast<unsigned>(platform::Random(300)));
    if (ModeAvailable()[mode]) {
      platform::WriteText("  " + std::string(DisplayModeName(mode)) + "x256 supported");
      platform::WriteLineEnd();
    }
  }
}

void ReportMouse() {
  platform::SetConsoleAttribute(0x0C);
  platform::WriteText("\n* Checking for rodents...");
  MouseReset();
  MouseQueryType();
  platform::WriteLineEnd();
  platform::SetConsoleAttribute(0x06);
  const MouseInfo& mouse = Mouse();
  if (mouse.MousePresent) {
    platform::WriteText("  Eeek, a mouse!  A " + std::to_string(mouse.MouseButtons) + " buttoned " +
                        std::string(MouseTypeName(mouse.MouseType)) + " mouse no less...");
  } else {
    platform::WriteText("  No mouse?  Fine, be that way...");
  }
  platform::WriteLineEnd();
}

}  // namespace

void StartUp() {
  XmsInit();
  StartUpState& saved = *startUp;
  saved.savedDirectory = platform::CurrentDirectory();
  EmptyFileTable();
  saved.savedCursorColumn = static_cast<uint16_t>(platform::CursorColumn());
  saved.savedCursorRow = static_cast<uint16_t>(platform::CursorRow());
  saved.savedScreen = static_cast<uint8_t*>(platform::HeapTake(kSavedScreenBytes));
  platform::MemCopyOut(saved.savedScreen, platform::FarPtr{0, platform::kTextSegment},
                       kSavedScreenBytes);
  SetCursorShape(3);

  StartFade(FadeDirection::Out, 15, true);
  SavePalette();
  FinishFade();
  saved.savedTextMode = platform::CurrentTextMode();
  platform::ClearScreen();
  platform::MoveCursor(1, 1);
  RunFade(FadeDirection::In, 250, false);

  platform::SetConsoleAttribute(0x0A);
  platform::WriteText("\xFE ZiRCoNiA initializing\n");
  platform::WriteLineEnd();
  ReportMemory();
  ReportVesa();
  ReportMouse();

  platform::SetConsoleAttribute(0x07);
  platform::Pause(1200);
  RunFade(FadeDirection::Out, 10, true);
}

void Shutdown() {
  StartUpState& saved = *startUp;
  platform::ChangeDirectory(saved.savedDirectory);  // a failure is not reported
  RunFade(FadeDirection::Out, 10, false);
  SetCursorShape(0);
  platform::SetTextMode(saved.savedTextMode);
  StartFade(FadeDirection::In, 6, false);
  FadeStep();
  if (saved.savedScreen != nullptr) {
    platform::MemCopyIn(platform::FarPtr{0, platform::kTextSegment}, saved.savedScreen,
                        kSavedScreenBytes);
    platform::HeapGive(saved.savedScreen, kSavedScreenBytes);
    saved.savedScreen = nullptr;
  }
  platform::MoveCursor(saved.savedCursorColumn, saved.savedCursorRow);
  FinishFade();
}

}  // namespace zirconia
