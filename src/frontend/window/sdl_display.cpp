// Window, renderer and texture; the picture's geometry decides the size.
#include "frontend/window/sdl_display.h"

#include <algorithm>

namespace frontend {
namespace {

// The height a 4:3 monitor gives a picture of this width.
int AspectHeight(int width) { return width * 3 / 4; }

constexpr int kDefaultWidth = 720;
constexpr int kDefaultHeight = 400;

}  // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::Open(const DisplaySettings& settings, std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  uint32_t flags = SDL_WINDOW_RESIZABLE | (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_Window* window = SDL_CreateWindow("ZiRCoNiA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kDefaultWidth, AspectHeight(kDefaultWidth), flags);
  if (window == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  std::unique_ptr<SdlDisplay> display(new SdlDisplay(settings, window, renderer));
  display->Resize(kDefaultWidth, kDefaultHeight);
  display->SetKeyboardGrab(true);
  return display;
}

SdlDisplay::SdlDisplay(DisplaySettings settings, SDL_Window* window, SDL_Renderer* renderer)
    : settings_(settings), window_(window), renderer_(renderer) {}

SdlDisplay::~SdlDisplay() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

SDL_Rect SdlDisplay::UsableBounds() const {
  SDL_Rect usable{0, 0, 1024, 768};
  int index = SDL_GetWindowDisplayIndex(window_);
  if (index < 0 || SDL_GetDisplayUsableBounds(index, &usable) != 0) usable = SDL_Rect{0, 0, 1024, 768};
  return usable;
}

int SdlDisplay::ScaleFor(int width, int aspectHeight) const {
  if (settings_.scale > 0) return settings_.scale;
  SDL_Rect usable = UsableBounds();
  int fit = std::min(usable.w / std::max(width, 1), usable.h / std::max(aspectHeight, 1));
  return std::max(fit, 1);
}

void SdlDisplay::Resize(int width, int height) {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  width_ = width;
  height_ = height;
  FitWindow();
}

void SdlDisplay::FitWindow() {
  int aspectHeight = AspectHeight(width_);
  SDL_RenderSetLogicalSize(renderer_, width_, aspectHeight);
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
    int scale = ScaleFor(width_, aspectHeight);
    int windowWidth = width_ * scale;
    int windowHeight = aspectHeight * scale;
    SDL_SetWindowSize(window_, windowWidth, windowHeight);
    // A window that grew past the desktop's edge comes back onto it.
    SDL_Rect usable = UsableBounds();
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    if (x < usable.x || y < usable.y || x + windowWidth > usable.x + usable.w ||
        y + windowHeight > usable.y + usable.h) {
      x = usable.x + std::max(0, (usable.w - windowWidth) / 2);
      y = usable.y + std::max(0, (usable.h - windowHeight) / 2);
      SDL_SetWindowPosition(window_, x, y);
    }
  }
}

void SdlDisplay::Show(const RgbPicture& picture, const std::string& title) {
  if (picture.width <= 0 || picture.height <= 0) return;
  if (picture.width != width_ || picture.height != height_) Resize(picture.width, picture.height);
  if (title != title_) {
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
  }
  if (texture_ != nullptr) SDL_UpdateTexture(texture_, nullptr, picture.rgb.data(), picture.width * 3);
  Redraw();
}

void SdlDisplay::Redraw() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlDisplay::ToggleFullscreen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full) FitWindow();
  Redraw();
}

void SdlDisplay::SetKeyboardGrab(bool grab) {
  grab_ = grab;
  SDL_SetWindowKeyboardGrab(window_, grab ? SDL_TRUE : SDL_FALSE);
}

}  // namespace frontend
