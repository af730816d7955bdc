// The ANSI state machine: bytes in, cells out to a CellSink.
#include "ansi/ansi_state_machine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

namespace zirconia {
namespace {

constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kTab = 9;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kBell = 7;
constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kTabStop = 8;

// ANSI colour order (black, red, green, yellow, blue, magenta, cyan, white)
// to PC colour numbers.
constexpr std::array<uint8_t, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// The sixteen text colours of the default palette, by PC colour number.
constexpr std::array<std::array<uint8_t, 3>, 16> kTextColourRgb = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Bytes that the Normal state draws as their own glyph: everything but
// NUL (a blank cell), BS, TAB, LF, CR, Ctrl-Z and ESC.
constexpr std::array<bool, 256> kPlainText = [] {
  std::array<bool, 256> plain{};
  plain.fill(true);
  for (uint8_t byte : {0, 8, 9, 10, 13, 26, 27}) plain[byte] = false;
  return plain;
}();

// What each SGR code below 108 does to the attribute: keep the bits of
// `keep`, then set those of `set`. Both zero marks 7, 38 and 48, which need
// more than a mask. 7 and 27 switch reverse video, which is not a mask.
struct SgrStep {
  uint8_t keep;
  uint8_t set;
};
constexpr std::array<SgrStep, 108> kSgrSteps = [] {
  std::array<SgrStep, 108> steps{};
  steps.fill(SgrStep{0xFF, 0x00});  // unknown codes do nothing
  steps[0] = {0x00, kBlankAttribute};
  steps[1] = {0xFF, 0x08};
  steps[5] = {0xFF, 0x80};
  steps[7] = {0, 0};
  steps[22] = {0xF7, 0x00};
  steps[25] = {0x7F, 0x00};
  steps[27] = {0, 0};
  steps[38] = {0, 0};
  steps[39] = {0xF8, 0x07};
  steps[48] = {0, 0};
  steps[49] = {0x8F, 0x00};
  for (uint8_t c = 0; c < 8; ++c) {
    steps[30 + c] = {0xF8, kPcColour[c]};
    steps[40 + c] = {0x8F, static_cast<uint8_t>(kPcColour[c] << 4)};
    steps[90 + c] = {0xF0, static_cast<uint8_t>(0x08 | kPcColour[c])};
    // The blink bit is the bright half of the background (iCE shows it so).
    steps[100 + c] = {0x0F, static_cast<uint8_t>(0x80 | kPcColour[c] << 4)};
  }
  return steps;
}();

// What a byte is inside a control sequence, for the one-pass reader:
// a digit's value, a parameter separator, a final byte, or anything else.
constexpr uint8_t kSeparator = 10;
constexpr uint8_t kFinal = 11;
constexpr uint8_t kOtherByte = 12;
constexpr std::array<uint8_t, 256> kSequenceByte = [] {
  std::array<uint8_t, 256> kinds{};
  kinds.fill(kOtherByte);
  for (uint8_t d = 0; d < 10; ++d) kinds['0' + d] = d;
  kinds[';'] = kSeparator;
  kinds[':'] = kSeparator;
  for (int b = 0x40; b <= 0x7E; ++b) kinds[b] = kFinal;
  return kinds;
}();

// Bytes that a sequence or text scan reads at once.
constexpr std::size_t kScanBytes = 16;
// ScanRun classifies windows of this many bytes, and reads from a window
// only while kScanAhead bytes are left from its start: a step near the
// window's end may read 16 bytes past it.
constexpr uint32_t kWindowBytes = 64;
constexpr uint32_t kWindowEnd = kWindowBytes - 2;
constexpr std::size_t kScanAhead = kWindowBytes + 32;
// Fewer bytes than this are left to the byte steps: feeding them a byte at
// a time, as the tests do, keeps a path that does not scan at all.
constexpr std::size_t kScanShortest = 16;
// Text runs up to this long are copied without a scan.
constexpr std::size_t kShortRun = 8;

#if defined(__SSE2__)
// 16 bytes as one SSE2 register, through the compiler's vector types.
using ByteBlock = char __attribute__((vector_size(16)));
using UnsignedBlock = unsigned char __attribute__((vector_size(16)));

inline UnsignedBlock LoadBlock(const uint8_t* at) {
  UnsignedBlock block;
  std::memcpy(&block, at, sizeof block);
  return block;
}

// A bit for each byte of the block whose mask byte is all ones.
inline unsigned MaskBits(ByteBlock mask) {
  return static_cast<unsigned>(__builtin_ia32_pmovmskb128(mask));
}
#endif

// A bit for each of the 16 bytes at `at` below 20h, where every byte that
// is not plain text lies.
inline unsigned ControlBytes(const uint8_t* at) {
#if defined(__SSE2__)
  return MaskBits(reinterpret_cast<ByteBlock>(LoadBlock(at) < 0x20));
#else
  unsigned bits = 0;
  for (unsigned k = 0; k < kScanBytes; ++k) bits |= (at[k] < 0x20 ? 1u : 0u) << k;
  return bits;
#endif
}

// A bit for each of the 16 bytes at `at` that a sequence's parameter list
// is made of: digits, ':' and ';' (30h-3Bh).
inline unsigned ParameterBytes(const uint8_t* at) {
#if defined(__SSE2__)
  const UnsignedBlock offset = LoadBlock(at) - static_cast<unsigned char>('0');
  return MaskBits(reinterpret_cast<ByteBlock>(offset < 0x0C));
#else
  unsigned bits = 0;
  for (unsigned k = 0; k < kScanBytes; ++k) bits |= (at[k] >= '0' && at[k] <= ';' ? 1u : 0u) << k;
  return bits;
#endif
}

// A bit for each of the 16 bytes at `at` that is `value`.
inline unsigned BytesEqual(const uint8_t* at, uint8_t value) {
#if defined(__SSE2__)
  return MaskBits(reinterpret_cast<ByteBlock>(LoadBlock(at) == value));
#else
  unsigned bits = 0;
  for (unsigned k = 0; k < kScanBytes; ++k) bits |= (at[k] == value ? 1u : 0u) << k;
  return bits;
#endif
}

// The bytes of a colour list of span + 1 bytes in a little-endian word.
constexpr std::array<uint64_t, 8> kKeyMasks = [] {
  std::array<uint64_t, 8> masks{};
  for (unsigned span = 0; span < 8; ++span) masks[span] = ~uint64_t{0} >> (56 - span * 8);
  return masks;
}();

// Bit k of each: byte k of a window is below 20h (where all of what is not
// plain text lies), or a parameter byte.
struct WindowBits {
  uint64_t controls = 0;
  uint64_t sequences = 0;  // ESC followed by '['
  uint64_t parameters = 0;
};

inline WindowBits ClassifyWindow(const uint8_t* at) {
  // Written out block by block: a loop here is not unrolled at -O2.
  auto controls = [at](uint32_t block) {
    return uint64_t{ControlBytes(at + block * kScanBytes)} << (block * kScanBytes);
  };
  auto parameters = [at](uint32_t block) {
    return uint64_t{ParameterBytes(at + block * kScanBytes)} << (block * kScanBytes);
  };
  auto equal = [at](uint32_t block, uint8_t value) {
    return uint64_t{BytesEqual(at + block * kScanBytes, value)} << (block * kScanBytes);
  };
  static_assert(kWindowBytes == 4 * kScanBytes);
  WindowBits bits;
  bits.controls = controls(0) | controls(1) | controls(2) | controls(3);
  bits.parameters = parameters(0) | parameters(1) | parameters(2) | parameters(3);
  const uint64_t escapes =
      equal(0, kEscape) | equal(1, kEscape) | equal(2, kEscape) | equal(3, kEscape);
  const uint64_t brackets = equal(0, '[') | equal(1, '[') | equal(2, '[') | equal(3, '[');
  bits.sequences = escapes & brackets >> 1;
  return bits;
}

// 16 cells of the 16 characters at `characters` in one attribute,
// character and attribute bytes in turn.
#if defined(__SSE2__)
// Each attribute in all 16 bytes of a block, the reverse-video attributes
// (foreground and background exchanged) at 256 on.
struct AttributeBlocks {
  alignas(16) uint8_t blocks[512][kScanBytes];
};
constexpr AttributeBlocks kAttributeBlocks = [] {
  AttributeBlocks table{};
  for (unsigned index = 0; index < 512; ++index) {
    const unsigned attribute = index & 0xFF;
    const auto cell =
        static_cast<uint8_t>(index < 256 ? attribute : (attribute << 4 | attribute >> 4) & 0xFF);
    for (unsigned k = 0; k < kScanBytes; ++k) table.blocks[index][k] = cell;
  }
  return table;
}();
#endif

// 16 cells of the 16 characters at `characters`, character and attribute
// bytes in turn; the attribute is the pen's, exchanged for reverse video.
inline void StoreCellBlock(uint8_t* cells, const uint8_t* characters, uint32_t pen) {
#if defined(__SSE2__)
  const UnsignedBlock text = LoadBlock(characters);
  const UnsignedBlock attributes = LoadBlock(kAttributeBlocks.blocks[pen & 0x1FF]);
  const UnsignedBlock low = __builtin_shufflevector(text, attributes, 0, 16, 1, 17, 2, 18, 3, 19, 4,
                                                    20, 5, 21, 6, 22, 7, 23);
  const UnsignedBlock high = __builtin_shufflevector(text, attributes, 8, 24, 9, 25, 10, 26, 11, 27,
                                                     12, 28, 13, 29, 14, 30, 15, 31);
  std::memcpy(cells, &low, sizeof low);
  std::memcpy(cells + sizeof low, &high, sizeof high);
#else
  const auto attribute = static_cast<uint8_t>(pen);
  const auto cell =
      (pen & 0x100) != 0 ? static_cast<uint8_t>(attribute << 4 | attribute >> 4) : attribute;
  for (std::size_t k = 0; k < kScanBytes; ++k) {
    cells[k * 2] = characters[k];
    cells[k * 2 + 1] = cell;
  }
#endif
}

// Where the run of plain text that goes on past its first kShortRun bytes
// ends, at `limit` at most: blocks of 16 are passed over while they hold no
// control byte.
std::size_t LongTextEnd(const uint8_t* bytes, std::size_t count, std::size_t limit) {
  std::size_t run = kShortRun;
  while (run < limit && run + kScanBytes <= count) {
    const unsigned controls = ControlBytes(bytes + run);
    if (controls == 0) {
      run += kScanBytes;
      continue;
    }
    run += static_cast<unsigned>(std::countr_zero(controls));
    if (run >= limit || !kPlainText[bytes[run]]) break;
    ++run;  // a control byte drawn as a glyph
  }
  run = std::min(run, limit);
  while (run < limit && kPlainText[bytes[run]]) ++run;
  return run;
}

// Cells of `count` characters in one attribute, character and attribute
// bytes in turn.
inline void SpreadCells(uint8_t* cells, const uint8_t* characters, std::size_t count,
                        uint8_t attribute) {
  for (std::size_t k = 0; k < count; ++k) {
    cells[k * 2] = characters[k];
    cells[k * 2 + 1] = attribute;
  }
}

}  // namespace

// The steps of Feed's hot loop, kept in it.
#if defined(__GNUC__)
#define ZC_HOT_INLINE [[gnu::always_inline]] inline
#else
#define ZC_HOT_INLINE inline
#endif

AnsiInterpreter::AnsiInterpreter(CellSink& cellSink, uint16_t width, int32_t rows)
    : sink(cellSink), pageWidth(width), bufferRows(rows) {}

ZC_HOT_INLINE void AnsiInterpreter::Wrap() {
  column = 1;
  if (terminal_ != nullptr) [[unlikely]] {
    TerminalLineFeed();
    return;
  }
  // A wrap stops one row above the line feed's limit.
  if (row < bufferRows - 1) ++row;
}

void AnsiInterpreter::AskForIce() {
  ice = IceRequest::Ice;
}

void AnsiInterpreter::SetColour(uint8_t colour, bool background) {
  if (!background) {
    attribute = static_cast<uint8_t>((attribute & 0xF0) | colour);
    return;
  }
  attribute = static_cast<uint8_t>((attribute & 0x0F) | colour << 4);
  if (colour & 0x08) AskForIce();
}

uint8_t NearestTextColour(uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t best = 0;
  int32_t bestDistance = INT32_MAX;
  for (uint8_t i = 0; i < 16; ++i) {
    const auto& c = kTextColourRgb[i];
    const int32_t dr = red - c[0], dg = green - c[1], db = blue - c[2];
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

uint8_t TextColourOf256(uint8_t index) {
  // 0-15 are the terminal's own sixteen, in ANSI order with 8-15 bright.
  if (index < 16) return static_cast<uint8_t>(kPcColour[index & 7] | (index & 8));
  if (index >= 232) {
    const auto grey = static_cast<uint8_t>(8 + (index - 232) * 10);
    return NearestTextColour(grey, grey, grey);
  }
  // The 6x6x6 cube.
  constexpr std::array<uint8_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return NearestTextColour(kLevels[cube / 36], kLevels[cube / 6 % 6], kLevels[cube % 6]);
}

void AnsiInterpreter::ClearPage() {
  FlushText();
  sink.FillPage(bufferRows, kSpace, kBlankAttribute);
  writtenRows_ = 0;
  fillAttribute_ = kBlankAttribute;
}

void AnsiInterpreter::OpenParam() {
  if (paramCount < kMaxCsiParams) ++paramCount;
  params[paramCount] = 0;
  givenParams &= ~(1u << paramCount);
}

int32_t AnsiInterpreter::Param(uint32_t i, int32_t fallback) const {
  return i <= paramCount && (givenParams & (1u << i)) ? int32_t{params[i]} : fallback;
}

void AnsiInterpreter::CsiByte(uint8_t byte) {
  if (byte >= '0' && byte <= '9') {
    if (paramCount == 0) paramCount = 1;
    params[paramCount] = static_cast<CsiParam>(params[paramCount] * 10u + (byte - '0'));
    givenParams |= 1u << paramCount;
    return;
  }
  if (byte == ';' || byte == ':') {
    // An empty first parameter still counts: ESC[;7H is row 1, column 7.
    if (paramCount == 0) paramCount = 1;
    OpenParam();
    return;
  }
  if (byte >= '<' && byte <= '?') {
    if (privateMarker == 0) privateMarker = byte;
    return;
  }
  if (byte >= 0x20 && byte <= 0x2F) {
    hasIntermediate = true;
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    if (hasIntermediate) {
      // nothing we act on
    } else if (privateMarker != 0) {
      PrivateFinalByte(byte);
    } else {
      FinalByte(byte);
    }
    state = AnsiState::Normal;
  }
  // Control codes and bytes 7Fh-FFh inside a sequence are dropped.
}

void AnsiInterpreter::PrivateFinalByte(uint8_t byte) {
  if (terminal_ != nullptr) TerminalPrivateMode(byte);
  // Art editors switch intensity backgrounds on and off with mode 33.
  if (privateMarker != '?' || (byte != 'h' && byte != 'l') || Param(1, 0) != 33) return;
  ice = byte == 'h' ? IceRequest::Ice : IceRequest::Blink;
}

void AnsiInterpreter::FinalByte(uint8_t byte) {
  const int32_t p1 = params[1];
  const int32_t width = pageWidth;
  const int32_t col = column;
  switch (byte) {
    case 'H':
    case 'f':
      // Left-out parameters are 1: ESC[H is the top left, ESC[5H row 5.
      row = std::max(1, std::min(Param(1, 1), bufferRows));
      column = static_cast<uint16_t>(std::max(1, std::min(Param(2, 1), width)));
      break;
    case 'A':
      row = std::max(1, row - std::max(1, p1));
      break;
    case 'B':
      row = std::min(row + std::max(1, p1), bufferRows);
      break;
    case 'C':
      column = static_cast<uint16_t>(std::min(col + std::max(1, p1), width));
      break;
    case 'D':
      column = static_cast<uint16_t>(std::max(1, col - std::max(1, p1)));
      break;
    case 'J':
      EraseInDisplay(p1);
      break;
    case 'K':
      EraseInLine(p1);
      break;
    case 't':
      // 0;R;G;B and 1;R;G;B: a background and a foreground in RGB, the
      // nearest of the sixteen. Other 't' sequences are window requests.
      if (paramCount == 4 && p1 <= 1) {
        auto level = [&](uint32_t k) { return static_cast<uint8_t>(std::min(Param(k, 0), 255)); };
        SetColour(NearestTextColour(level(2), level(3), level(4)), p1 == 0);
      }
      break;
    case 'm':
      ApplySgr();
      break;
    case 's':
      savedColumn = column;
      savedRow = row;
      break;
    case 'u':
      column = savedColumn;
      row = savedRow;
      break;
    default:  // a final byte the page has no use for
      if (terminal_ != nullptr) TerminalFinalByte(byte);
      break;
  }
}

void AnsiInterpreter::ClearToRowEnd() {
  FlushText();
  writtenRows_ = std::max(writtenRows_, row);
  if (column <= pageWidth)
    sink.FillCells(column, row, static_cast<uint16_t>(pageWidth - column + 1), kSpace,
                   CellAttribute());
}

void AnsiInterpreter::EraseInLine(int32_t mode) {
  if (mode == 1 || mode == 2) {
    FlushText();
    writtenRows_ = std::max(writtenRows_, row);
    const uint16_t end = mode == 1 ? std::min(column, pageWidth) : pageWidth;
    sink.FillCells(1, row, end, kSpace, CellAttribute());
  } else {
    ClearToRowEnd();
  }
}

void AnsiInterpreter::EraseInDisplay(int32_t mode) {
  FlushText();
  const uint8_t erased = CellAttribute();
  const bool fromHome = column == 1 && row == 1;
  if (mode == 2 || (mode == 0 && fromHome)) {
    sink.FillPage(bufferRows, kSpace, erased);
    writtenRows_ = 0;
    fillAttribute_ = erased;
    if (mode == 2) {
      column = 1;
      row = 1;
    }
  } else if (mode == 0) {
    ClearToRowEnd();
    // Rows below those written still hold the last fill's blank.
    const int32_t last = erased == fillAttribute_ ? writtenRows_ : bufferRows;
    if (last > row) sink.FillRows(row + 1, last, kSpace, erased);
    writtenRows_ = erased == fillAttribute_ ? row : bufferRows;
  } else if (mode == 1) {
    if (row > 1) sink.FillRows(1, row - 1, kSpace, erased);
    writtenRows_ = std::max(writtenRows_, row);
    sink.FillCells(1, row, std::min(column, pageWidth), kSpace, erased);
  }
}

// A cell at the cursor carries on the queued run when it sits right after
// it on the same row and the queue has room; otherwise the run goes to the
// sink and a new one starts at the cursor.
ZC_HOT_INLINE void AnsiInterpreter::StartRunUnlessQueued() {
  if (pendingCells_ == 0 || row != pendingRow_ ||
      uint32_t{column} != uint32_t{pendingColumn_} + pendingCells_ ||
      pendingCells_ == kPendingCells) {
    FlushText();
    pendingRow_ = row;
    pendingColumn_ = column;
  }
}

ZC_HOT_INLINE std::size_t AnsiInterpreter::PutText(const uint8_t* bytes, std::size_t count) {
  // The cells go straight into the queue, as far as the row's end or the
  // queue's; Feed comes back for the rest of a longer run.
  StartRunUnlessQueued();
  const std::size_t room = column <= pageWidth ? pageWidth - column + 1u : 1u;
  const std::size_t limit = std::min({count, room, std::size_t{kPendingCells} - pendingCells_});
  // The run ends at the first byte that is not plain text. Most runs in
  // art are short and copied a byte at a time; a longer one is scanned.
  uint8_t* at = pending_ + std::size_t{pendingCells_} * 2;
  const uint8_t cellAttribute = CellAttribute();
  std::size_t run = 0;
  do {
    at[run * 2] = bytes[run];
    at[run * 2 + 1] = cellAttribute;
    ++run;
  } while (run < limit && run < kShortRun && kPlainText[bytes[run]]);
  if (run == kShortRun && run < limit && kPlainText[bytes[run]]) {
    const std::size_t end = LongTextEnd(bytes, count, limit);
    SpreadCells(at + run * 2, bytes + run, end - run, cellAttribute);
    run = end;
  }
  pendingCells_ = static_cast<uint16_t>(pendingCells_ + run);
  column = static_cast<uint16_t>(column + run);
  if (column > pageWidth) Wrap();
  highWater = std::max(highWater, row);
  return run;
}

void AnsiInterpreter::QueueCell(uint8_t character) {
  StartRunUnlessQueued();
  pending_[pendingCells_ * 2u] = character;
  pending_[pendingCells_ * 2u + 1] = CellAttribute();
  ++pendingCells_;
}

void AnsiInterpreter::FlushText() {
  if (pendingCells_ == 0) return;
  writtenRows_ = std::max(writtenRows_, pendingRow_);
  sink.PutCellPairs(pendingColumn_, pendingRow_, pending_, pendingCells_);
  pendingCells_ = 0;
}

void AnsiInterpreter::PutChar(uint8_t byte) {
  switch (byte) {
    case kBackspace:
      // Back one column; the cell keeps what it holds.
      if (column > 1) --column;
      break;
    case kLineFeed:
      if (terminal_ != nullptr)
        TerminalLineFeed();
      else if (row < bufferRows)
        ++row;
      break;
    case kCarriageReturn:
      column = 1;
      break;
    case kTab:
      // The next stop of every eight columns (9, 17, ...), never past the
      // last column.
      column = static_cast<uint16_t>(
          std::min<int32_t>((column - 1) / kTabStop * kTabStop + kTabStop + 1, pageWidth));
      return;  // not text: the row does not count yet
    default:
      // NUL is a blank cell, as DOS writes it.
      QueueCell(byte == 0 ? kSpace : byte);
      ++column;
      if (column > pageWidth) Wrap();
      break;
  }
  highWater = std::max(highWater, row);
}

void AnsiInterpreter::ApplySgr() {
  SgrSteps();
}

ZC_HOT_INLINE void AnsiInterpreter::SgrSteps() {
  // ESC[m is ESC[0m; a left-out parameter is 0.
  const uint32_t count = std::max<uint32_t>(paramCount, 1);
  for (uint32_t i = 1; i <= count; ++i) {
    const int32_t value = Param(i, 0);
    if (value >= static_cast<int32_t>(kSgrSteps.size())) continue;  // unknown: nothing
    const SgrStep step = kSgrSteps[static_cast<std::size_t>(value)];
    if (step.keep != 0 || step.set != 0) {
      attribute = static_cast<uint8_t>((attribute & step.keep) | step.set);
      if (value == 0) reverse = false;
      if (value >= 100) AskForIce();  // 100-107, bright backgrounds
    } else if (value == 7 || value == 27) {
      reverse = value == 7;
    } else if (value == 38 || value == 48) {
      i += ExtendedColour(i, value == 48);
    }
  }
}

uint32_t AnsiInterpreter::ExtendedColour(uint32_t i, bool background) {
  const int32_t kind = Param(i + 1, -1);
  uint8_t colour = 0;
  uint32_t consumed = 0;
  if (kind == 5) {
    consumed = 2;
    if (i + 2 > paramCount) return paramCount - i;
    colour = TextColourOf256(static_cast<uint8_t>(std::min(Param(i + 2, 0), 255)));
  } else if (kind == 2) {
    consumed = 4;
    if (i + 4 > paramCount) return paramCount - i;
    auto level = [&](uint32_t k) { return static_cast<uint8_t>(std::min(Param(k, 0), 255)); };
    colour = NearestTextColour(level(i + 2), level(i + 3), level(i + 4));
  } else {
    return 0;  // an unknown colour kind: only the 38 or 48 itself
  }
  SetColour(colour, background);
  return consumed;
}

ZC_HOT_INLINE std::size_t AnsiInterpreter::WholeSequence(const uint8_t* bytes, std::size_t count) {
  // The same bookkeeping as CsiByte, in registers. Parameters wrap as the
  // 16-bit ones do: only the low 16 bits of the sum are kept.
  uint32_t open = 0;  // paramCount
  uint32_t given = 0;
  uint32_t value = 0;
  std::size_t k = 0;
  uint8_t kind = 0;
  for (;; ++k) {
    if (k == count) return 0;  // cut by the buffer's end
    kind = kSequenceByte[bytes[k]];
    if (kind < kSeparator) {
      open |= open == 0;
      value = value * 10 + kind;
      given |= 1u << open;
    } else if (kind == kSeparator) {
      open |= open == 0;
      params[open] = static_cast<CsiParam>(value);
      if (open < kMaxCsiParams) ++open;
      value = 0;
      given &= ~(1u << open);
    } else {
      break;
    }
  }
  // Private markers, intermediates and stray bytes take the slow path.
  if (kind != kFinal) return 0;
  params[open == 0 ? 1 : open] = static_cast<CsiParam>(value);
  paramCount = static_cast<uint8_t>(open);
  givenParams = given;
  privateMarker = 0;
  hasIntermediate = false;
  // Colours are most of what art sends.
  if (bytes[k] == 'm')
    SgrSteps();
  else
    FinalByte(bytes[k]);
  return k + 1;
}

void AnsiInterpreter::EscapeByte(uint8_t byte) {
  state = AnsiState::Normal;
  switch (byte) {
    case '[':
      state = AnsiState::Csi;
      paramCount = 0;
      params[1] = 0;
      givenParams = 0;
      privateMarker = 0;
      hasIntermediate = false;
      return;
    case 'P':  // device control string
    case 'X':  // start of string
    case '^':  // privacy message
    case '_':  // application program command
    case ']':  // operating system command
      state = AnsiState::String;
      oscString_ = byte == ']';
      return;
    case '7':
      savedColumn = column;
      savedRow = row;
      return;
    case '8':
      column = savedColumn;
      row = savedRow;
      return;
    default:
      break;
  }
  if (byte >= 0x20 && byte <= 0x2F) {
    state = AnsiState::EscapeIntermediate;
  } else if (byte < 0x30 || byte > 0x7E) {
    // ESC before a byte that cannot follow it is drawn, and so is the byte.
    PutChar(kEscape);
    PutChar(byte);
  }
  // Otherwise a two-byte escape sequence this page has no use for.
}

bool AnsiInterpreter::StringByte(uint8_t byte) {
  if (byte == kCtrlZ) {
    state = AnsiState::Normal;
    FlushText();
    return false;
  }
  if (state == AnsiState::StringEscape && byte == '\\') {
    state = AnsiState::Normal;  // the string terminator, ESC backslash
  } else if (byte == kEscape) {
    state = AnsiState::StringEscape;
  } else if (byte == kBell && oscString_) {
    state = AnsiState::Normal;
  } else {
    state = AnsiState::String;
  }
  return true;
}

AnsiInterpreter::SgrEffect AnsiInterpreter::LearnSgr(const uint8_t* bytes, std::size_t count) {
  // A colour list is a mask on each attribute bit (kept, set or cleared)
  // and a choice on reverse video, whatever the attribute: its effect is
  // learned from two runs on probes, and the state put back.
  const uint8_t attributeBefore = attribute;
  const bool reverseBefore = reverse;
  const IceRequest iceBefore = ice;
  ice = IceRequest::None;
  attribute = 0x00;
  reverse = false;
  WholeSequence(bytes, count);
  const uint8_t fromClear = attribute;
  const bool reverseFromOff = reverse;
  const bool asksForIce = ice == IceRequest::Ice;
  attribute = 0xFF;
  reverse = true;
  WholeSequence(bytes, count);
  // Reverse video is kept when the two runs left it as they found it, else
  // set as both left it; the request is kept whatever the list.
  SgrEffect effect;
  effect.keep = static_cast<uint16_t>(
      (attribute & ~fromClear) | (reverseFromOff != reverse ? kPenReverse : 0u) | kPenAsksForIce);
  effect.set =
      static_cast<uint16_t>(fromClear | (reverseFromOff == reverse && reverse ? kPenReverse : 0u) |
                            (asksForIce ? kPenAsksForIce : 0u));
  attribute = attributeBefore;
  reverse = reverseBefore;
  ice = iceBefore;
  return effect;
}

ZC_HOT_INLINE std::size_t AnsiInterpreter::RememberedSgr(const uint8_t* bytes, std::size_t count) {
  // The sequence from its first parameter byte to its 'm', at most 8
  // bytes, inside the 16 that can be read.
  if (count < kScanBytes) return 0;
  // Colour lists are short: a byte loop the branch predictor follows is
  // quicker here than a 16-byte scan on the way to the next text.
  unsigned span = 0;
  while (span < kSgrKeyBytes && kSequenceByte[bytes[span]] <= kSeparator) ++span;
  const unsigned length = span + 1;
  if (length > kSgrKeyBytes || bytes[length - 1] != 'm') return 0;
  uint64_t key = 0;
  std::memcpy(&key, bytes, kSgrKeyBytes);
  // The bytes of the sequence only, zero after them.
  key &= ~uint64_t{0} >> (64 - length * 8);
  SgrEffect& effect =
      sgrEffects_[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - kSgrEffectBits))];
  if (effect.key != key) [[unlikely]] {
    effect = LearnSgr(bytes, count);
    effect.key = key;
  }
  TakePen((Pen() & effect.keep) | effect.set);
  return length;
}

void AnsiInterpreter::TakePen(uint32_t pen) {
  attribute = static_cast<uint8_t>(pen);
  reverse = (pen & kPenReverse) != 0;
  if ((pen & kPenAsksForIce) != 0) AskForIce();
}

std::size_t AnsiInterpreter::ScanRun(const uint8_t* bytes, std::size_t count) {
  if (count < kScanShortest || column > pageWidth) return 0;
  if (count >= kScanAhead) return ScanWindows(bytes, count, count - kScanAhead + 1);
  // The last bytes of a read: a copy followed by ESC ESC, which the scan
  // stops at, so that it never reads past the copy nor takes the padding.
  std::array<uint8_t, 2 * kScanAhead> padded;
  std::memcpy(padded.data(), bytes, count);
  std::memset(padded.data() + count, kEscape, padded.size() - count);
  return ScanWindows(padded.data(), count, count);
}

std::size_t AnsiInterpreter::ScanWindows(const uint8_t* bytes, std::size_t count,
                                         std::size_t windowStarts) {
  const uint8_t* at = bytes;  // the window's first byte
  const uint8_t* const bytesEnd = bytes + count;
  const uint8_t* const windowsEnd = bytes + windowStarts;
  const uint32_t width = pageWidth;
  // The run's state in locals: the cell stores below may alias any member,
  // which would otherwise be read back after each of them. The cursor is
  // where the queue ends: its column is queueColumn + queued.
  int32_t cursorRow = 0;
  uint32_t pen = 0;
  uint32_t queued = 0;
  int32_t queueRow = 0;
  uint32_t queueColumn = 0;
  // Cells the queue takes before the row or the queue is full.
  uint32_t room = 0;
  auto save = [&] {
    column = static_cast<uint16_t>(queueColumn + queued);
    row = cursorRow;
    TakePen(pen);
    pen &= ~kPenAsksForIce;  // asked once
    // The queue's cells are all on its row, which the text has reached.
    if (queued != 0) highWater = std::max(highWater, queueRow);
    pendingCells_ = static_cast<uint16_t>(queued);
  };
  // Back from the byte steps, which may have moved the cursor: a queue
  // that no longer ends at it goes to the sink, and an empty one starts
  // there.
  auto load = [&] {
    const uint32_t col = column;
    cursorRow = row;
    pen = Pen();
    queued = pendingCells_;
    if (queued != 0 && (cursorRow != pendingRow_ || col != pendingColumn_ + queued)) {
      FlushText();
      queued = 0;
    }
    if (queued == 0) {
      pendingRow_ = cursorRow;
      pendingColumn_ = static_cast<uint16_t>(col);
    }
    queueRow = pendingRow_;
    queueColumn = pendingColumn_;
    room = std::min(width - std::min(col, width), uint32_t{kPendingCells} - queued);
  };
  load();
  // `run` plain bytes from `text` as cells, through row ends and full
  // queues, for the runs the inline step does not take.
  auto putLongText = [&](const uint8_t* text, uint32_t run) {
    while (run != 0) {
      if (queued == kPendingCells) {
        save();
        FlushText();
        load();
      }
      const uint32_t take = std::min(
          {run, uint32_t{kScanBytes}, width + 1 - (queueColumn + queued), kPendingCells - queued});
      StoreCellBlock(pending_ + queued * 2, text, pen);
      queued += take;
      text += take;
      run -= take;
      save();
      if (column > width) Wrap();
      highWater = std::max(highWater, row);
      load();
    }
  };
  bool stopped = false;
  while (!stopped && at < windowsEnd) {
    // Where the window's control bytes, sequence starts and parameter bytes
    // are: each step finds its end by a bit count, not byte after byte.
    // Steps start before kWindowEnd; the bytes from there count as control
    // bytes and as the end of any parameters, so that no count runs past
    // the window, and are read again at the start of the next one.
    const WindowBits bits = ClassifyWindow(at);
    const uint64_t controls = bits.controls | ~uint64_t{0} << kWindowEnd;
    const uint64_t nonParameters = ~bits.parameters | ~uint64_t{0} << kWindowEnd;
    uint32_t k = 0;
    for (;;) {
      // The text up to the next control byte, maybe none: a block of cells
      // is stored whatever its length, only the run's cells count.
      const uint32_t next = k + static_cast<uint32_t>(__builtin_ctzll(controls >> k));
      const uint32_t run = next - k;
      if (run > std::min(room, uint32_t{kScanBytes})) [[unlikely]] {
        putLongText(at + k, run);
      } else {
        StoreCellBlock(pending_ + queued * 2, at + k, pen);
        queued += run;
        room -= run;
      }
      k = next;
      if (k == kWindowEnd) break;
      if ((bits.sequences >> k) & 1) {
        // ESC [: the parameter bytes end at the final byte, or at one that
        // makes the sequence private or odd, or at the window's end.
        const auto end = k + 2 + static_cast<uint32_t>(__builtin_ctzll(nonParameters >> (k + 2)));
        const uint32_t span = end - k - 2;
        const uint8_t* const list = at + k + 2;
        if ((span < kSgrKeyBytes) & (end < kWindowEnd) & (at[end] == 'm')) {
          // A colour list by what the same bytes did before.
          uint64_t key = 0;
          std::memcpy(&key, list, kSgrKeyBytes);
          key &= kKeyMasks[span];
          SgrEffect& effect = sgrEffects_[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >>
                                                                   (64 - kSgrEffectBits))];
          if (effect.key != key) [[unlikely]] {
            save();
            effect = LearnSgr(list, static_cast<std::size_t>(bytesEnd - list));
            effect.key = key;
          }
          pen = (pen & effect.keep) | effect.set;
          k = end + 1;
        } else {
          if (end >= kWindowEnd && k != 0) break;  // read again from the ESC
          save();
          const std::size_t taken = WholeSequence(list, static_cast<std::size_t>(bytesEnd - list));
          load();
          if (taken == 0) {
            stopped = true;
            break;
          }
          k += static_cast<uint32_t>(2 + taken);
          if (column > width) {
            stopped = true;
            break;
          }
        }
        if (k >= kWindowEnd) break;
        continue;
      }
      const uint8_t byte = at[k];
      if (byte == kEscape || byte == kCtrlZ) {
        stopped = true;
        break;
      }
      // CR, LF and the other control bytes, through the byte steps.
      save();
      PutChar(byte);
      load();
      ++k;
      if (k == kWindowEnd) break;
    }
    at += k;
  }
  save();
  return static_cast<std::size_t>(at - bytes);
}

