// The SDL window that shows the adapter's picture. The window is sized once,
// to fit the usable desktop with its frame, and keeps its size and place
// when the mode changes; the picture inside is placed by display_geometry.h:
// the mode's aspect, each scan line the same whole number of screen lines,
// letterboxed or pillarboxed, never stretched. The mode's picture is widened
// and heightened by whole factors with sharp pixels, and a smooth scale then
// brings it to the picture's width (its height is already exact), both in
// one pass on the CPU (picture_scaler.h) into the window's surface.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/display_geometry.h"
#include "frontend/window/picture_scaler.h"
#include "platform/render/render.h"

namespace frontend {

struct DisplaySettings {
  int scale = 0;  // 0: the largest factor that fits the desktop
  bool fullscreen = false;
};

class SdlDisplay {
 public:
  // Needs SDL's video subsystem up; nullptr with a reason when no window.
  static std::unique_ptr<SdlDisplay> Open(const DisplaySettings& settings, std::string& error);
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // Shows `picture`; a new geometry changes the picture inside the window,
  // never the window.
  void Show(const platform::RgbImage& picture, const std::string& title);
  // Shows the last picture again, placed for the window's size now (after
  // the window was exposed or resized).
  void Redraw();
  // Runs `action` (then ends the process with exit code 1) when the X
  // library finds the display gone in the middle of a call.
  static void SetDisplayLossAction(std::function<void()> action);
  // True once the connection to the display server has closed (X11); the
  // window and SDL must then be left alone.
  bool DisplayGone();
  // True once the window was destroyed from outside (X11): `event` may be
  // the window's DestroyNotify, or an X error on the window was seen.
  bool WindowDestroyed(const SDL_Event& event);
  bool WindowDestroyed();
  void ToggleFullscreen();
  void SetKeyboardGrab(bool grab);
  bool keyboardGrab() const { return grab_; }
  uint32_t windowId() const { return SDL_GetWindowID(window_); }
  // Where a point in the window's coordinates (as SDL's mouse events give
  // them) falls on the picture, as shares 0..1 of its width and height;
  // false outside it.
  bool PointOnPicture(int x, int y, double& across, double& down) const;
  // How the window is drawn, for the frame log.
  std::string rendererName() const;

 private:
  SdlDisplay(DisplaySettings settings, SDL_Window* window);
  // Sizes and centres the window in the usable desktop, frame included.
  void PlaceWindow();
  SDL_Rect UsableBounds() const;
  // Scales the picture into the window surface; `whole`: the black around
  // it and the whole window too.
  void Draw(bool whole);
  static unsigned long WatchedWindow();
  static bool XWindowGone();

  // What the scaler was set up for.
  struct Layout {
    int width = 0;
    int height = 0;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    Box box;
    const SDL_Surface* surface = nullptr;
    friend bool operator==(const Layout&, const Layout&) = default;
  };

  DisplaySettings settings_;
  SDL_Window* window_ = nullptr;
  int width_ = 0;  // the mode's picture
  int height_ = 0;
  std::vector<uint32_t> source_;  // its pixels
  PictureScaler scaler_;
  Layout layout_;
  std::vector<uint32_t> scaled_;  // for surfaces of other pixel formats
  std::string title_;
  bool grab_ = true;
  int connectionFd_ = -1;
  bool gone_ = false;
  bool destroyed_ = false;
};

}  // namespace frontend
