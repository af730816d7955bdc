// INT 10h dispatch, mode set, cursor and page services, and the BIOS data
// area fields they keep: 0449h mode, 044Ah columns, 044Ch page size, 044Eh
// page start, 0450h cursor positions (8 pages), 0460h cursor shape, 0462h
// active page, 0463h CRTC port, 0465h the CGA mode select value (bit 5:
// blink), 0484h rows - 1, 0485h character height, 0487h bit 7 = memory kept
// by the last mode set.
#include "platform/bios/video_bios.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/fonts/rom_fonts.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace platform {
namespace {

constexpr uint32_t kBda = 0x400;
constexpr uint16_t kBdaMode = 0x49;
constexpr uint16_t kBdaColumns = 0x4A;
constexpr uint16_t kBdaPageSize = 0x4C;
constexpr uint16_t kBdaPageStart = 0x4E;
constexpr uint16_t kBdaCursorPositions = 0x50;
constexpr uint16_t kBdaCursorShape = 0x60;
constexpr uint16_t kBdaActivePage = 0x62;
constexpr uint16_t kBdaCrtcPort = 0x63;
constexpr uint16_t kBdaModeSelect = 0x65;
constexpr uint16_t kBdaRowsMinusOne = 0x84;
constexpr uint16_t kBdaCharHeight = 0x85;
constexpr uint16_t kBdaVideoControl = 0x87;
constexpr uint16_t kBdaVgaFlags = 0x89;

// The CGA mode select register's value for modes 0-7, kept at 0465h.
constexpr std::array<uint8_t, 8> kModeSelect = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};

}  // namespace

VideoBios::VideoBios(Machine& machine) : machine_(machine), vga_(machine.vga()) {
  InstallRom();
  machine_.SetVector(0x10, machine_.InstallRoutine([this](Registers& regs) { Int10(regs); }));
  // The graphics character tables: INT 43h the 8x8 set, INT 1Fh its upper half.
  machine_.SetVector(0x43, FarPtr{kRomOffsetFont8x8, kVideoRomSegment});
  machine_.SetVector(0x1F,
                     FarPtr{static_cast<uint16_t>(kRomOffsetFont8x8 + 128 * 8), kVideoRomSegment});
  windowFunction_ = machine_.InstallRoutine([this](Registers& regs) {
    // The VBE window function takes BH/BL/DX as 4F05h does.
    regs.ax = 0x4F05;
    Vbe(regs);
  });
  // The state after POST: mode 3, as if set through INT 10h.
  SetBiosMode(0x03);
}

VideoBios::~VideoBios() = default;

void VideoBios::InstallRom() {
  uint8_t* rom = machine_.Ram() + (uint32_t{kVideoRomSegment} << 4);
  rom[0] = 0x55;  // option ROM signature and size in 512-byte blocks
  rom[1] = 0xAA;
  rom[2] = 0x40;
  static constexpr char kOem[] = "ZiRCoNiA emulated VGA";
  std::memcpy(rom + kRomOffsetOem, kOem, sizeof kOem);
  std::memcpy(rom + kRomOffsetFont8x8, kRomFont8x8.data(), kRomFont8x8.size());
  std::memcpy(rom + kRomOffsetFont8x16, kRomFont8x16.data(), kRomFont8x16.size());
  std::memcpy(rom + kRomOffsetFont8x14, kRomFont8x14.data(), kRomFont8x14.size());
  // The VBE mode list, cut so it cannot run into the fonts.
  const std::vector<uint16_t> modes = OfferedVbeModes();
  std::size_t count =
      std::min<std::size_t>(modes.size(), (kRomOffsetFont8x8 - kRomOffsetModeList) / 2 - 1);
  uint8_t* list = rom + kRomOffsetModeList;
  for (std::size_t i = 0; i < count; ++i) {
    list[2 * i] = modes[i] & 0xFF;
    list[2 * i + 1] = modes[i] >> 8;
  }
  list[2 * count] = 0xFF;
  list[2 * count + 1] = 0xFF;
}

