// The viewer table and the choice of a viewer; see view_registry.h.
#include "shell/view_registry.h"

#include <array>
#include <cstring>

#include "ansi/ansi_view.h"
#include "images/image_views.h"
#include "shell/names.h"
#include "textart/text_art_view.h"

namespace zirconia {
namespace {

constexpr uint8_t kCharacterData = 1;
constexpr uint8_t kPcBoardFile = 4;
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

bool XBinSignature(std::span<const uint8_t> head) {
  return StartsWith(head, "XBIN\x1a");
}

bool IdfSignature(std::span<const uint8_t> head) {
  return StartsWith(head,
                    "\x04"
                    "1.4");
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

template <TextArtFormat format>
ViewResult ViewTextArt(std::string_view fileName, ViewSession& session) {
  return ViewTextArtFile(fileName, format, session.settings);
}

constexpr std::array<std::string_view, 1> kGifNames = {".GIF"};
constexpr std::array<std::string_view, 1> kPcxNames = {".PCX"};
constexpr std::array<std::string_view, 1> kBmpNames = {".BMP"};
constexpr std::array<std::string_view, 1> kBinNames = {".BIN"};
constexpr std::array<std::string_view, 1> kXBinNames = {".XB"};
constexpr std::array<std::string_view, 1> kAdfNames = {".ADF"};
constexpr std::array<std::string_view, 1> kIdfNames = {".IDF"};
constexpr std::array<std::string_view, 1> kPcBoardNames = {".PCB"};

// ANSI, the viewer of everything else, is last.
const std::array<ViewerEntry, 9> kViewers = {{
    {"GIF", GifSignature, kGifNames, nullptr, ViewGifFile},
    {"PCX", PcxSignature, kPcxNames, nullptr, ViewPcxFile},
    {"BMP", BmpSignature, kBmpNames, nullptr, ViewBmpFile},
    {"XBIN", XBinSignature, kXBinNames, XBinSauce, ViewTextArt<TextArtFormat::XBin>},
    {"IDF", IdfSignature, kIdfNames, nullptr, ViewTextArt<TextArtFormat::Idf>},
    {"ADF", nullptr, kAdfNames, nullptr, ViewTextArt<TextArtFormat::Adf>},
    {"BIN", nullptr, kBinNames, BinSauce, ViewTextArt<TextArtFormat::Bin>},
    {"PCBoard", nullptr, kPcBoardNames, PcBoardSauce, ViewTextArt<TextArtFormat::PcBoard>},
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

}  // namespace zirconia
