// The render program; see render_program.h.
#include "render/render_program.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "ansi/keyboard_state.h"
#include "graphics/display_modes.h"
#include "images/bmp_decoder.h"
#include "images/gif_decoder.h"
#include "images/pcx_decoder.h"
#include "images/view_frame.h"
#include "platform/pc.h"
#include "run/run_bound.h"
#include "sauce/sauce.h"
#include "shell/program.h"
#include "shell/view_registry.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"
#include "xms/xms.h"

namespace zirconia {
namespace {

constexpr uint16_t kScreenColumns = 80;
constexpr int kDeepestWalk = 16;  // directory levels below the start
// Rows of the first try at a text page. Most pieces fit, and a page sized
// to all of XMS costs its blank rows in moves; one that fills the first
// try is loaded again as tall as XMS holds, as the viewer's Big load does.
constexpr int32_t kFirstTryRows = 2000;

// What the strip copier tells the file's renderer.
struct RenderState {
  int32_t rowLimit = 0;     // the page's rows in this try; 0 for as many as XMS holds
  bool pageFilled = false;  // the try's page was full: the piece may go on below it
};
RunBound<RenderState> renderState;

std::string Number(int64_t value) {
  return std::to_string(value);
}

// The SAUCE record's fields as notes, for the host's metadata.
void NoteSauce(std::string_view fileName) {
  const std::optional<SauceRecord> record = ReadSauce(fileName);
  if (!record) return;
  platform::CaptureNote("sauce.title", record->Text(kSauceTitleOffset, kSauceTitleBytes));
  platform::CaptureNote("sauce.author", record->Text(kSauceAuthorOffset, kSauceAuthorBytes));
  platform::CaptureNote("sauce.group", record->Text(kSauceGroupOffset, kSauceGroupBytes));
  platform::CaptureNote("sauce.date", record->Text(kSauceDateOffset, kSauceDateBytes));
  platform::CaptureNote("sauce.datatype", Number(record->DataType()));
  platform::CaptureNote("sauce.filetype", Number(record->FileType()));
  platform::CaptureNote("sauce.tinfo1", Number(record->TInfo1()));
  platform::CaptureNote("sauce.tinfo2", Number(record->TInfo2()));
  platform::CaptureNote("sauce.tinfo3", Number(record->TInfo3()));
  platform::CaptureNote("sauce.tinfo4", Number(record->TInfo4()));
  platform::CaptureNote("sauce.flags", Number(record->Flags()));
  platform::CaptureNote("sauce.font", record->FontName());
}

// A sink that shows the picture as the picture view does and remembers its size.
class MeasuredScreen final : public PictureSink {
 public:
  explicit MeasuredScreen(PictureScreen::ModeChoice choose) : choose_(choose), screen_(choose) {}
  bool Begin(const PictureInfo& info) override {
    info_ = info;
    begun_ = screen_.Begin(info);
    return begun_;
  }
  void PutRow(uint16_t row, const uint8_t* pixels, uint16_t count) override {
    screen_.PutRow(row, pixels, count);
  }
  const PictureInfo& info() const { return info_; }
  bool begun() const { return begun_; }
  const ModeEntry& mode() const { return choose_(info_.width, info_.height); }
  GraphicsDevice& device() { return screen_.device(); }

