// Window, renderer and textures; the desktop decides the window's size, the
// window's size and the mode the picture's place.
#include "frontend/window/sdl_display.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "frontend/exit_codes.h"
#include "frontend/window/display_geometry.h"

// Last: the X headers define macros (None, Bool ...) that clash with names
// elsewhere.
#include <SDL_syswm.h>

namespace frontend {
namespace {

constexpr int kTextWidth = 720;
constexpr int kTextHeight = 400;

// How long to wait for the window manager to tell the frame it puts around
// the window; a desktop without one never does.
constexpr int kFrameWaitMs = 300;

// What to do when Xlib finds the display gone; Xlib ends the process
// after its I/O error handler in any case.
std::function<void()>& DisplayLossAction() {
  static std::function<void()> action;
  return action;
}

int OnDisplayLost(Display*) {
  if (DisplayLossAction()) DisplayLossAction()();
  _exit(kExitNoDisplay);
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
  SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Shown first at a provisional size: the frame the window manager adds is
  // known only once the window is on the screen.
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  SDL_Window* window = SDL_CreateWindow("ZiRCoNiA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kTextHeight * 4 / 3, kTextHeight, flags);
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
  SDL_ShowWindow(window);
  display->PlaceWindow();
  if (settings.fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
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

void SdlDisplay::PlaceWindow() {
  Frame frame;
  int waited = 0;
  for (;;) {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) !=
        0) {
      frame = Frame{};
      break;
    }
    if (frame.top + frame.left + frame.bottom + frame.right > 0 || waited >= kFrameWaitMs) break;
    SDL_Delay(10);
    waited += 10;
  }
  SDL_Rect usable = UsableBounds();
  Box client =
      frontend::PlaceWindow(Box{usable.x, usable.y, usable.w, usable.h}, frame, settings_.scale);
  SDL_SetWindowSize(window_, client.width, client.height);
  SDL_SetWindowPosition(window_, client.x, client.y);
}

void SdlDisplay::UseTexture(int width, int height, bool smooth) {
  if (texture_ == nullptr || width != textureWidth_ || height != textureHeight_) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    textureWidth_ = width;
    textureHeight_ = height;
  }
  if (texture_ != nullptr)
    SDL_SetTextureScaleMode(texture_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void SdlDisplay::Show(const platform::RgbImage& picture, const std::string& title) {
  if (picture.width <= 0 || picture.height <= 0) return;
  width_ = picture.width;
  height_ = picture.height;
  source_ = picture.pixels;
  if (title != title_) {
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
  }
  Redraw();
}

bool SdlDisplay::PointOnPicture(int x, int y, double& across, double& down) const {
  int outputWidth = 0, outputHeight = 0, windowWidth = 0, windowHeight = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) return false;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  if (windowWidth <= 0 || windowHeight <= 0 || width_ <= 0 || height_ <= 0) return false;
  const Box box = PlacePicture(width_, height_, outputWidth, outputHeight).box;
  if (box.width <= 0 || box.height <= 0) return false;
  const double pixelX = x * double(outputWidth) / windowWidth;
  const double pixelY = y * double(outputHeight) / windowHeight;
  across = (pixelX - box.x) / box.width;
  down = (pixelY - box.y) / box.height;
  return across >= 0 && across < 1 && down >= 0 && down < 1;
}

void SdlDisplay::Redraw() {
  int outputWidth = 0, outputHeight = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight) != 0) return;
  Placement placement = PlacePicture(width_, height_, outputWidth, outputHeight);
  const Box& box = placement.box;
  SDL_Rect target{box.x, box.y, box.width, box.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (box.width > 0 && !source_.empty()) {
    // Whole factors first, sharp: the height becomes exactly the box's when
    // the box has whole lines per scan line, and the width the next whole
    // multiple at or above the box's. A smooth scale then narrows it to the
    // box (and shrinks both ways when the window is smaller than the mode),
    // so no column comes out wider than its neighbour. Whole factors both
    // ways (640x480 at two lines per line, say) need no smooth scale, and
    // the GPU's sharp copy does them from the mode's own pixels.
    int across = WideningFactor(width_, box.width);
    int down = std::max(1, placement.lineFactor);
    bool whole = placement.lineFactor > 0 && box.width == width_ * across;
    if (whole || (across == 1 && down == 1)) {
      UseTexture(width_, height_, !whole);
      if (texture_ != nullptr) SDL_UpdateTexture(texture_, nullptr, source_.data(), width_ * 4);
    } else {
      // Widened here rather than in a second GPU pass: under a software
      // rasteriser that pass costs more than these copies.
      int wideWidth = width_ * across;
      widened_.resize(static_cast<std::size_t>(wideWidth) * height_ * down);
      uint32_t* out = widened_.data();
      for (int y = 0; y < height_; ++y) {
        const uint32_t* in = source_.data() + static_cast<std::size_t>(y) * width_;
        uint32_t* row = out;
        for (int x = 0; x < width_; ++x)
          for (int i = 0; i < across; ++i) *out++ = in[x];
        for (int i = 1; i < down; ++i, out += wideWidth) std::copy(row, row + wideWidth, out);
      }
      UseTexture(wideWidth, height_ * down, true);
      if (texture_ != nullptr) SDL_UpdateTexture(texture_, nullptr, widened_.data(), wideWidth * 4);
    }
    if (texture_ != nullptr) SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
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
  Redraw();
}

void SdlDisplay::SetKeyboardGrab(bool grab) {
  grab_ = grab;
  SDL_SetWindowKeyboardGrab(window_, grab ? SDL_TRUE : SDL_FALSE);
}

}  // namespace frontend
