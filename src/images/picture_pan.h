// Pictures larger than the screen: kept whole in an XMS block as they are
// decoded, shown in the largest mode, and panned over with the text
// viewers' kinetics (arrow keys speed up while held, glide when let go and
// bounce softly at the edges; PgUp/PgDn and Home/End move by a screen up
// and down, left and right). F toggles a fitted view, the whole picture
// scaled down to the screen by an area filter with its aspect kept. While
// the view moves, bars along the bottom and right edges show which part of
// the picture is on the screen.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/device_colour.h"
#include "graphics/direct_screen.h"
#include "graphics/graphics_device.h"
#include "platform/pc.h"
#include "view/view_contract.h"
#include "xms/xms.h"

namespace zirconia {

// What the pan loop moves: the screen's top-left pixel in the picture and
// the speeds in eighths of a pixel a frame.
struct PanState {
  int32_t x = 0, y = 0;
  int32_t speedX = 0, speedY = 0;
};

// The keys of one frame, as the pan loop reads them from the key table.
struct PanKeys {
  bool left = false, right = false, up = false, down = false;
  // Pressed this frame (not held from before).
  bool pageUp = false, pageDown = false, home = false, end = false;
};

// One frame of movement; `maxX`/`maxY` are the largest positions (0 when
// the picture is no larger that way), `screenWidth`/`screenHeight` the
// steps of the screen-sized moves.
void PanStep(PanState& state, const PanKeys& keys, int32_t maxX, int32_t maxY, int32_t screenWidth,
             int32_t screenHeight);

// The slideshow's path over a picture larger than the screen, `pixels` a
// frame: down at the left, then a screen across and back up, and so on
// until the last column has been shown (across only when the picture is
// no taller than the screen). `pass` counts the columns of screens done;
// true once the whole picture has been shown.
bool PanSlideStep(PanState& state, int32_t& pass, int32_t maxX, int32_t maxY, int32_t screenWidth,
                  int32_t pixels);

class PicturePan {
 public:
  // Takes an XMS block for width x height pixels of `pixelBytes` (1 for a
  // palette picture, 4 for packed direct colour); false when there is no
  // XMS or not enough of it, or the picture would need more than a block
  // holds.
  bool Hold(uint16_t width, uint16_t height, uint32_t pixelBytes);
  bool IsHeld() const { return block_.handle() != 0; }
  // One picture row in the block's pixel format.
  void StoreRow(uint16_t row, const uint8_t* pixels, uint16_t count);

  // The session the view runs in: while its slideshow runs, Run pans over
  // the whole picture from the top-left corner first, rests the picture's
  // seconds and moves on to the next piece.
  void FollowSession(ViewSession& session) { session_ = &session; }

  // Runs the view on the open screen (direct or 8-bit) from the centred
  // position until a key that does not move it; returns how it ended.
  ViewResult Run(DirectScreen& direct, GraphicsDevice& device, const DacPalette& palette);

 private:
  ViewSession* session_ = nullptr;
  XmsBlock block_;
  std::unique_ptr<platform::HeapBlock> bounce_;  // rows on their way into the block
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  uint32_t pixelBytes_ = 1;
  uint32_t stride_ = 0;  // bytes a row in the block: even, as XMS moves are
};

}  // namespace zirconia
