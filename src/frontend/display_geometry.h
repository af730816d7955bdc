// Where a front end puts the adapter's picture, as a monitor would show it:
// the mode's display aspect, every scan line the same number of screen
// lines, the window sized to the desktop once and then kept.
//
// Pure arithmetic, without SDL, so that it can be tested on its own.
#pragma once

namespace frontend {

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

// The shape of the monitor picture of a mode: 1280x1024 has square pixels
// (5:4); every other mode the adapter shows fills a 4:3 screen (square pixels
// at 640x480, 800x600 and 1024x768; tall ones at 320x200, 640x400 and the
// 720x400 text modes).
struct Aspect {
  int across = 4;
  int down = 3;
};
Aspect DisplayAspect(int width, int height);

// The picture's place inside an area of `areaWidth` x `areaHeight` screen
// pixels, centred. `lineFactor` is the number of screen lines each source
// line covers: the largest whole number whose picture, at the mode's aspect,
// fits; 0 when not even one screen line per source line fits, and the
// picture is then shrunk to the largest box of its aspect.
struct Placement {
  Box box;
  int lineFactor = 0;
};
Placement PlacePicture(int width, int height, int areaWidth, int areaHeight);

// The whole factor a picture `width` wide is widened by before the final
// smooth scale to `boxWidth`: never narrower than the box, so that the
// final scale only ever shrinks a little.
int WideningFactor(int width, int boxWidth);

// The window's frame: what the window manager adds on each side.
struct Frame {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The window's inside (client area) when it opens, centred in the usable
// desktop `usable` with its frame. `scale` > 0: a 400-line text mode covers
// `scale` screen lines per scan line. Otherwise the largest 4:3 area that
// fits the usable desktop with the frame around it, which shows every mode
// up to 1280x1024 with whole screen lines per scan line on a 1080-line
// desktop.
Box PlaceWindow(Box usable, Frame frame, int scale);

}  // namespace frontend
