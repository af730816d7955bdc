// The ANSI state machine: AnsiInterpreter is fed CP437 text with escape
// sequences and hands every cell it writes to a CellSink. The sequence
// rules are the same for both screens it can write on:
//  - a page (the default): a tall sheet, the cursor clamped to it, nothing
//    scrolls, and the sequences a sheet has no use for are ignored;
//  - a Terminal (terminal.h): a screen of 25 or 50 rows that scrolls up past
//    its bottom row, with a scroll region, line and character insertion and
//    deletion, absolute cursor moves and a cursor that can be hidden.
// The page's steps stay inline in the byte loop; the terminal's are taken
// only at line ends and for the sequences the page ignores.
// The program's path (the file read through DOS, the page kept in XMS) is
// InterpretAnsi in interpret_ansi.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xms/xms.h"

namespace zirconia {

class Terminal;

// Receives the cells the interpreter writes. Rows and columns are 1-based.
// The defaults break the bulk operations into single cells and rows; a sink
// that keeps rows in a cache or clears lazily overrides them, and must give
// the same page.
class CellSink {
 public:
  virtual ~CellSink() = default;
  virtual void PutCell(uint16_t column, int32_t row, uint8_t character, uint8_t attribute) = 0;
  // Every cell of one row.
  virtual void FillRow(int32_t row, uint8_t character, uint8_t attribute) = 0;
  // Characters into cells column .. column + count - 1 of one row.
  virtual void PutCells(uint16_t column, int32_t row, const uint8_t* characters, uint16_t count,
                        uint8_t attribute) {
    for (uint32_t k = 0; k < count; ++k)
      PutCell(static_cast<uint16_t>(column + k), row, characters[k], attribute);
  }
  // Cells column .. column + count - 1 of one row, given as character and
  // attribute pairs.
  virtual void PutCellPairs(uint16_t column, int32_t row, const uint8_t* cells, uint16_t count) {
    for (uint32_t k = 0; k < count; ++k)
      PutCell(static_cast<uint16_t>(column + k), row, cells[k * 2], cells[k * 2 + 1]);
  }
  // Cells column .. column + count - 1 of one row.
  virtual void FillCells(uint16_t column, int32_t row, uint16_t count, uint8_t character,
                         uint8_t attribute) {
    for (uint32_t k = 0; k < count; ++k)
      PutCell(static_cast<uint16_t>(column + k), row, character, attribute);
  }
  // Every cell of rows first..last, first row first.
  virtual void FillRows(int32_t first, int32_t last, uint8_t character, uint8_t attribute) {
    for (int32_t r = first; r <= last; ++r) FillRow(r, character, attribute);
  }
  // Every cell of rows 1..rows, the whole page, first row first.
  virtual void FillPage(int32_t rows, uint8_t character, uint8_t attribute) {
    FillRows(1, rows, character, attribute);
  }
  // The text has ended: whatever the sink still holds goes into the page.
  virtual void Finish() {}
};

// Escape: after ESC. EscapeIntermediate: ESC and bytes 20h-2Fh, waiting
// for the final byte. String: inside a control string (ESC P, ], X, ^ or
// _), skipped up to ESC \ (and BEL for ESC ]); StringEscape: an ESC in it.
enum class AnsiState : uint8_t { Normal, Escape, Csi, EscapeIntermediate, String, StringEscape };
using CsiParam = uint16_t;

// Cells of text the interpreter gathers before handing them on.
constexpr uint16_t kPendingCells = 256;

// Room for a colour list such as 0;1;38;2;r;g;b;48;2;r;g;b.
constexpr std::size_t kMaxCsiParams = 16;
constexpr uint8_t kBlankAttribute = 0x07;

// What the text asked of the blink bit with ESC[?33h (intensity
// backgrounds) or ESC[?33l (blink); the last such sequence counts.
enum class IceRequest : uint8_t { None, Ice, Blink };

// One interpretation run: cursor, attribute, sequence parser and the row
// count the text reached. Params are numbered 1..16 as in the sequences;
// index 0 is unused. A control sequence is ESC [, parameter bytes 30h-3Fh,
// intermediate bytes 20h-2Fh and one final byte 40h-7Eh.
struct AnsiInterpreter {
  AnsiInterpreter(CellSink& sink, uint16_t pageWidth, int32_t bufferRows);
  // Writes on the terminal's screen, as wide and as tall as it is.
  explicit AnsiInterpreter(Terminal& terminal);

  // Blanks every row (space, 07h), first row first.
  void ClearPage();
  // Runs the state machine over the bytes. Returns false when a Ctrl-Z in
  // the Normal state ended the text; the bytes after it are not looked at.
  bool Feed(const uint8_t* bytes, std::size_t count);
  void PutChar(uint8_t byte);
  void ApplySgr();

  CellSink& sink;
  uint16_t pageWidth;
  int32_t bufferRows;

  uint16_t column = 1;
  int32_t row = 1;
  uint16_t savedColumn = 1;
  int32_t savedRow = 1;
  uint8_t attribute = kBlankAttribute;
  AnsiState state = AnsiState::Normal;
  uint8_t paramCount = 0;
  CsiParam params[kMaxCsiParams + 1] = {};
  int32_t highWater = 0;
  // The sequence being read: a leading ?, =, < or > makes it private, and
  // any byte 20h-2Fh is an intermediate; neither kind acts (but ESC[?33h/l).
  uint8_t privateMarker = 0;  // the first of ?, =, <, > in the sequence
  bool hasIntermediate = false;
  uint32_t givenParams = 0;  // bit i: parameter i had digits
  IceRequest ice = IceRequest::None;
  // ESC[7m: cells are written with foreground and background exchanged,
  // intensity going with its colour; `attribute` stays the unexchanged one.
  bool reverse = false;

