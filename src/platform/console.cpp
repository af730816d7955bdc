// The console library: output, cursor, keys, pauses, random numbers and
// text mode changes over the video BIOS, text memory and INT 16h.
#include "platform/console.h"

#include <cstring>
#include <string>

#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace platform {
namespace {

// BIOS data area fields the console reads.
constexpr uint32_t kBiosMode = 0x449;
constexpr uint32_t kBiosColumns = 0x44A;  // word
constexpr uint32_t kBiosRowsLessOne = 0x484;
constexpr uint32_t kBreakFlag = 0x471;
constexpr uint8_t kBreakFlagBit = 0x80;

constexpr int kDefaultRows = 25;
constexpr int kDefaultColumns = 80;
constexpr uint16_t kFont8x8 = 0x100;
constexpr uint8_t kBlinkBit = 0x80;
constexpr uint16_t kZeroFlag = 0x0040;

bool IsTextMode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

}  // namespace

Console::Console(Machine& machine) : machine_(machine), random_(machine.config().seed) {}

Console::~Console() = default;

void Console::ProgramStart() {
  started_ = true;
  directVideo_ = true;
  hasPendingScan_ = false;
  uint8_t mode = machine_.Ram()[kBiosMode];
  if (!IsTextMode(mode)) {
    Registers regs;
    regs.ax = 0x0003;
    machine_.CallInterrupt(0x10, regs);
    mode = 3;
  }
  textMode_ = static_cast<uint16_t>(mode + (Rows() > kDefaultRows ? kFont8x8 : 0));
  Position cursor = BiosCursor();
  const uint8_t* text = machine_.vga().TextMemory();
  std::size_t cell = (static_cast<std::size_t>(cursor.row) * Columns() + cursor.column) * 2;
  uint8_t underCursor = cell + 1 < kTextMemoryBytes ? text[cell + 1] : 0x07;
  normalAttribute_ = underCursor & static_cast<uint8_t>(~kBlinkBit);
  attribute_ = normalAttribute_;
}

void Console::EnsureStarted() {
  if (!started_) ProgramStart();
}

int Console::Rows() const {
  int rows = machine_.Ram()[kBiosRowsLessOne] + 1;
  return rows > 1 ? rows : kDefaultRows;
}

int Console::Columns() const {
  const uint8_t* ram = machine_.Ram();
  int columns = ram[kBiosColumns] | ram[kBiosColumns + 1] << 8;
  return columns >= 40 && columns <= 132 ? columns : kDefaultColumns;
}

Console::Position Console::BiosCursor() {
  Registers regs;
  regs.ax = 0x0300;  // BH = page 0
  machine_.CallInterrupt(0x10, regs);
  return Position{regs.dl(), regs.dh()};
}

void Console::SetBiosCursor(Position position) {
  Registers regs;
  regs.ax = 0x0200;
  regs.set_dh(static_cast<uint8_t>(position.row));
  regs.set_dl(static_cast<uint8_t>(position.column));
  machine_.CallInterrupt(0x10, regs);
}

// --- Break handling ---------------------------------------------------------------

void Console::CheckBreak() {
  uint8_t& flag = machine_.Ram()[kBreakFlag];
  if ((flag & kBreakFlagBit) == 0) return;
  flag &= static_cast<uint8_t>(~kBreakFlagBit);
  hasPendingScan_ = false;
  Write("^C");
  WriteLineEnd();
  EndProgram(255);
}

// --- Attribute, clear, cursor ---------------------------------------------------------

uint8_t Console::attribute() {
  EnsureStarted();
  return attribute_;
}

void Console::SetAttribute(uint8_t attribute) {
  EnsureStarted();
  attribute_ = attribute;
}

void Console::ClearScreen() {
  EnsureStarted();
  uint8_t* text = machine_.vga().TextMemory();
  std::size_t cells = static_cast<std::size_t>(Rows()) * Columns();
  for (std::size_t i = 0; i < cells && i * 2 + 1 < kTextMemoryBytes; ++i) {
    text[i * 2] = ' ';
    text[i * 2 + 1] = attribute_;
  }
  SetBiosCursor(Position{0, 0});
}

void Console::MoveCursor(int column, int row) {
  EnsureStarted();
  if (column < 1 || column > Columns() || row < 1 || row > Rows()) return;
  SetBiosCursor(Position{column - 1, row - 1});
}

int Console::CursorColumn() {
  EnsureStarted();
  return BiosCursor().column + 1;
}

int Console::CursorRow() {
  EnsureStarted();
  return BiosCursor().row + 1;
}

