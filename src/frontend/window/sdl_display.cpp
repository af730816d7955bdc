// Window and its surface; the desktop decides the window's size, the
// window's size and the mode the picture's place.
#include "frontend/window/sdl_display.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "frontend/display_geometry.h"
#include "frontend/exit_codes.h"

// Last: the X headers define macros (None, Bool ...) that clash with names
// elsewhere.
#include <SDL_syswm.h>

namespace frontend {
namespace {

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

// The X window that destroying from outside ends the run for, and whether
// the X server said it is gone (an error naming it).
unsigned long& WatchedXWindow() {
  static unsigned long window = 0;
  return window;
}
bool& XWindowDestroyed() {
  static bool destroyed = false;
  return destroyed;
}
int (*&PreviousErrorHandler())(Display*, XErrorEvent*) {
  static int (*previous)(Display*, XErrorEvent*) = nullptr;
  return previous;
}

// Requests on the window after it was destroyed from outside (xdotool
// windowclose, a window manager) fail with BadWindow or BadDrawable; Xlib's
// default handler would end the process with exit code 1. Those are noted,
// and the run ends as a close does; any other error goes on as before.
int OnXError(Display* display, XErrorEvent* error) {
  constexpr unsigned char kBadWindow = 3;
  constexpr unsigned char kBadDrawable = 9;
  if ((error->error_code == kBadWindow || error->error_code == kBadDrawable) &&
      (error->resourceid == WatchedXWindow() || XWindowDestroyed())) {
    XWindowDestroyed() = true;
    return 0;
  }
  if (PreviousErrorHandler() != nullptr) return PreviousErrorHandler()(display, error);
  return 0;
}

// SDL loads libX11 itself; its handler setters are looked up in the loaded
// library so that the front end needs no link against it.
void InstallXlibHandlers(unsigned long window) {
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using Setter = int (*(*)(int (*)(Display*)))(Display*);
  auto setter = reinterpret_cast<Setter>(dlsym(x11, "XSetIOErrorHandler"));
  if (setter != nullptr) setter(OnDisplayLost);
  using ErrorSetter = int (*(*)(int (*)(Display*, XErrorEvent*)))(Display*, XErrorEvent*);
  auto errorSetter = reinterpret_cast<ErrorSetter>(dlsym(x11, "XSetErrorHandler"));
  if (errorSetter != nullptr) {
    WatchedXWindow() = window;
    XWindowDestroyed() = false;
    auto previous = errorSetter(OnXError);
    if (previous != OnXError) PreviousErrorHandler() = previous;
  }
  dlclose(x11);
}

}  // namespace

unsigned long SdlDisplay::WatchedWindow() {
  return WatchedXWindow();
}

bool SdlDisplay::XWindowGone() {
  return XWindowDestroyed();
}

void SdlDisplay::SetDisplayLossAction(std::function<void()> action) {
  DisplayLossAction() = std::move(action);
}

std::unique_ptr<SdlDisplay> SdlDisplay::Open(const DisplaySettings& settings, std::string& error) {
  SDL_SetHint(SDL_HINT_GRAB_KEYBOARD, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Under X11 the window surface is the system's own image (a shared-memory
  // image), not a texture of a GL renderer: no GL context to start. Other
  // drivers (Wayland) have no such image and keep SDL's own choice.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string(driver) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Shown first at a provisional size: the frame the window manager adds is
  // known only once the window is on the screen.
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  SDL_Window* window = SDL_CreateWindow("ZiRCoNiA", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kTextHeight * 4 / 3, kTextHeight, flags);
  if (window == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlDisplay> display(new SdlDisplay(settings, window));
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    display->connectionFd_ = ConnectionNumber(info.info.x11.display);
    InstallXlibHandlers(info.info.x11.window);
    // The window's DestroyNotify arrives as a window-manager event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  SDL_ShowWindow(window);
  display->PlaceWindow();
  if (settings.fullscreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  display->SetKeyboardGrab(true);
  return display;
}

SdlDisplay::SdlDisplay(DisplaySettings settings, SDL_Window* window)
    : settings_(settings), window_(window) {}

SdlDisplay::~SdlDisplay() {
  // Without its display every SDL call would talk to a closed connection.
  if (gone_ || destroyed_) return;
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

void SdlDisplay::Show(const platform::RgbImage& picture, const std::string& title) {
  if (picture.width <= 0 || picture.height <= 0) return;
  width_ = picture.width;
  height_ = picture.height;
  source_ = picture.pixels;
  if (title != title_) {
    title_ = title;
    SDL_SetWindowTitle(window_, title_.c_str());
  }
  Draw(false);
}

bool SdlDisplay::PointOnPicture(int x, int y, double& across, double& down) const {
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  // The picture is drawn into the window's surface, in its pixels.
  SDL_Surface* surface = destroyed_ ? nullptr : SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  const int outputWidth = surface->w, outputHeight = surface->h;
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
  Draw(true);
}

// The picture is scaled on the CPU straight into the window's surface (a
// shared-memory image under X11), each window pixel written once; the
// black around it is written only when the window or the picture's place
// changed, and only the picture's box goes to the screen otherwise. Under
// a software rasteriser this costs a small part of what a GPU-style
// textured draw of the whole window does, and nothing has to be compiled
// at start-up.
void SdlDisplay::Draw(bool whole) {
  if (destroyed_ || width_ <= 0 || source_.empty()) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
  Placement placement = PlacePicture(width_, height_, surface->w, surface->h);
  const Box& box = placement.box;
  if (box.width <= 0 || box.height <= 0) return;
  const int across = WideningFactor(width_, box.width);
  const int down = std::max(1, placement.lineFactor);
  const bool sharp = placement.lineFactor > 0 && box.width == width_ * across;
  const Layout layout{width_, height_, surface->w, surface->h, box, surface};
  if (!(layout == layout_)) {
    scaler_.Configure(width_, height_, across, down, box.width, box.height, !sharp);
    layout_ = layout;
    whole = true;
  }
  const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                      surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (direct) {
    auto* pixels = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(box.y) * surface->pitch + box.x * 4;
    scaler_.Scale(source_.data(), reinterpret_cast<uint32_t*>(pixels), surface->pitch / 4);
  } else {
    // Another pixel format (a 16-bit display, say): scaled here, converted
    // into the surface.
    scaled_.resize(static_cast<std::size_t>(box.width) * box.height);
    scaler_.Scale(source_.data(), scaled_.data(), box.width);
    auto* pixels = static_cast<uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(box.y) * surface->pitch +
                   box.x * surface->format->BytesPerPixel;
    SDL_ConvertPixels(box.width, box.height, SDL_PIXELFORMAT_RGB888, scaled_.data(), box.width * 4,
                      surface->format->format, pixels, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_Rect rect{box.x, box.y, box.width, box.height};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
}

std::string SdlDisplay::rendererName() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  return std::string("window surface, CPU scaling (") + (driver != nullptr ? driver : "?") + ")";
}

bool SdlDisplay::WindowDestroyed(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return destroyed_;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == WatchedWindow()) destroyed_ = true;
  return destroyed_ || XWindowGone();
}

bool SdlDisplay::WindowDestroyed() {
  if (XWindowGone()) destroyed_ = true;
  return destroyed_;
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
