// The picture views: each is its decoder run into a PictureScreen, then the
// view's end. A damaged file shows what was decoded of it and a refused one
// leaves the text screen; either way the view ends on a key as any other,
// so the status does not change what the view does next.
#include "images/bmp_decoder.h"
#include "images/gif_decoder.h"
#include "images/image_views.h"
#include "images/pcx_decoder.h"
#include "images/view_frame.h"

namespace zirconia {
namespace {

template <typename Decode>
ViewResult ShowPicture(PictureScreen::ModeChoice choose, Decode decode) {
  PictureScreen screen(choose);
  SavePalette();
  static_cast<void>(decode(screen));
  return FinishView(screen.device());
}

}  // namespace

ViewResult ViewGifFile(std::string_view fileName, ViewSession& session) {
  return ShowPicture(ChooseAvailableMode, [&](PictureSink& sink) {
    return DecodeGifFile(fileName, sink, session.gifPalette);
  });
}

ViewResult ViewPcxFile(std::string_view fileName, ViewSession& /*session*/) {
  return ShowPicture(ChoosePcxMode,
                     [&](PictureSink& sink) { return DecodePcxFile(fileName, sink); });
}

ViewResult ViewBmpFile(std::string_view fileName, ViewSession& /*session*/) {
  return ShowPicture(ChooseAvailableMode,
                     [&](PictureSink& sink) { return DecodeBmpFile(fileName, sink); });
}

}  // namespace zirconia
