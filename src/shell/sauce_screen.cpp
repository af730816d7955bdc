// Tab in the selector: the highlighted file's whole SAUCE record on one
// screen, every field as the record holds it, until any key; comments
// beyond the screen's room scroll with the cursor keys. The record's text
// is drawn as data, so its bytes never act as screen codes.
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "sauce/sauce.h"
#include "shell/names.h"
#include "shell/status_line.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"

namespace zirconia {
namespace {

constexpr uint8_t kFrameAttribute = 0x03;
constexpr uint8_t kTitleAttribute = 0x2F;
constexpr uint8_t kLabelAttribute = 0x0C;
constexpr uint8_t kValueAttribute = 0x0F;
constexpr uint8_t kNoteAttribute = 0x08;
constexpr uint16_t kLabelColumn = 4;
constexpr uint16_t kValueColumn = 20;
constexpr uint16_t kLastRow = 23;
constexpr uint16_t kCommentCountRow = 12;  // below the nine fields from row 3

constexpr std::array<const char*, 9> kDataTypes = {"None",   "Character", "Bitmap",
                                                   "Vector", "Audio",     "BinaryText",
                                                   "XBin",   "Archive",   "Executable"};
constexpr std::array<const char*, 9> kCharacterTypes = {"ASCII",      "ANSi",    "ANSiMation",
                                                        "RIP script", "PCBoard", "Avatar",
                                                        "HTML",       "Source",  "TundraDraw"};
constexpr std::array<const char*, 4> kSpacings = {"legacy", "8 dots", "9 dots", "invalid"};
constexpr std::array<const char*, 4> kAspects = {"legacy", "stretch", "square", "invalid"};

std::string Number(unsigned value) {
  return std::to_string(value);
}

std::string DateText(const SauceRecord& record) {
  const std::string date = record.Text(kSauceDateOffset, kSauceDateBytes);
  bool digits = date.size() == 8;
  for (char c : date) digits = digits && c >= '0' && c <= '9';
  if (!digits) return date;
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

std::string TypeText(const SauceRecord& record) {
  const uint8_t data = record.DataType();
  const uint8_t file = record.FileType();
  std::string text = data < kDataTypes.size() ? kDataTypes[data] : "type " + Number(data);
  text += ", ";
  if (data == 1 && file < kCharacterTypes.size()) {
    text += kCharacterTypes[file];
  } else {
    text += "file type " + Number(file);
  }
  return text;
}

class Sheet {
 public:
  void Line(const char* label, std::string_view value) {
    if (row_ > kLastRow) return;
    PutText(label, kLabelColumn, row_, kLabelAttribute);
    PutData(PadText(value, 58, ' '), kValueColumn, row_, kValueAttribute);
    ++row_;
  }
  void Skip() { ++row_; }
  uint16_t row() const { return row_; }

 private:
  uint16_t row_ = 3;
};

void DrawFrame(std::string_view name) {
  std::string top(80, static_cast<char>(0xCD));
  PutText(top, 1, 1, kFrameAttribute);
  PutText(top, 1, 24, kFrameAttribute);
  const std::string heading = " s a u c e   " + std::string(name) + " ";
  PutData(heading, 4, 1, kTitleAttribute);
}

void DrawRecord(const SauceRecord& record) {
  Sheet sheet;
  sheet.Line("title", record.Text(kSauceTitleOffset, kSauceTitleBytes));
  sheet.Line("author", record.Text(kSauceAuthorOffset, kSauceAuthorBytes));
  sheet.Line("group", record.Text(kSauceGroupOffset, kSauceGroupBytes));
  sheet.Line("date", DateText(record));
  sheet.Line("type", TypeText(record));
  sheet.Line("size", record.FileSize() == 0 ? std::string("0 (left unset)")
                                            : Number(record.FileSize()) + " bytes");
  const bool binary = record.DataType() == 5;
  const unsigned width = binary ? record.FileType() * 2u : record.TInfo1();
  const unsigned height = record.TInfo2();
  sheet.Line("width, height", Number(width) + " x " + Number(height));
  const uint8_t flags = record.Flags();
  sheet.Line("flags", std::string("iCE colours ") + ((flags & kSauceIceFlag) ? "on" : "off") +
                          ", letter spacing " +
                          kSpacings[static_cast<int>(SauceLetterSpacing(flags))] + ", aspect " +
                          kAspects[static_cast<int>(SauceAspectRatio(flags))]);
  sheet.Line("font", record.FontName());
}

// The comment lines below the fields, `shown` of them from `first`, and
// which they are of all.
class CommentPane {
 public:
  CommentPane(std::vector<std::string> lines, uint16_t countRow)
      : lines_(std::move(lines)), countRow_(countRow) {}

  int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
  int32_t Shown() const { return std::min<int32_t>(Count(), kLastRow - countRow_ - 1); }
  int32_t Last() const { return Count() - Shown(); }  // the first line at the end

  void Draw(int32_t first) const {
    std::string count = "none";
    if (Count() > 0)
      count = Number(first + 1) + "-" + Number(first + Shown()) + " of " + Number(Count());
    PutText("comments", kLabelColumn, countRow_, kLabelAttribute);
    PutData(PadText(count, 58, ' '), kValueColumn, countRow_, kValueAttribute);
    for (int32_t i = 0; i < Shown(); ++i) {
      PutData(PadText(lines_[static_cast<std::size_t>(first + i)], kSauceCommentBytes, ' '),
              kLabelColumn, static_cast<uint16_t>(countRow_ + 2 + i), kValueAttribute);
    }
  }

 private:
  std::vector<std::string> lines_;
  uint16_t countRow_;
};

// The next first line for a key, or nothing when the key leaves.
std::optional<int32_t> Scrolled(uint8_t scanCode, int32_t first, const CommentPane& pane) {
  constexpr uint8_t kScanHome = 0x47, kScanUp = 0x48, kScanPgUp = 0x49;
  constexpr uint8_t kScanEnd = 0x4F, kScanDown = 0x50, kScanPgDn = 0x51;
  int32_t next = first;
  switch (scanCode) {
    case kScanUp:
      next = first - 1;
      break;
    case kScanDown:
      next = first + 1;
      break;
    case kScanPgUp:
      next = first - pane.Shown();
      break;
    case kScanPgDn:
      next = first + pane.Shown();
      break;
    case kScanHome:
      next = 0;
      break;
    case kScanEnd:
      next = pane.Last();
      break;
    default:
      return std::nullopt;
  }
  return std::clamp<int32_t>(next, 0, pane.Last());
}

}  // namespace

void ShowSauceRecord(std::string_view fileName) {
  platform::ClearScreen();
  RunFade(FadeDirection::In, 25, false);
  DrawFrame(fileName);
  std::optional<CommentPane> pane;
  {
    DosSource file(fileName);
    if (const std::optional<SauceRecord> record = ReadSauce(file)) {
      DrawRecord(*record);
      pane.emplace(ReadSauceComments(file, *record), kCommentCountRow);
    } else {
      PutText("no SAUCE record", kLabelColumn, 3, kLabelAttribute);
    }
  }
  const bool scrolls = pane && pane->Last() > 0;
  PutText(scrolls ? "Up, Down, PgUp, PgDn, Home, End: the comments; any other key goes back"
                  : "press any key",
          4, 25, kNoteAttribute);
  int32_t first = 0;
  for (;;) {
    if (pane) pane->Draw(first);
    const uint8_t character = platform::ReadKey();
    const uint8_t scanCode = character == 0 ? platform::ReadKey() : 0;
    const std::optional<int32_t> next =
        scrolls && character == 0 ? Scrolled(scanCode, first, *pane) : std::nullopt;
    if (!next) break;
    first = *next;
  }
  RunFade(FadeDirection::Out, 25, false);
}

}  // namespace zirconia
