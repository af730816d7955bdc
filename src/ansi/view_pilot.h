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
  ViewPilot(ViewSession& session, const ScrollGeometry& geometry, int32_t framesPerSecond);

  // One frame: acts on the keys (the slideshow's first), moves the page by
  // the slideshow or by the physics, and gives how the view ends, if it
  // does now.
  std::optional<ViewResult> Frame(const KeyStateTable& keys, ScrollState& state);

  // The bar to show this frame: the cue at an end of the list, or where
  // the page is while it moves and for a moment after. Nothing otherwise.
  std::optional<ViewBar> Bar(const ScrollState& state) const;
  // The cue at either end of the list is running.
  bool Cueing() const { return cueFrames_ > 0; }

 private:
  void SlideshowKeys(const KeyStateTable& keys);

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
};

}  // namespace zirconia