void VideoBios::Int10(Registers& regs) {
  switch (regs.ah()) {
    case 0x00:
      SetBiosMode(regs.al());
      break;
    case 0x01:
      SetCursorShape(regs.cx);
      break;
    case 0x02:
      SetCursorPosition(regs.bh(), regs.dh(), regs.dl());
      break;
    case 0x03: {
      uint16_t position = CursorPosition(regs.bh());
      regs.dx = position;
      regs.cx = static_cast<uint16_t>(BdaByte(kBdaCursorShape) | BdaByte(kBdaCursorShape + 1) << 8);
      break;
    }
    case 0x05:
      if (vga_.Mode().IsText() && regs.al() < 8) {
        SetBdaByte(kBdaActivePage, regs.al());
        uint32_t start = PageStartBytes(regs.al());
        SetBdaWord(kBdaPageStart, static_cast<uint16_t>(start));
        vga_.crtc().SetRegister(Crtc::kStartHigh, static_cast<uint8_t>((start / 2) >> 8));
        vga_.crtc().SetRegister(Crtc::kStartLow, static_cast<uint8_t>(start / 2));
        UpdateCursorRegister();
      }
      break;
    case 0x06:
      Scroll(regs, true);
      break;
    case 0x07:
      Scroll(regs, false);
      break;
    case 0x08:
      ReadCharacter(regs);
      break;
    case 0x09:
      WriteCharacters(regs, true);
      break;
    case 0x0A:
      WriteCharacters(regs, false);
      break;
    case 0x0C:
      WritePixel(regs.cx, regs.dx, regs.al());
      break;
    case 0x0D:
      regs.set_al(ReadPixel(regs.cx, regs.dx));
      break;
    case 0x0E:
      Teletype(regs);
      break;
    case 0x0F:
      regs.set_al(static_cast<uint8_t>(BdaByte(kBdaMode) | (BdaByte(kBdaVideoControl) & 0x80)));
      regs.set_ah(BdaByte(kBdaColumns));
      regs.set_bh(BdaByte(kBdaActivePage));
      break;
    case 0x10:
      Palette(regs);
      break;
    case 0x11:
      Font(regs);
      break;
    case 0x12:
    case 0x1A:
      AdapterInfo(regs);
      break;
    case 0x4F:
      Vbe(regs);
      break;
    default:
      break;  // not offered: registers come back unchanged
  }
}

// --- Mode set --------------------------------------------------------------------

bool VideoBios::SetBiosMode(uint8_t al) {
  const VideoMode* mode = FindVideoMode(al & 0x7F);
  if (mode == nullptr) return false;  // an unknown mode changes nothing
  ProgramMode(*mode, al & 0x80, mode->number & 0xFF);
  return true;
}

void VideoBios::ProgramMode(const VideoMode& mode, bool keepMemory, uint8_t biosModeByte) {
  vga_.SetMode(mode);
  // Text modes come up with the machine's cell width: the sequencer's
  // clocking mode bit 0 chooses 8-dot characters, shown with the 25 MHz
  // clock so that the lines keep their rate.
  if (mode.IsText() && machine_.config().textDots == 8) {
    Sequencer& sequencer = vga_.sequencer();
    sequencer.SetRegister(Sequencer::kClockingMode,
                          sequencer.Register(Sequencer::kClockingMode) | 0x01);
    vga_.SetMiscOutput(vga_.MiscOutput() & ~0x0C);
  }
  vga_.SetDualWindows(machine_.config().vesaWindowB);
  vga_.SetGranularityBytes(uint32_t{std::max<uint16_t>(machine_.config().granularityKb, 1)} * 1024);
  if (!keepMemory) vga_.ClearMemory();
  currentMode_ = mode.number;

  SetBdaByte(kBdaMode, biosModeByte);
  SetBdaWord(kBdaColumns, mode.columns);
  uint32_t pageBytes = mode.IsText() ? (uint32_t{mode.columns} * mode.rows * 2 + 0x7FF) & ~0x7FFu
                       : (mode.model == MemoryModel::Cga4 || mode.model == MemoryModel::Cga2)
                           ? 0x4000
                           : 0x10000;
  SetBdaWord(kBdaPageSize, static_cast<uint16_t>(std::min<uint32_t>(pageBytes, 0xFFFF)));
  SetBdaWord(kBdaPageStart, 0);
  for (int i = 0; i < 16; ++i) SetBdaByte(kBdaCursorPositions + i, 0);
  SetBdaByte(kBdaActivePage, 0);
  SetBdaWord(kBdaCrtcPort, mode.monochrome ? 0x3B4 : 0x3D4);
  // Characters in graphics modes: 8x16 on 480 lines, 8x14 on 350, as the
  // mode's table row says on the others; INT 43h points at that font.
  int charHeight = mode.charHeight;
  int rows = mode.rows;
  if (!mode.IsText()) {
    if (mode.height == 480) charHeight = 16;
    if (mode.height == 350) charHeight = 14;
    rows = std::max(mode.height / std::max(charHeight, 1), 1);
    const uint16_t font = charHeight == 16   ? kRomOffsetFont8x16
                          : charHeight == 14 ? kRomOffsetFont8x14
                                             : kRomOffsetFont8x8;
    machine_.SetVector(0x43, FarPtr{font, kVideoRomSegment});
  } else {
    machine_.SetVector(0x43, FarPtr{kRomOffsetFont8x8, kVideoRomSegment});
  }
  SetBdaByte(kBdaRowsMinusOne, static_cast<uint8_t>(rows - 1));
  SetBdaWord(kBdaCharHeight, static_cast<uint16_t>(charHeight));
  if (mode.number < kModeSelect.size()) SetBdaByte(kBdaModeSelect, kModeSelect[mode.number]);
  SetBdaByte(kBdaVideoControl,
             static_cast<uint8_t>((BdaByte(kBdaVideoControl) & 0x7F) | (keepMemory ? 0x80 : 0)));
  SetBdaByte(kBdaVgaFlags, 0x11);  // 400-line text, palette loading on
  // The default shape: lines 6-7 of an 8-line cell, scaled to the cell.
  SetCursorShape(mode.IsText() ? 0x0607 : 0x0000);
  if (!mode.IsText()) vga_.crtc().SetRegister(Crtc::kCursorStart, 0x20);
  UpdateCursorRegister();
}

