// Window, renderer and texture; the picture's geometry decides the size.
#include "frontend/window/sdl_display.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

// Last: the X headers define macros (None, Bool ...) that clash with names
// elsewhere.
#include <SDL_syswm.h>

namespace frontend {
namespace {

// The height a 4:3 monitor gives a picture of this width.
int AspectHeight(int width) {
  return width * 3 / 4;
}

constexpr int kDefaultWidth = 720;
constexpr int kDefaultHeight = 400;

// What to do when Xlib finds the display gone; Xlib ends the process
// after its I/O error handler in any case.
std::function<void()>& DisplayLossAction() {
  static std::function<void()> action;
  return action;
}

int OnDisplayLost(Display*) {
  if (DisplayLossAction()) DisplayLossAction()();
  _exit(1);
}

// SDL loads libX11 itself; its handler setter is looked up in the loaded
// library so that the front end needs no link against it.
void InstallXlibLossHandler() {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using Setter = int (*(*)(int (*)(Display*)))(Display*);
  auto setter = reinterpret_cast<Setter>(dlsym(x11, "XSetIOErrorHandler"));
  if (setter != nullptr) setter(OnDisplayLost);
  dlclose(x11);
}

}  // namespace

void SdlDisplay::SetDisplayLossAction(std::function<void()> action) {
  DisplayLossAction() = std::move(action);
}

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
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    display->connectionFd_ = ConnectionNumber(info.info.x11.display);
    InstallXlibLossHandler();
  }
  display->Resize(kDefaultWidth, kDefaultHeight);
  display->SetKeyboardGrab(true);
  return display;
}

SdlDisplay::SdlDisplay(DisplaySettings settings, SDL_Window* window, SDL_Renderer* renderer)
    : settings_(settings), window_(window), renderer_(renderer) {}

SdlDisplay::~SdlDisplay() {
  // Without its display every SDL call would talk to a closed connection.
  if (gone_) return;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

SDL_Rect SdlDisplay::UsableBounds() const {
  SDL_Rect usable{0, 0, 1024, 768};
  int index = SDL_GetWindowDisplayIndex(window_);
  if (index < 0 || SDL_GetDisplayUsableBounds(index, &usable) != 0)
    usable = SDL_Rect{0, 0, 1024, 768};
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
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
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
    int currentWidth = 0, currentHeight = 0;
    SDL_GetWindowSize(window_, &currentWidth, &currentHeight);
    if (currentWidth == windowWidth && currentHeight == windowHeight) return;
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

void SdlDisplay::Show(const platform::RgbImage& picture, const std::string& title) {
  if (picture.width <= 0 || picture.height <= 0) return;
  if (picture.width != width_ || picture.height != height_) Resize(picture.width, picture.height);
  if (title != title_) {
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
  }
  if (texture_ != nullptr)
    SDL_UpdateTexture(texture_, nullptr, picture.pixels.data(), picture.width * 4);
  Redraw();
}

void SdlDisplay::Redraw() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

std::string SdlDisplay::rendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0 || info.name == nullptr) return "unknown";
  return info.name;
}

bool SdlDisplay::DisplayGone() {
  if (gone_) return true;
  if (connectionFd_ < 0) return false;
  pollfd connection{connectionFd_, POLLIN, 0};
  if (poll(&connection, 1, 0) <= 0) return false;
  if ((connection.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    gone_ = true;
  } else if ((connection.revents & POLLIN) != 0) {
    // Readable with nothing to read: the server closed the connection.
    char byte = 0;
    gone_ = recv(connectionFd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }
  return gone_;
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
