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

struct ViewSettings {
  TextMode textMode = TextMode::Rows25;
  BinMode binMode = BinMode::Auto;
  LoadMode load = LoadMode::Fast;
  IceChoice ice = IceChoice::Auto;
  int32_t fastRows = kFastLineLimit;  // the rows of a Fast page

  // Rows of an ANSI or PCBoard page: fixed for Fast, 0 (as many as free
  // XMS holds) for Big.
  int32_t LineLimit() const { return load == LoadMode::Fast ? fastRows : 0; }
};

// What a viewer is handed besides the file: the settings, and what is kept
// from one view to the next. One per run, in the program's state.
struct ViewSession {
  ViewSettings settings;
  // The colours a GIF without a colour table is shown in: the last table
  // a GIF brought.
  DacPalette gifPalette{};
};

using ViewFunction = ViewResult (*)(std::string_view fileName, ViewSession& session);

// The one rule for how a view ends. Text viewers steer by the keys held in
// their own key table (1 while a scan code is down): Esc or Enter back to
// the list, nothing else ends them.
std::optional<ViewResult> HeldKeysEnd(const std::array<uint8_t, 128>& keys);
// Picture views wait for one BIOS key (code, and the scan code of an
// extended key): any key goes back to the list.
ViewResult KeyPressEnd(uint8_t code, uint8_t extended);

}  // namespace zirconia
