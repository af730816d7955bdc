// The host's side of the render program: takes the screens the program
// announces through the capture service, puts each piece's picture
// together a band of screens at a time and streams it into a PNG (and a
// thumbnail), so no piece is ever held whole.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/area_thumbnail.h"
#include "frontend/png_stream.h"
#include "platform/capture_service.h"
#include "platform/render/render.h"

namespace platform {
class Machine;
}

namespace frontend {

struct CaptureSettings {
  std::string outputDirectory;  // pictures go below it, mirroring the input tree
  std::string inputRoot;        // host path the mirrored names are taken relative to
  int thumbnailWidth = 0;       // 0: no thumbnail
  int compression = 3;          // zlib level of the PNGs
  // The most bytes one band of screens may take; a wider page is refused.
  std::size_t bandByteLimit = std::size_t{64} << 20;
};

// What became of one piece.
struct PieceResult {
  std::string path;  // relative to the input root, archive members below the archive's name
  std::vector<std::pair<std::string, std::string>> notes;  // what the program said of it
  int pixelWidth = 0;
  int pixelHeight = 0;
  std::vector<std::string> outputs;  // files written, relative to the output directory
  std::string error;                 // empty: rendered
};

class PieceCapture final : public platform::CaptureListener {
 public:
  using PieceDone = std::function<void(PieceResult&&)>;
  PieceCapture(platform::Machine& machine, CaptureSettings settings, PieceDone done);
  ~PieceCapture() override;

  void Note(std::string_view key, std::string_view value) override;
  void Screen(int32_t column, int32_t row) override;
  void Done(std::string_view status) override;
  bool NextInput(std::string& dosName) override { return next_ && next_(dosName); }
  // Who hands out the inputs, and the root the next one's names are taken
  // relative to.
  void SetInputSource(std::function<bool(std::string&)> next) { next_ = std::move(next); }
  void SetInputRoot(const std::string& root) { settings_.inputRoot = root; }
  // Ends a piece the program left unfinished (its run ended early).
  void Abandon(const std::string& why);

 private:
  std::string NoteOf(std::string_view key) const;
  int NumberNote(std::string_view key) const;
  void StartPiece(std::string_view dosName);
  bool OpenOutputs(int width, int height, const std::vector<uint32_t>* palette);
  // A row of RGB, or of indices into palette_ for a text page.
  bool WriteRow(const uint8_t* row);
  void TextScreen(int32_t column, int32_t row);
  void PictureScreen();
  void Fail(const std::string& why);
  void Finish();
  void ReleaseBand();

  platform::Machine& machine_;
  CaptureSettings settings_;
  PieceDone done_;
  std::function<bool(std::string&)> next_;
  bool open_ = false;
  PieceResult piece_;
  platform::RgbImage screen_;
  PngStream png_;
  PngStream thumbnailPng_;
  std::unique_ptr<AreaThumbnail> thumbnail_;
  // One band of screens across the page: the text colours' indices.
  std::vector<uint8_t> band_;
  std::vector<uint32_t> palette_;  // the 16 text colours as the adapter shows them
  bool indexed_ = false;
  std::vector<uint8_t> rgbLine_;  // an indexed row as RGB, for the thumbnail
  int cellWidth_ = 0;
  int cellHeight_ = 0;
};

}  // namespace frontend
