// The help screen: the help image at full brightness with a two-line note
// below it, shown until any key.
#include "platform/pc.h"
#include "shell/screens.h"
#include "shell/status_line.h"
#include "textscreen/crunch.h"
#include "textscreen/fade.h"

namespace zirconia {

void ShowHelpScreen() {
  platform::ClearScreen();
  RunFade(FadeDirection::In, 25, false);
  std::span<const uint8_t> image = HelpScreen();
  UncrunchScreen(image.data(), 0, static_cast<uint16_t>(image.size()));
  platform::MoveCursor(1, 24);
  platform::SetConsoleAttribute(0x08);
  platform::WriteText(
      "  Shows ANSI, BIN, XBIN, ADF, IDF and PCBoard art, GIF, PCX and BMP pictures;  ");
  platform::WriteLineEnd();
  platform::WriteText(
      "    ZIP, 7z, RAR, LHA, CAB and tar open as directories.  Alt-F6: ANSI baud rate");
  if (platform::ReadKey() == 0) platform::ReadKey();
  RunFade(FadeDirection::Out, 25, false);
}

}  // namespace zirconia