bool AnsiInterpreter::Feed(const uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
  while (i < count) {
    const uint8_t byte = bytes[i];
    switch (state) {
      case AnsiState::Normal: {
        if (const std::size_t scanned = ScanRun(bytes + i, count - i); scanned != 0) {
          i += scanned;
          continue;
        }
        // Near the bytes' end: text and colour lists seen before without
        // going back through the states.
        const std::size_t start = i;
        uint8_t next = byte;
        for (;;) {
          if (kPlainText[next]) {
            i += PutText(bytes + i, count - i);
          } else if (next == kEscape && count - i > 2 && bytes[i + 1] == '[') {
            const std::size_t taken = RememberedSgr(bytes + i + 2, count - i - 2);
            if (taken == 0) break;
            i += 2 + taken;
          } else {
            break;
          }
          if (i == count || count - i >= kScanShortest) break;
          next = bytes[i];
        }
        if (i != start) continue;
      }
        if (kPlainText[byte]) {
          i += PutText(bytes + i, count - i);
          continue;
        }
        if (byte == kCtrlZ) {
          FlushText();
          return false;
        }
        if (byte == kEscape) {
          // A whole sequence of digits and separators in the buffer is read
          // in one go; anything else goes through the states byte by byte.
          if (count - i > 2 && bytes[i + 1] == '[') {
            // A colour list is most often one seen before.
            std::size_t taken = RememberedSgr(bytes + i + 2, count - i - 2);
            if (taken == 0) taken = WholeSequence(bytes + i + 2, count - i - 2);
            if (taken != 0) {
              i += 2 + taken;
              continue;
            }
          }
          state = AnsiState::Escape;
        } else {
          PutChar(byte);
        }
        break;
      case AnsiState::Escape:
        EscapeByte(byte);
        break;
      case AnsiState::Csi:
        CsiByte(byte);
        break;
      case AnsiState::EscapeIntermediate:
        if (byte >= 0x20 && byte <= 0x7E) {
          if (byte >= 0x30) state = AnsiState::Normal;  // the final byte: nothing to do
        } else {
          // Not a sequence after all: the byte is text again.
          state = AnsiState::Normal;
          continue;
        }
        break;
      case AnsiState::String:
      case AnsiState::StringEscape:
        if (!StringByte(byte)) return false;
        break;
    }
    ++i;
  }
  FlushText();
  return true;
}

}  // namespace zirconia
