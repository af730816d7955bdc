// The SDL window that shows the adapter's picture. The window is sized once,
// to fit the usable desktop with its frame, and keeps its size and place
// when the mode changes; the picture inside is placed by display_geometry.h:
// the mode's aspect, each scan line the same whole number of screen lines,
// letterboxed or pillarboxed, never stretched. The mode's picture is widened
// and heightened by whole factors with sharp pixels, and a smooth scale then
// brings it to the picture's width (its height is already exact).
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  void ToggleFullscreen();
  void SetKeyboardGrab(bool grab);
  bool keyboardGrab() const { return grab_; }
  uint32_t windowId() const { return SDL_GetWindowID(window_); }
  // Where a point in the window's coordinates (as SDL's mouse events give
  // them) falls on the picture, as shares 0..1 of its width and height;
  // false outside it.
  bool PointOnPicture(int x, int y, double& across, double& down) const;
  // The SDL render driver drawing the window ("opengl", "software" ...).
  std::string rendererName() const;

 private:
  SdlDisplay(DisplaySettings settings, SDL_Window* window, SDL_Renderer* renderer);
  // Sizes and centres the window in the usable desktop, frame included.
  void PlaceWindow();
  SDL_Rect UsableBounds() const;
  // The streaming texture, made again when its size changes.
  void UseTexture(int width, int height, bool smooth);

  DisplaySettings settings_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  int width_ = 0;  // the mode's picture
  int height_ = 0;
  std::vector<uint32_t> source_;   // its pixels
  std::vector<uint32_t> widened_;  // widened by whole factors
  std::string title_;
  bool grab_ = true;
  int connectionFd_ = -1;
  bool gone_ = false;
};

}  // namespace frontend
