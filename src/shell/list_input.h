// What the lists read: a key, or a click or a turn of the wheel over a text
// cell. With a mouse driver both are polled, and while neither has anything
// the program gives its time to the host (INT 2Fh AX=1680h) until input
// comes; without one keys are read as they always were.
#pragma once

#include <cstdint>

namespace zirconia {

struct ListInput {
  enum class Kind : uint8_t { Key, Click, DoubleClick, Wheel };
  Kind kind = Kind::Key;
  uint8_t code = 0;      // Key: as ReadKey gives it; 0 announces `extended`
  uint8_t extended = 0;  // Key: the scan code of an extended key
  int16_t column = 0;    // Click, DoubleClick: the cell, from 1
  int16_t row = 0;
  int16_t notches = 0;  // Wheel: positive toward the user (down the list)
};

class ListInputReader {
 public:
  // Asks the driver whether it is there (a reset, which drops what was
  // clicked before).
  explicit ListInputReader(bool mousePresent);
  // Drops clicks and turns made while a view had the mouse, and a click
  // waiting for its second.
  void Forget();
  // Waits for the next input. A second press on the same cell within the
  // double-click time is a DoubleClick.
  ListInput Next();

 private:
  bool mouse_;
  int32_t secondClickMs_ = 0;  // time left for a second click
  int16_t clickColumn_ = 0;
  int16_t clickRow_ = 0;
};

}  // namespace zirconia
