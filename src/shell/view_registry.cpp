// The viewer table and the choice of a viewer; see view_registry.h.
#include "shell/view_registry.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ansi/ansi_view.h"
#include "images/image_views.h"
#include "platform/pc.h"
#include "shell/names.h"
#include "textart/text_art_view.h"

namespace zirconia {
namespace {

constexpr uint8_t kCharacterData = 1;
constexpr uint8_t kPcBoardFile = 4;
constexpr uint8_t kTundraFile = 8;
constexpr uint8_t kBinaryTextData = 5;
constexpr uint8_t kXBinData = 6;

bool StartsWith(std::span<const uint8_t> head, std::string_view prefix) {
  return head.size() >= prefix.size() &&
         std::memcmp(head.data(), prefix.data(), prefix.size()) == 0;
}

uint32_t Little32(std::span<const uint8_t> head, std::size_t at) {
  return uint32_t{head[at]} | uint32_t{head[at + 1]} << 8 | uint32_t{head[at + 2]} << 16 |
         uint32_t{head[at + 3]} << 24;
}

bool GifSignature(std::span<const uint8_t> head) {
  return StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a");
}

bool PcxSignature(std::span<const uint8_t> head) {
  if (head.size() < 4 || head[0] != 0x0A || head[2] != 1) return false;
  const uint8_t version = head[1];
  const uint8_t bits = head[3];
  return version <= 5 && version != 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

bool BmpSignature(std::span<const uint8_t> head) {
  constexpr uint32_t kHeadersBytes = 14 + 12;  // file header and the smallest info header
  return head.size() >= 14 && StartsWith(head, "BM") && Little32(head, 6) == 0 &&
         Little32(head, 10) >= kHeadersBytes;
}

bool PngSignature(std::span<const uint8_t> head) {
  return StartsWith(head, "\x89PNG\r\n\x1a\n");
}

bool JpegSignature(std::span<const uint8_t> head) {
  return StartsWith(head, "\xFF\xD8\xFF");
}

bool XBinSignature(std::span<const uint8_t> head) {
  return StartsWith(head, "XBIN\x1a");
}

bool IdfSignature(std::span<const uint8_t> head) {
  return StartsWith(head,
                    "\x04"
                    "1.4");
}

bool TundraSignature(std::span<const uint8_t> head) {
  return StartsWith(head, "\x18TUNDRA24");
}

// An ARJ archive's first header: 60h EAh, then the header's size (at most
// 2600 bytes).
bool ArjSignature(std::span<const uint8_t> head) {
  constexpr unsigned kLargestHeader = 2600;
  if (head.size() < 4 || !StartsWith(head, "\x60\xEA")) return false;
  const unsigned size = head[2] | unsigned{head[3]} << 8;
  return size >= 1 && size <= kLargestHeader;
}

// No library the program can use reads ARJ: the file is named for what it
// is, on a cleared screen until a key, never shown as text.
ViewResult ViewArjFile(std::string_view, ViewSession&) {
  constexpr std::string_view kLines[] = {"ARJ archives cannot be read.",
                                         "Unpack this one with arj to see what it holds."};
  constexpr int kScreenWidth = 80;
  constexpr int kFirstRow = 12;
  constexpr uint8_t kNoticeAttribute = 0x07;
  platform::SetConsoleAttribute(kNoticeAttribute);
  platform::ClearScreen();
  int row = kFirstRow;
  for (std::string_view line : kLines) {
    platform::MoveCursor((kScreenWidth - static_cast<int>(line.size())) / 2 + 1, row++);
    platform::WriteText(line);
  }
  const uint8_t character = platform::ReadKey();
  const uint8_t scanCode = character == 0 ? platform::ReadKey() : 0;
  platform::ClearScreen();
  return KeyPressEnd(character, scanCode);
}

bool BinSauce(uint8_t dataType, uint8_t) {
  return dataType == kBinaryTextData;
}
bool XBinSauce(uint8_t dataType, uint8_t) {
  return dataType == kXBinData;
}
bool PcBoardSauce(uint8_t dataType, uint8_t fileType) {
  return dataType == kCharacterData && fileType == kPcBoardFile;
}
bool TundraSauce(uint8_t dataType, uint8_t fileType) {
  return dataType == kCharacterData && fileType == kTundraFile;
}

template <TextArtFormat format>
ViewResult ViewTextArt(std::string_view fileName, ViewSession& session) {
  return ViewTextArtFile(fileName, format, session);
}

constexpr std::array<std::string_view, 1> kGifNames = {".GIF"};
constexpr std::array<std::string_view, 1> kPcxNames = {".PCX"};
constexpr std::array<std::string_view, 1> kBmpNames = {".BMP"};
constexpr std::array<std::string_view, 1> kPngNames = {".PNG"};
// A host name ending ".jpeg" reaches DOS as an alias ending ".JPE".
constexpr std::array<std::string_view, 2> kJpegNames = {".JPG", ".JPE"};
constexpr std::array<std::string_view, 1> kBinNames = {".BIN"};
constexpr std::array<std::string_view, 1> kXBinNames = {".XB"};
constexpr std::array<std::string_view, 1> kAdfNames = {".ADF"};
constexpr std::array<std::string_view, 1> kIdfNames = {".IDF"};
constexpr std::array<std::string_view, 1> kPcBoardNames = {".PCB"};
constexpr std::array<std::string_view, 1> kTundraNames = {".TND"};
constexpr std::array<std::string_view, 1> kArjNames = {".ARJ"};

// ANSI, the viewer of everything else, is last.
const std::array<ViewerEntry, 13> kViewers = {{
    {"GIF", GifSignature, kGifNames, nullptr, ViewGifFile},
    {"PCX", PcxSignature, kPcxNames, nullptr, ViewPcxFile},
    {"BMP", BmpSignature, kBmpNames, nullptr, ViewBmpFile},
    {"PNG", PngSignature, kPngNames, nullptr, ViewPngFile},
    {"JPEG", JpegSignature, kJpegNames, nullptr, ViewJpegFile},
    {"XBIN", XBinSignature, kXBinNames, XBinSauce, ViewTextArt<TextArtFormat::XBin>},
    {"IDF", IdfSignature, kIdfNames, nullptr, ViewTextArt<TextArtFormat::Idf>},
    {"ADF", nullptr, kAdfNames, nullptr, ViewTextArt<TextArtFormat::Adf>},
    {"BIN", nullptr, kBinNames, BinSauce, ViewTextArt<TextArtFormat::Bin>},
    {"PCBoard", nullptr, kPcBoardNames, PcBoardSauce, ViewTextArt<TextArtFormat::PcBoard>},
    {"TundraDraw", TundraSignature, kTundraNames, TundraSauce, ViewTextArt<TextArtFormat::Tundra>},
    {"ARJ", ArjSignature, kArjNames, nullptr, ViewArjFile},
    {"ANSI", nullptr, {}, nullptr, ViewAnsiFile},
}};

}  // namespace

std::span<const ViewerEntry> Viewers() {
  return kViewers;
}

const ViewerEntry& ChooseViewer(const FileFacts& file) {
  const std::string extension = FileExtension(file.name);
  for (const ViewerEntry& entry : kViewers)
    for (std::string_view named : entry.extensions)
      if (extension == named) return entry;
  if (extension.empty()) {
    for (const ViewerEntry& entry : kViewers)
      if (entry.signature != nullptr && entry.signature(file.head)) return entry;
  }
  if (file.hasSauce) {
    for (const ViewerEntry& entry : kViewers)
      if (entry.sauceType != nullptr && entry.sauceType(file.dataType, file.fileType)) return entry;
  }
  return kViewers.back();
}

std::size_t ReadHead(std::string_view name, std::array<uint8_t, kHeadBytes>& head) {
  const platform::DosFile file(name);
  uint32_t got = 0;
  if (!file.IsOpen() ||
      platform::ReadFile(file.handle(), head.data(), kHeadBytes, got) != platform::DosError::None)
    return 0;
  return std::min<std::size_t>(got, kHeadBytes);
}

}  // namespace zirconia
