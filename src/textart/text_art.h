// Binary text art: pages of character cells stored as they would sit in text
// memory, in five file formats. BIN is raw cells; XBIN carries its own
// header, palette, font and a run-length compression; ADF (80 columns)
// carries a 64-entry palette and an 8x16 font in front of its cells; IDF has
// a small header, run-length cells and its font and palette at the end;
// PCBoard is ANSI text with @-codes for colours and clearing.
//
// The decoders read through a ByteSource (a DOS file in the program, a byte
// buffer in tests and fuzzing) and hand whole rows to a PageSink; they call
// nothing of the machine, so they can be run on any bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ansi/ansi_state_machine.h"
#include "bytes/byte_source.h"
#include "textscreen/fade.h"

namespace zirconia {

enum class TextArtFormat : uint8_t { None, Bin, XBin, Adf, Idf, PcBoard, Tundra };

// What a SAUCE record behind the art says, and where the art itself ends
// (before the record and its comment block; an end-of-file byte 1Ah before
// them is left to each format, whose cells come in pairs).
struct SauceTail {
  bool present = false;
  uint8_t dataType = 0;
  uint8_t fileType = 0;
  uint8_t flags = 0;  // TFlags; bit 0 is iCE colours (no blink), bits 1-2 letter spacing
  uint32_t dataEnd = 0;
};
SauceTail ReadSauceTail(ByteSource& source);

constexpr uint16_t kDefaultBinWidth = 160;
constexpr uint8_t kBlankCharacter = ' ';

// What a decoder learned from the header, handed to the sink before the rows.
struct PageInfo {
  uint16_t width = 0;       // cells per row
  int32_t height = 0;       // rows the header or the size promises
  bool iceColours = false;  // attribute bit 7 is a bright background, not blink
  bool hasPalette = false;
  std::array<DeviceColour, 16> palette{};  // 6-bit levels, by attribute colour
  uint8_t fontHeight = 0;                  // 0: the file brings no font
  uint16_t fontGlyphs = 0;                 // 256, or 512 when attribute bit 3 picks the second set
  std::vector<uint8_t> font;               // fontGlyphs x fontHeight bytes, glyph after glyph
  uint8_t cellDots = 0;    // dots a text cell, 8 or 9, as the file asks; 0: the mode's own
  bool widthGiven = true;  // false for a BIN whose width no SAUCE record gives
  // Colours of the cells as DAC entries (TundraDraw's 24-bit colours): when
  // not empty, each row's PutRow is followed by its PutColourRow.
  std::vector<DeviceColour> dacColours;
};

class PageSink {
 public:
  virtual ~PageSink() = default;
  // Once, before any row; false refuses the page (too large to hold).
  virtual bool BeginPage(const PageInfo& info) = 0;
  // Row 0 is the top; cells are info.width (character, attribute) pairs.
  virtual void PutRow(int32_t row, const uint8_t* cells) = 0;
  // The row's cells as (foreground, background) indices into
  // info.dacColours, info.width pairs.
  virtual void PutColourRow(int32_t /*row*/, const uint8_t* /*colours*/) {}
};

enum class TextArtStatus : uint8_t {
  Ok,
  Truncated,  // the file ended before the rows the header promised
  BadHeader,  // not a file of the format
  EmptyPage,  // width or height 0
  Refused,    // the sink would not take the page
};

struct DecodeResult {
  TextArtStatus status = TextArtStatus::BadHeader;
  int32_t rows = 0;  // rows handed to the sink, the last one padded with blanks
};

bool Shown(const DecodeResult& result);  // Ok or Truncated with at least one row

DecodeResult DecodeBin(ByteSource& source, PageSink& sink);
// A BIN whose SAUCE record gives no width taken as `width` cells a row.
DecodeResult DecodeBinOfWidth(ByteSource& source, PageSink& sink, uint16_t width);
DecodeResult DecodeXBin(ByteSource& source, PageSink& sink);
DecodeResult DecodeAdf(ByteSource& source, PageSink& sink);
DecodeResult DecodeIdf(ByteSource& source, PageSink& sink);

// PCBoard text through the ANSI interpreter: "@X" and two hex digits
// (background, foreground) set its attribute, "@CLS@" clears its page and
// homes the cursor, "@CLREOL@" clears the rest of the row, "@POS:nn@"
// moves to column nn; everything else is fed to it as ANSI. Stops at a Ctrl-Z
// or at the SAUCE record. The interpreter's page must have been cleared.
void InterpretPcBoard(ByteSource& source, AnsiInterpreter& interpreter);

// Feeds PCBoard text to an interpreter piece by piece; a code may straddle
// two pieces.
class PcBoardFilter {
 public:
  explicit PcBoardFilter(AnsiInterpreter& interpreter) : ansi_(interpreter) {}
  // False once a Ctrl-Z has ended the text.
  bool Feed(const uint8_t* bytes, std::size_t count);
  // Hands on an unfinished code as plain text.
  void Finish();

 private:
  bool Byte(uint8_t byte);
  bool Plain(uint8_t byte);
  bool Flush();

  static constexpr std::size_t kLongestCode = 9;  // "@POS:nnn@"

  AnsiInterpreter& ansi_;
  std::array<uint8_t, kLongestCode> pending_{};
  std::size_t pendingCount_ = 0;
  bool ended_ = false;
};

// The DAC registers the attribute controller shows the 16 text colours
// through after a mode set.
constexpr std::array<uint8_t, 16> kTextColourRegisters = {
    0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// A font of another height fitted to `height` lines by repeating or
// dropping lines, so a file's glyphs show in every cell size.
std::vector<uint8_t> FitFont(const std::vector<uint8_t>& font, uint16_t glyphs, uint8_t fromHeight,
                             uint8_t height);

}  // namespace zirconia
