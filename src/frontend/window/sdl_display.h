// The SDL window that shows the adapter's picture. The window is sized once,
// to fit the usable desktop with its frame, and keeps its size and place
// when the mode changes; the picture inside is placed by display_geometry.h:
// the mode's aspect, each scan line the same whole number of screen lines,
// letterboxed or pillarboxed, never stretched. A streaming texture of the
// mode's own size is widened and heightened by whole factors with
// nearest-neighbour pixels into a target texture, which a smooth scale then
// brings to the picture's width (its height is already exact).
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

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
  // The SDL render driver drawing the window ("opengl", "software" ...).
  std::string rendererName() const;

 private:
  SdlDisplay(DisplaySettings settings, SDL_Window* window, SDL_Renderer* renderer);
  // Sizes and centres the window in the usable desktop, frame included.
  void PlaceWindow();
  SDL_Rect UsableBounds() const;
  // A new texture for a picture of this size.
  void NewPictureTexture(int width, int height);
  // The target texture for the widened picture, made again when its size
  // changes; false when the renderer has no target textures.
  bool PrepareWidened(int width, int height);

  DisplaySettings settings_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* widened_ = nullptr;
  int widenedWidth_ = 0;
  int widenedHeight_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::string title_;
  bool grab_ = true;
  int connectionFd_ = -1;
  bool gone_ = false;
};

}  // namespace frontend
