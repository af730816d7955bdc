// The ANSI view: page sizing, interpretation into XMS, the scroll viewer.
#pragma once

#include <cstdint>
#include <string_view>

#include "ansi/ansi_state_machine.h"
#include "view/view_contract.h"

namespace zirconia {

// What a file's SAUCE record asks of the view.
struct ViewRequest {
  uint16_t pageWidth = 80;  // a character page wider than 80 columns
  uint16_t textWidth = 80;  // the columns the text wraps at: the page's, or a SAUCE width below 80
  bool ice = false;         // TFlags bit 0
  uint8_t cellDots = 0;     // 8 or 9 from the letter spacing, 0 to leave as it is
  bool fiftyRows = false;   // an 8-pixel font: IBM VGA50 or IBM EGA43
};

// Reads the file's SAUCE record; the defaults when it has none.
ViewRequest ReadViewRequest(std::string_view fileName);

// Whether the view shows intensity backgrounds, from the choice, the last
// mode-33 sequence of the text and the SAUCE flag.
bool UseIceColours(IceChoice choice, IceRequest textRequest, bool sauceIce);

// Shows an ANSI file in the settings' text mode; the load setting's line
// limit fixes the page's rows (0: as many as free XMS holds).
ViewResult ViewAnsiFile(std::string_view fileName, ViewSession& session);

// On the loading screen before a view: the file needs more rows than the
// page could be given. Stays 2 s, or until a key, which is dropped.
void ShowCutNotice(int32_t shownRows, int32_t fileRows);

}  // namespace zirconia
