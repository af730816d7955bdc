// What every viewer shares: the session it is opened with (the settings and
// what is kept from view to view) and how its view ended. A viewer is one
// function of this shape; the selector's registry (shell/view_registry.h)
// picks it and acts on what it returns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "graphics/device_colour.h"

namespace zirconia {

// How a view ended: what the selector does next.
enum class ViewResult : uint8_t { BackToList, NextPiece, PreviousPiece, LeaveProgram };

// The selector's four settings (Alt-F2 to Alt-F5).
enum class TextMode : uint8_t { Rows25, Rows50 };  // the ANSI viewer's text mode
// How binary text art is shown: 80 text columns or the 160-column graphics
// screen, with 16- or 8-line cells, or chosen by the page.
enum class BinMode : uint8_t { Text25, Text50, Wide25, Wide50, Auto };
enum class LoadMode : uint8_t { Fast, Big };  // Fast: a fixed page; Big: as tall as XMS holds
// How the blink bit of text cells is shown: as the file asks (its SAUCE
// flag or an ESC[?33h in the text), always as intensity backgrounds (iCE
// colours), or always as blink.
enum class IceChoice : uint8_t { Auto, Ice, Blink };

constexpr int32_t kFastLineLimit = 1000;

// How a text viewer shows its page once the text frame is set up (mode,
// font, colours): `handle` is the page's XMS block, `lines` its rows of
// `pageWidth` cells. Null means the scroll viewer; the renderer puts its
// strip copier here, so it sees the page exactly as the viewer would.
using PageShowFunction = ViewResult (*)(uint16_t handle, int32_t lines, uint16_t pageWidth);

struct ViewSettings {
  TextMode textMode = TextMode::Rows25;
  BinMode binMode = BinMode::Auto;
  LoadMode load = LoadMode::Fast;
  IceChoice ice = IceChoice::Auto;
  int32_t fastRows = kFastLineLimit;    // the rows of a Fast page
  PageShowFunction showPage = nullptr;  // text pages: null for the scroll viewer
  uint8_t cellDots = 0;                 // 8 or 9 in place of what the file asks; 0: as it asks
  uint32_t baud = 0;                    // ANSI playback's rate (Alt-F6); 0: shown as a page at once

  // Rows of an ANSI or PCBoard page: fixed for Fast, 0 (as many as free
  // XMS holds) for Big.
  int32_t LineLimit() const { return load == LoadMode::Fast ? fastRows : 0; }
};

// Whether the list holds a piece after and before the one shown: the next
// and previous keys leave the view only toward one that exists, and at
// either end of the list give a short cue instead.
struct PieceNeighbours {
  bool next = false;
  bool previous = false;
};

// The slideshow: while it runs every viewer moves on by itself. Text pages
// scroll top to bottom (and across, a screenful at a time, when wider than
// the screen) at scanLines a frame, rest two seconds, and the next piece
// comes; a picture stays pictureSeconds.
struct Slideshow {
  bool running = false;
  uint8_t scanLines = 2;  // 1, 2, 4 or 8
  uint8_t pictureSeconds = 5;
};

// What a viewer is handed besides the file: the settings, and what is kept
// from one view to the next. One per run, in the program's state.
struct ViewSession {
  ViewSettings settings;
  PieceNeighbours neighbours;  // set by the selector before each view
  Slideshow slideshow;
  // A key (scan code) that ends a text view so that its viewer shows the
  // file another way, 0 for none; a press of it sets reshowAsked. The BIN
  // viewer's width key.
  uint8_t reshowKey = 0;
  bool reshowAsked = false;
  // The colours a GIF without a colour table is shown in: the last table
  // a GIF brought.
  DacPalette gifPalette{};
};

using ViewFunction = ViewResult (*)(std::string_view fileName, ViewSession& session);

// The one rule for how a view ends. Text viewers steer by the keys held in
// their own key table (1 while a scan code is down): Esc or Enter back to
// the list, Ctrl-PgDn or the keypad's + the next piece, Ctrl-PgUp or the
// keypad's - the previous one; nothing else ends them.
std::optional<ViewResult> HeldKeysEnd(const std::array<uint8_t, 128>& keys);
// Picture views wait for one BIOS key (INT 16h AH=00h: its character and
// scan code): the next and previous keys as above, any other key back to
// the list.
ViewResult KeyPressEnd(uint8_t character, uint8_t scanCode);
// Whether the view may end so: a move to a piece the list does not hold is
// not taken (the view gives its cue and goes on).
bool MoveAllowed(ViewResult result, const PieceNeighbours& neighbours);

}  // namespace zirconia
