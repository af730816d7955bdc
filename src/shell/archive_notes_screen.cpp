// The archive notes screen: the pack's own text drawn as data (CP437 art,
// whose bytes never act as screen codes), line by line, as much as fits.
#include "shell/archive_notes_screen.h"

#include <string>
#include <vector>

#include "platform/pc.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

constexpr uint8_t kFrameAttribute = 0x03;
constexpr uint8_t kTitleAttribute = 0x2F;
constexpr uint8_t kLabelAttribute = 0x0C;
constexpr uint8_t kTextAttribute = 0x07;
constexpr uint8_t kNoteAttribute = 0x08;
constexpr uint16_t kFirstRow = 3;
constexpr uint16_t kLastRow = 23;
constexpr std::size_t kWidth = 78;

// The text's lines, split at CR, LF or both, each cut to the screen.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else if (c != 0x1A && lines.back().size() < kWidth) {
      lines.back().push_back(c);
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

bool ShowArchiveNotes(std::string_view directoryName) {
  platform::ArchiveNotes notes;
  if (platform::ReadArchiveNotes(directoryName, notes) != platform::DosError::None) return false;
  RunFade(FadeDirection::Out, 25, false);
  platform::ClearScreen();
  RunFade(FadeDirection::In, 25, false);
  std::string top(80, static_cast<char>(0xCD));
  PutText(top, 1, 1, kFrameAttribute);
  PutText(top, 1, 24, kFrameAttribute);
  PutData(" p a c k   " + std::string(directoryName) + " ", 4, 1, kTitleAttribute);
  uint16_t row = kFirstRow;
  auto section = [&row](const char* label, const std::string& text) {
    if (text.empty() || row > kLastRow) return;
    PutText(label, 2, row++, kLabelAttribute);
    for (const std::string& line : LinesOf(text)) {
      if (row > kLastRow) return;
      PutData(line, 2, row++, kTextAttribute);
    }
    ++row;
  };
  section("file_id.diz", notes.description);
  section("comment", notes.comment);
  if (notes.damaged || notes.cut) {
    section("listing", notes.damaged ? "damaged: what could be read is listed"
                                     : "cut short at a bound: what was read is listed");
  } else if (row == kFirstRow) {
    PutText("the pack says nothing of itself", 2, row, kLabelAttribute);
  }
  PutText("press any key", 4, 25, kNoteAttribute);
  if (platform::ReadKey() == 0) platform::ReadKey();
  RunFade(FadeDirection::Out, 25, false);
  return true;
}

}  // namespace zirconia
