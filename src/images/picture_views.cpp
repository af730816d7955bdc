// The picture views: each is its decoder run into a PictureScreen, then the
// view's end. A damaged file shows what was decoded of it and a refused one
// leaves the text screen; either way the view ends on a key as any other.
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

// The frames after the first, for a GIF that fits its screen (a larger one
// is panned instead).
std::optional<ViewResult> AnimateGif(std::string_view fileName, PictureScreen& screen) {
  if (screen.pan().IsHeld() || !screen.device().IsOpen) return std::nullopt;
  return PlayGifAnimation(fileName, screen.device(),
                          GifPlacement{screen.originX(), screen.originY()});
}

}  // namespace

ViewResult ViewGifFile(std::string_view fileName, ViewSession& session) {
  PictureScreen screen(ChooseAvailableMode);
  SavePalette();
  const GifStatus status = DecodeGifFile(fileName, screen, session.gifPalette);
  static_cast<void>(status);  // every status ends the view the same way
  return FinishView(screen, AnimateGif, fileName);
}

ViewResult ViewPcxFile(std::string_view fileName, ViewSession& /*session*/) {
  PictureScreen screen(ChoosePcxMode);
  SavePalette();
  const PcxStatus status = DecodePcxFile(fileName, screen);
  static_cast<void>(status);
  return FinishView(screen);
}

ViewResult ViewBmpFile(std::string_view fileName, ViewSession& /*session*/) {
  PictureScreen screen(ChooseAvailableMode);
  SavePalette();
  const BmpStatus status = DecodeBmpFile(fileName, screen);
  static_cast<void>(status);
  return FinishView(screen);
}

ViewResult ViewPngFile(std::string_view fileName, ViewSession& /*session*/) {
  PictureScreen screen(ChooseAvailableMode);
  SavePalette();
  const PngStatus status = DecodePngFile(fileName, screen);
  static_cast<void>(status);
  return FinishView(screen);
}

ViewResult ViewJpegFile(std::string_view fileName, ViewSession& /*session*/) {
  PictureScreen screen(ChooseAvailableMode);
  SavePalette();
  const JpegStatus status = DecodeJpegFile(fileName, screen);
  static_cast<void>(status);
  return FinishView(screen);
}

}  // namespace zirconia
