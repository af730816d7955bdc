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
      "  Please keep in mind that this is a VERY early version of this viewer, and as ");
  platform::WriteLineEnd();
  platform::WriteText(
      "    such many features are not implemented, such as archive and BIN viewing.   ");
  if (platform::ReadKey() == 0) platform::ReadKey();
  RunFade(FadeDirection::Out, 25, false);
}

}  // namespace zirconia
