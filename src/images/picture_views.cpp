// The picture views: each is its decoder run into a PictureScreen, then the
// view's end. A damaged file shows what was decoded of it and a refused one
// leaves the text screen; either way the view ends on a key as any other,
// so the status does not change what the view does next.
#include "images/bmp_decoder.h"
#include "images/gif_animation.h"
#include "images/gif_decoder.h"
#include "images/image_views.h"
#include "images/jpeg_decoder.h"
#include "images/pcx_decoder.h"
#include "images/png_decoder.h"
#include "images/view_frame.h"

namespace zirconia {
namespace {

using WhileShown = std::optional<ViewResult> (*)(std::string_view, PictureScreen&);

template <typename Decode>
ViewResult ShowPicture(ViewSession& session, PictureScreen::ModeChoice choose, Decode decode,
                       WhileShown whileShown = nullptr, std::string_view fileName = {}) {
  PictureScreen screen(choose);
  SavePalette();
  static_cast<void>(decode(screen));
  // A panned picture follows the slideshow itself; an animation, which may
  // loop for ever, stays on its first frame for the slideshow's seconds.
  screen.pan().FollowSession(session);
  if (session.slideshow.running) whileShown = nullptr;
  return FinishView(screen, session, whileShown, fileName);
}

// The frames after the first, for a GIF that fits its screen (a larger one
// is panned instead).
std::optional<ViewResult> AnimateGif(std::string_view fileName, PictureScreen& screen) {
  if (screen.pan().IsHeld() || !screen.device().IsOpen) return std::nullopt;
  return PlayGifAnimation(fileName, screen.device(),
                          GifPlacement{screen.originX(), screen.originY()});
}

}  // namespace

ViewResult ViewGifFile(std::string_view fileName, ViewSession& session) {
  return ShowPicture(
      session, ChooseAvailableMode,
      [&](PictureSink& sink) { return DecodeGifFile(fileName, sink, session.gifPalette); },
      AnimateGif, fileName);
}

ViewResult ViewPcxFile(std::string_view fileName, ViewSession& session) {
  return ShowPicture(session, ChoosePcxMode,
                     [&](PictureSink& sink) { return DecodePcxFile(fileName, sink); });
}

ViewResult ViewBmpFile(std::string_view fileName, ViewSession& session) {
  return ShowPicture(session, ChooseAvailableMode,
                     [&](PictureSink& sink) { return DecodeBmpFile(fileName, sink); });
}

ViewResult ViewPngFile(std::string_view fileName, ViewSession& session) {
  return ShowPicture(session, ChooseAvailableMode,
                     [&](PictureSink& sink) { return DecodePngFile(fileName, sink); });
}

ViewResult ViewJpegFile(std::string_view fileName, ViewSession& session) {
  return ShowPicture(session, ChooseAvailableMode,
                     [&](PictureSink& sink) { return DecodeJpegFile(fileName, sink); });
}

}  // namespace zirconia
