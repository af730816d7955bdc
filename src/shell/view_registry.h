// The one table of viewers: which viewer opens a file, decided by its name
// and, where the name does not tell, by what the file is.
//
// The rule, in order:
//   1. the extension (.GIF .PCX .BMP .PNG .JPG .JPE .BIN .XB .ADF .IDF .PCB .TND
//      .ARJ);
//   2. for a name without an extension, a content signature strong enough
//      that text never has it: "GIF87a" / "GIF89a", "XBIN" 1Ah, IDF's 04h
//      "1.4", TundraDraw's 18h "TUNDRA24", a PCX header (0Ah, version 0 or
//      2-5, encoding 1, 1/2/4/8 bits a pixel), a BMP header ("BM", reserved
//      words 0, pixel data after the headers), PNG's 89h "PNG" 0Dh 0Ah 1Ah
//      0Ah, JPEG's FFh D8h FFh, ARJ's 60h EAh (an archive no library here
//      reads: it is said so, never shown as text);
//   3. the SAUCE type: BinaryText (5) as BIN, XBin (6) as XBIN, Character
//      files of type PCBoard (1/4) as PCBoard and TundraDraw (1/8) as
//      TundraDraw;
//   4. anything else is ANSI.
// An extension that names no viewer (.ANS, .NFO, .GI) keeps the file text
// whatever its first bytes are: a piece of text may start with anything.
// ADF's header (a version byte and a palette) cannot be told from binary
// cells, so ADF is known by its extension only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "view/view_contract.h"

namespace zirconia {

// What is known of a file before it is opened.
struct FileFacts {
  std::string_view name;
  std::span<const uint8_t> head;  // the first bytes, up to kHeadBytes
  bool hasSauce = false;
  uint8_t dataType = 0;  // SAUCE DataType and FileType, with a record
  uint8_t fileType = 0;
};
constexpr std::size_t kHeadBytes = 32;

struct ViewerEntry {
  std::string_view name;
  bool (*signature)(std::span<const uint8_t> head);       // nullptr: none
  std::span<const std::string_view> extensions;           // with the dot, upper case
  bool (*sauceType)(uint8_t dataType, uint8_t fileType);  // nullptr: none
  ViewFunction open;
};

std::span<const ViewerEntry> Viewers();
// The entry that opens the file; the last entry (ANSI) when none claims it.
const ViewerEntry& ChooseViewer(const FileFacts& file);
// The file's first bytes, for the signatures; how many were read (0 when
// it cannot be opened or read).
std::size_t ReadHead(std::string_view name, std::array<uint8_t, kHeadBytes>& head);

}  // namespace zirconia
