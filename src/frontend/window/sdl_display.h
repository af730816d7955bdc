// The SDL window that shows the adapter's picture: a streaming texture of
// the mode's own size, drawn with nearest-neighbour pixels at 4:3 into a
// window an integer factor wider than the mode, letterboxed in full screen.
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

  // Shows `picture`; a new geometry resizes the window first.
  void Show(const platform::RgbImage& picture, const std::string& title);
  // Shows the last picture again (after the window was exposed or resized).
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
  void Resize(int width, int height);
  void FitWindow();
  int ScaleFor(int width, int aspectHeight) const;
  SDL_Rect UsableBounds() const;

  DisplaySettings settings_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::string title_;
  bool grab_ = true;
  int connectionFd_ = -1;
  bool gone_ = false;
};

}  // namespace frontend