 private:
  PictureScreen::ModeChoice choose_;
  PictureScreen screen_;
  PictureInfo info_;
  bool begun_ = false;
};

template <typename Decode>
void RenderPicture(PictureScreen::ModeChoice choose, Decode decode) {
  MeasuredScreen screen(choose);
  SavePalette();
  const std::string_view status = decode(screen);
  if (screen.begun()) {
    const ModeEntry& mode = screen.mode();
    platform::CaptureNote("unit", "pixels");
    platform::CaptureNote("columns", Number(screen.info().width));
    platform::CaptureNote("rows", Number(screen.info().height));
    platform::CaptureNote("origin-x", Number(CentredOrigin(mode.Width, screen.info().width)));
    platform::CaptureNote("origin-y", Number(CentredOrigin(mode.Height, screen.info().height)));
    platform::CaptureScreen(0, 0);
    screen.device().Done();
    platform::CaptureDone("");
  } else {
    platform::CaptureDone(status.empty() ? "not a picture" : status);
  }
  RestorePalette();
}

// One file of the current directory, chosen and loaded as the selector
// opens it.
void RenderFile(const std::string& name, ViewSession& session) {
  platform::CaptureNote("name", name);
  std::array<uint8_t, kHeadBytes> head{};
  const std::size_t headBytes = ReadHead(name, head);
  const std::optional<SauceRecord> record = ReadSauce(name);
  const FileFacts facts{name, std::span<const uint8_t>(head.data(), headBytes), record.has_value(),
                        record ? record->DataType() : uint8_t{0},
                        record ? record->FileType() : uint8_t{0}};
  const ViewerEntry& viewer = ChooseViewer(facts);
  platform::CaptureNote("format", viewer.name);
  NoteSauce(name);
  if (viewer.name == "GIF") {
    RenderPicture(ChooseAvailableMode, [&](PictureSink& sink) {
      return GifStatusText(DecodeGifFile(name, sink, session.gifPalette));
    });
  } else if (viewer.name == "PCX") {
    RenderPicture(ChoosePcxMode,
                  [&](PictureSink& sink) { return PcxStatusText(DecodePcxFile(name, sink)); });
  } else if (viewer.name == "BMP") {
    RenderPicture(ChooseAvailableMode,
                  [&](PictureSink& sink) { return BmpStatusText(DecodeBmpFile(name, sink)); });
  } else {
    // The strip copier says Done when it ran; a page refused never gets there.
    ViewSession trial = session;
    trial.settings.load = LoadMode::Fast;
    trial.settings.fastRows = kFirstTryRows;
    *renderState = RenderState{kFirstTryRows, false};
    ViewResult result = viewer.open(name, trial);
    if (renderState->pageFilled) {
      *renderState = RenderState{};
      result = viewer.open(name, session);
    }
    if (result != ViewResult::LeaveProgram) platform::CaptureDone("the page could not be loaded");
  }
}

void RenderDirectory(ViewSession& session, int depth) {
  std::vector<platform::SearchRecord> entries;
  platform::SearchRecord record;
  const uint8_t mask = platform::kAttrDirectory | platform::kAttrReadOnly | platform::kAttrArchive |
                       platform::kAttrHidden | platform::kAttrSystem;
  for (platform::DosError error = platform::FindFirst("*.*", mask, record);
       error == platform::DosError::None; error = platform::FindNext(record)) {
    if (record.name == "." || record.name == "..") continue;
    entries.push_back(record);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const platform::SearchRecord& entry : entries) {
    if ((entry.attributes & platform::kAttrDirectory) == 0) {
      RenderFile(entry.name, session);
    } else if (depth < kDeepestWalk &&
               platform::ChangeDirectory(entry.name) == platform::DosError::None) {
      RenderDirectory(session, depth + 1);
      static_cast<void>(platform::ChangeDirectory(".."));
    }
  }
}

}  // namespace

ViewResult CopyPageToHost(uint16_t handle, int32_t lines, uint16_t pageWidth) {
  RenderState& state = *renderState;
  if (state.rowLimit > 0 && lines >= state.rowLimit) {
    state.pageFilled = true;
    return ViewResult::LeaveProgram;
  }
  const int32_t screenRows = TextRows();
  const int32_t rows = std::max(lines, int32_t{1});
  platform::CaptureNote("unit", "cells");
  platform::CaptureNote("columns", Number(pageWidth));
  platform::CaptureNote("rows", Number(rows));
  platform::CaptureNote("screen-rows", Number(screenRows));
  SetCrtcOffset(kScreenColumns);
  uint8_t* text = platform::TextMemory();
  for (int32_t top = 0; top < rows; top += screenRows) {
    for (int32_t left = 0; left < pageWidth; left += kScreenColumns) {
      const int32_t columns = std::min<int32_t>(kScreenColumns, pageWidth - left);
      for (int32_t row = 0; row < screenRows; ++row) {
        uint8_t* line = text + static_cast<std::ptrdiff_t>(row) * kScreenColumns * 2;
        if (top + row >= lines) {
          std::fill(line, line + kScreenColumns * 2, 0);
          continue;
        }
        const uint32_t offset = static_cast<uint32_t>((int64_t{top + row} * pageWidth + left) * 2);
        XmsRead(handle, offset, platform::AddressOf(line), static_cast<uint32_t>(columns * 2));
      }
      platform::CaptureScreen(left, top);
    }
  }
  platform::CaptureDone("");
  return ViewResult::LeaveProgram;  // not a value the callers look for: it marks a page shown
}

void RenderProgramMain(const RenderRequest& request) {
  StartProgram(true);  // no one watches the fades: only their ends are drawn
  ViewSession session;
  session.settings.load = LoadMode::Big;
  session.settings.ice = request.ice;
  session.settings.cellDots = request.cellDots;
  session.settings.showPage = CopyPageToHost;
  for (std::string name; platform::CaptureNextInput(name);) {
    if (platform::ChangeDirectory(name) == platform::DosError::None) {
      RenderDirectory(session, 0);
    } else {
      RenderFile(name, session);
    }
  }
  platform::EndProgram(0);
}

}  // namespace zirconia