  // The attribute a cell written now gets.
  uint8_t CellAttribute() const {
    return reverse ? static_cast<uint8_t>(attribute << 4 | attribute >> 4) : attribute;
  }

 private:
  void CsiByte(uint8_t byte);
  // A control sequence from just after its ESC [, when it is complete in
  // the bytes and holds only digits and separators before the final byte:
  // acted on as the states would, giving the bytes it took; 0 otherwise.
  std::size_t WholeSequence(const uint8_t* bytes, std::size_t count);
  void OpenParam();
  void FinalByte(uint8_t byte);
  void PrivateFinalByte(uint8_t byte);
  void ClearToRowEnd();
  void EraseInDisplay(int32_t mode);
  void EraseInLine(int32_t mode);
  // The first byte after ESC that is not '['.
  void EscapeByte(uint8_t byte);
  // Feed's step for a byte inside a control string; false when a Ctrl-Z
  // ended the text there.
  bool StringByte(uint8_t byte);
  // A colour of the sixteen into the foreground or the background (bit 7
  // its intensity, which asks for intensity backgrounds).
  void SetColour(uint8_t colour, bool background);
  void AskForIce();
  void SgrSteps();  // ApplySgr's work, inlined into the sequence reader
  // Parameter i, or `fallback` when it was left out.
  int32_t Param(uint32_t i, int32_t fallback) const;
  // 38 or 48 with their colour parameters from index i; gives how many
  // parameters after i were consumed.
  uint32_t ExtendedColour(uint32_t i, bool background);

  // Plain characters from the start of bytes (the first one is), drawn as
  // PutChar would draw them one by one, up to the row's end at most; gives
  // how many bytes it took.
  std::size_t PutText(const uint8_t* bytes, std::size_t count);
  // One cell at the cursor in the current attribute, cursor not moved.
  // Cells that carry on the ones queued before them (PutText queues too)
  // are gathered and reach the sink in one call, when something else is to
  // be written, the run breaks or the bytes fed so far are done.
  void QueueCell(uint8_t character);
  // A colour list (ESC [ parameters m) of at most 8 bytes after the ESC [,
  // with 16 bytes to read, acted on from what the same bytes did before;
  // gives the bytes it took after the ESC [, or 0 for the general reader.
  std::size_t RememberedSgr(const uint8_t* bytes, std::size_t count);
  void StartRunUnlessQueued();
  // Feed's loop for the Normal state, unless only a few bytes are left:
  // runs of text found by bit masks over 64-byte windows and written as
  // blocks of cells, colour lists by their remembered effect, the cursor,
  // attribute and queue in registers. Anything else is handed to the steps
  // above with the state written back. Gives the bytes it took; it stops
  // before a Ctrl-Z and before any byte that leaves the Normal state.
  std::size_t ScanRun(const uint8_t* bytes, std::size_t count);
  // ScanRun's loop over windows starting in the first `windowStarts` bytes,
  // every one of which has kScanAhead bytes that can be read.
  std::size_t ScanWindows(const uint8_t* bytes, std::size_t count, std::size_t windowStarts);
  void FlushText();
  // The cursor past the row's last column: to the start of the next row.
  void Wrap();

  // The terminal's steps (terminal.cpp): a line feed that scrolls at the
  // bottom of the scroll region, the sequences only a terminal acts on,
  // and the private modes it keeps (the cursor's visibility).
  void TerminalLineFeed();
  void TerminalFinalByte(uint8_t byte);
  void TerminalPrivateMode(uint8_t byte);
  Terminal* terminal_ = nullptr;  // null: the page

  int32_t pendingRow_ = 0;
  uint16_t pendingColumn_ = 0;
  uint16_t pendingCells_ = 0;
  // Room past the queue's end: the text scan stores a whole block of cells
  // and counts only those that are text.
  static constexpr uint16_t kPendingSlack = 16;
  uint8_t pending_[(kPendingCells + kPendingSlack) * 2] = {};

  // What colour lists of up to 8 bytes did, by their bytes (zero-padded,
  // as one word), on a pen word: the attribute in bits 0-7, reverse video
  // in bit 8 and, in bit 9, a request for intensity backgrounds. A list
  // keeps the pen's bits of `keep` and sets those of `set`.
  static constexpr unsigned kSgrKeyBytes = 8;
  static constexpr unsigned kSgrEffectBits = 10;
  static constexpr uint32_t kPenReverse = 0x100;
  static constexpr uint32_t kPenAsksForIce = 0x200;
  struct SgrEffect {
    uint64_t key = 0;  // 0: unused (a list never starts with a NUL)
    uint16_t keep = 0;
    uint16_t set = 0;
  };
  std::array<SgrEffect, std::size_t{1} << kSgrEffectBits> sgrEffects_{};
  SgrEffect LearnSgr(const uint8_t* bytes, std::size_t count);
  // Attribute and reverse video as a pen word, and back (with the request
  // for intensity backgrounds, which the word holds until then).
  uint32_t Pen() const { return attribute | (reverse ? kPenReverse : 0u); }
  void TakePen(uint32_t pen);
  // Rows a cell may have been written on since the last page fill, and
  // that fill's attribute: rows below them need no erasing in it.
  int32_t writtenRows_ = 0;
  uint8_t fillAttribute_ = kBlankAttribute;
  bool oscString_ = false;  // the control string ends at BEL too
};

// The nearest of the sixteen text colours (PC numbering) to an RGB colour,
// and to an entry of the 256-colour terminal palette.
uint8_t NearestTextColour(uint8_t red, uint8_t green, uint8_t blue);
uint8_t TextColourOf256(uint8_t index);

}  // namespace zirconia
