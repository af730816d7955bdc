// The picture views: each is its decoder run into a PictureScreen, then the
// view's end. The decoder's status is checked: a damaged file shows what was
// decoded of it with the status's text over its corner, and a refused one
// leaves the text screen with the file's name and the text; either way the
// view ends on a key as any other.
#include "images/bmp_decoder.h"
#include "images/gif_animation.h"
#include "images/gif_decoder.h"
#include "images/image_views.h"
#include "images/jpeg_decoder.h"
#include "images/pcx_decoder.h"
#include "images/picture_note.h"
#include "images/png_decoder.h"
#include "images/view_frame.h"

namespace zirconia {
namespace {

using WhileShown = std::optional<ViewResult> (*)(std::string_view, PictureScreen&);

// What a decoder's status says to the view: whether the picture is whole,
// and the status's text.
struct DecodeOutcome {
  bool whole = false;
  std::string_view text;
};

template <typename Status>
DecodeOutcome Outcome(Status status, Status whole, std::string_view (*text)(Status)) {
  return DecodeOutcome{status == whole, text(status)};
}

template <typename Decode>
ViewResult ShowPicture(std::string_view fileName, ViewSession& session,
                       PictureScreen::ModeChoice choose, Decode decode,
                       WhileShown whileShown = nullptr) {
  PictureScreen screen(choose);
  SavePalette();
  const DecodeOutcome outcome = decode(screen);
  screen.Complete();
  if (!outcome.whole) {
    if (screen.IsShown()) {
      NoteOnPicture(screen, outcome.text);
    } else {
      NoteOnTextScreen(fileName, outcome.text);
    }
  }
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
      fileName, session, ChooseAvailableMode,
      [&](PictureSink& sink) {
        return Outcome(DecodeGifFile(fileName, sink, session.gifPalette), GifStatus::EndCodeReached,
                       GifStatusText);
      },
      AnimateGif);
}

ViewResult ViewPcxFile(std::string_view fileName, ViewSession& session) {
  return ShowPicture(fileName, session, ChoosePcxMode, [&](PictureSink& sink) {
    return Outcome(DecodePcxFile(fileName, sink), PcxStatus::Ok, PcxStatusText);
  });
}

ViewResult ViewBmpFile(std::string_view fileName, ViewSession& session) {
  return ShowPicture(fileName, session, ChooseAvailableMode, [&](PictureSink& sink) {
    return Outcome(DecodeBmpFile(fileName, sink), BmpStatus::Ok, BmpStatusText);
  });
}

ViewResult ViewPngFile(std::string_view fileName, ViewSession& session) {
  return ShowPicture(fileName, session, ChooseAvailableMode, [&](PictureSink& sink) {
    return Outcome(DecodePngFile(fileName, sink), PngStatus::Ok, PngStatusText);
  });
}

ViewResult ViewJpegFile(std::string_view fileName, ViewSession& session) {
  return ShowPicture(fileName, session, ChooseAvailableMode, [&](PictureSink& sink) {
    return Outcome(DecodeJpegFile(fileName, sink), JpegStatus::Ok, JpegStatusText);
  });
}

}  // namespace zirconia