// --- Output ------------------------------------------------------------------------------

void Console::SetDirectVideo(bool direct) {
  EnsureStarted();
  directVideo_ = direct;
}

void Console::ScrollUp(int rows, int columns) {
  uint8_t* text = machine_.vga().TextMemory();
  std::size_t rowBytes = static_cast<std::size_t>(columns) * 2;
  std::memmove(text, text + rowBytes, rowBytes * (rows - 1));
  uint8_t* last = text + rowBytes * (rows - 1);
  for (int column = 0; column < columns; ++column) {
    last[column * 2] = ' ';
    last[column * 2 + 1] = attribute_;
  }
}

void Console::WriteThroughBios(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\a') continue;
    Registers regs;
    regs.set_ah(0x0E);
    regs.set_al(static_cast<uint8_t>(c));
    regs.set_bl(attribute_);  // the colour in graphics modes
    machine_.CallInterrupt(0x10, regs);
  }
}

void Console::Write(std::string_view bytes) {
  EnsureStarted();
  CheckBreak();
  if (!directVideo_) return WriteThroughBios(bytes);

  const int rows = Rows();
  const int columns = Columns();
  // Keep the text inside the 32 KB of text memory whatever the BIOS says.
  if (static_cast<std::size_t>(rows) * columns * 2 > kTextMemoryBytes) return;
  Position cursor = BiosCursor();
  if (cursor.row >= rows) cursor.row = rows - 1;
  if (cursor.column >= columns) cursor.column = columns - 1;
  uint8_t* text = machine_.vga().TextMemory();
  auto lineFeed = [&] {
    if (++cursor.row >= rows) {
      ScrollUp(rows, columns);
      cursor.row = rows - 1;
    }
  };
  for (char c : bytes) {
    switch (c) {
      case '\r':
        cursor.column = 0;
        break;
      case '\n':
        lineFeed();
        break;
      case '\b':
        if (cursor.column > 0) --cursor.column;
        break;
      case '\a':
        break;
      default: {
        std::size_t cell = (static_cast<std::size_t>(cursor.row) * columns + cursor.column) * 2;
        text[cell] = static_cast<uint8_t>(c);
        text[cell + 1] = attribute_;
        if (++cursor.column >= columns) {
          cursor.column = 0;
          lineFeed();
        }
        break;
      }
    }
  }
  SetBiosCursor(cursor);
}

void Console::WriteLineEnd() {
  Write("\r\n");
}

// --- Keys ------------------------------------------------------------------------------------

uint8_t Console::ReadKey() {
  EnsureStarted();
  CheckBreak();
  if (hasPendingScan_) {
    hasPendingScan_ = false;
    return pendingScan_;
  }
  Registers regs;
  regs.ax = 0x0000;
  machine_.CallInterrupt(0x16, regs);
  CheckBreak();  // Ctrl-Break leaves a 0000h word that ends the wait
  if (regs.al() == 0) {
    hasPendingScan_ = true;
    pendingScan_ = regs.ah();
  }
  return regs.al();
}

bool Console::KeyWaiting() {
  EnsureStarted();
  if (hasPendingScan_) return true;
  Registers regs;
  regs.ax = 0x0100;
  regs.flags = kZeroFlag;  // no BIOS at all: no key
  machine_.CallInterrupt(0x16, regs);
  return (regs.flags & kZeroFlag) == 0;
}

// --- Time, random numbers, text mode ------------------------------------------------------------

void Console::Pause(unsigned milliseconds) {
  machine_.WaitUntil(machine_.NowMicros() + int64_t{milliseconds} * 1000);
}

int Console::Random(int n) {
  if (n <= 1) return 0;
  // Uniform: draws above the largest multiple of n are thrown away.
  const uint32_t range = static_cast<uint32_t>(n);
  const uint32_t limit = UINT32_MAX - UINT32_MAX % range;
  uint32_t draw = 0;
  do {
    draw = static_cast<uint32_t>(random_());
  } while (draw >= limit);
  return static_cast<int>(draw % range);
}

void Console::SetTextMode(uint16_t mode) {
  EnsureStarted();
  Registers regs;
  regs.ax = mode & 0xFF;
  machine_.CallInterrupt(0x10, regs);
  if (mode & kFont8x8) {
    regs = Registers{};
    regs.ax = 0x1112;
    regs.set_bl(0);
    machine_.CallInterrupt(0x10, regs);
  }
  attribute_ = normalAttribute_;
  textMode_ = mode;
}

uint16_t Console::CurrentTextMode() {
  EnsureStarted();
  return textMode_;
}

}  // namespace platform
