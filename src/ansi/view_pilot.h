// What steers a text view besides the scroll physics: the next and previous
// keys (with a cue at either end of the list), the slideshow with its speed
// keys, and when the position bar shows. The scroll viewer and the
// 160-column view run one a view, a frame at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ansi/keyboard_state.h"
#include "ansi/scroll_view.h"
#include "view/view_contract.h"

namespace zirconia {

// The slideshow's path over a page: down at the left, then a screenful
// across and back up, and so on until the last column has been shown.
// `pass` counts the columns of screens done; true once the page is done.
bool SlideStep(ScrollState& state, int32_t& pass, const ScrollGeometry& geometry,
               int32_t scanLines);

// What the bar under the page says: its text, then a track whose thumb
// marks first..last of total.
struct ViewBar {
  std::string text;
  int32_t first = 1;
  int32_t last = 1;
  int32_t total = 1;
};

class ViewPilot {
 public:
  // `barRow`: the text row (from 0) the position bar shows on, -1 for a
  // view without one.
  ViewPilot(ViewSession& session, const ScrollGeometry& geometry, int32_t framesPerSecond,
            int32_t barRow = -1);

  // One frame: acts on the keys (the slideshow's first), moves the page by
  // the slideshow or by the physics, and gives how the view ends, if it
  // does now.
  std::optional<ViewResult> Frame(const KeyStateTable& keys, ScrollState& state);

  // The bar to show this frame: the cue at an end of the list, or where
  // the page is while it moves and for a moment after. Nothing otherwise.
  std::optional<ViewBar> Bar(const ScrollState& state) const;
  // The cue at either end of the list is running.
  bool Cueing() const { return cueFrames_ > 0; }
  // The page's bar shows its columns (ColumnBar) whenever Bar gives
  // nothing: a click on that track goes across.
  void TrackColumns() { columnBar_ = true; }

 private:
  void SlideshowKeys(const KeyStateTable& keys);
  // The wheel (three text rows a notch, run off smoothly) and a left click
  // on the bar, which jumps there. False when the mouse did nothing.
  bool Mouse(ScrollState& state);
  void RunWheel(ScrollState& state);

  ViewSession& session_;
  ScrollGeometry geometry_;
  int32_t framesPerSecond_;
  KeyStateTable last_{};         // the keys of the frame before
  uint8_t swallowed_ = 0;        // a key that stopped the slideshow, ignored until let go
  int32_t pass_ = 0;             // the slideshow's screens across done
  int32_t restFrames_ = -1;      // frames rested at the end; -1 before the end
  int32_t cueFrames_ = 0;        // frames left of the end-of-list cue
  bool cueAtEnd_ = false;        // the cue says last (else first) piece
  int32_t indicatorFrames_ = 0;  // frames left of the position bar
  int32_t lastY_ = 0;
  int32_t barRow_;
  bool columnBar_ = false;  // the bar shows the columns while the rows' is off
  bool mouse_ = false;      // a mouse driver answers
  int32_t wheelLines_ = 0;  // scan lines the wheel still has to move
};

}  // namespace zirconia