// --- Cursor --------------------------------------------------------------------------

void VideoBios::SetCursorShape(uint16_t shape) {
  SetBdaWord(kBdaCursorShape, shape);
  if (!vga_.Mode().IsText()) return;
  int start = (shape >> 8) & 0x1F;
  int end = shape & 0x1F;
  bool hidden = (shape >> 8) & 0x20;
  // A shape given in 8-line terms is stretched to a taller cell: a cursor
  // touching the bottom line keeps its distance from it (0607h becomes the
  // two-line underline 0D-0Eh of a 16-line cell), other lines scale.
  int height = vga_.crtc().CellHeight();
  if (height > 8 && start <= end && end <= 7) {
    if (end == 7) {
      int lines = end - start;
      end = height - 2;
      start = start >= 6 ? end - lines : start * height / 8;
    } else {
      start = start * height / 8;
      end = (end + 1) * height / 8 - 1;
    }
  }
  vga_.crtc().SetRegister(Crtc::kCursorStart, static_cast<uint8_t>(start | (hidden ? 0x20 : 0)));
  vga_.crtc().SetRegister(Crtc::kCursorEnd, static_cast<uint8_t>(end));
}

void VideoBios::SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  page &= 7;
  SetBdaByte(kBdaCursorPositions + page * 2, column);
  SetBdaByte(kBdaCursorPositions + page * 2 + 1, row);
  if (page == ActivePage()) UpdateCursorRegister();
}

uint16_t VideoBios::CursorPosition(uint8_t page) const {
  page &= 7;
  return static_cast<uint16_t>(BdaByte(kBdaCursorPositions + page * 2) |
                               BdaByte(kBdaCursorPositions + page * 2 + 1) << 8);
}

void VideoBios::UpdateCursorRegister() {
  uint16_t position = CursorPosition(static_cast<uint8_t>(ActivePage()));
  uint32_t cell = PageStartBytes(ActivePage()) / 2 +
                  uint32_t{static_cast<uint8_t>(position >> 8)} * Columns() + (position & 0xFF);
  vga_.crtc().SetCursorLocation(static_cast<uint16_t>(cell));
}

int VideoBios::ActivePage() const {
  return BdaByte(kBdaActivePage) & 7;
}
int VideoBios::Rows() const {
  return BdaByte(kBdaRowsMinusOne) + 1;
}
int VideoBios::Columns() const {
  return std::max<int>(BdaByte(kBdaColumns), 1);
}

uint32_t VideoBios::PageStartBytes(int page) const {
  uint32_t pageSize = static_cast<uint32_t>(BdaByte(kBdaPageSize) | BdaByte(kBdaPageSize + 1) << 8);
  return vga_.Mode().IsText() ? (page * pageSize) & (kTextMemoryBytes - 1) : 0;
}

// --- BIOS data area ------------------------------------------------------------------

uint8_t VideoBios::BdaByte(uint16_t offset) const {
  return machine_.Ram()[kBda + offset];
}
void VideoBios::SetBdaByte(uint16_t offset, uint8_t value) {
  machine_.Ram()[kBda + offset] = value;
}
void VideoBios::SetBdaWord(uint16_t offset, uint16_t value) {
  SetBdaByte(offset, value & 0xFF);
  SetBdaByte(offset + 1, value >> 8);
}

}  // namespace platform
