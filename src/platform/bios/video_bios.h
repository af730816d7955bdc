// The video BIOS (INT 10h) of the VGA, with its VESA BIOS Extension.
//
// Services, one file per group:
//   video_bios.cpp          mode set (00h), cursor (01h-03h), page (05h), mode query (0Fh),
//                           the BIOS data area fields, the ROM at C000h
//   video_bios_text.cpp     scrolling (06h/07h), character I/O (08h-0Ah), teletype (0Eh),
//                           characters drawn in graphics modes
//   video_bios_pixels.cpp   pixel write/read (0Ch/0Dh) for every memory model
//   video_bios_palette.cpp  palette and DAC (10h), fonts (11h), adapter info (12h, 1Ah)
//   video_bios_vbe.cpp      VBE 4F00h-4F07h
//
// The ROM at C000h holds what a program may read through far pointers the
// BIOS hands out: the 8x8, 8x14 and 8x16 fonts, the VBE mode list and OEM
// string.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc.h"

namespace platform {

class Machine;
class Vga;
struct VideoMode;

// The emulated ROM's layout (segment C000h).
constexpr uint16_t kVideoRomSegment = 0xC000;
constexpr uint16_t kRomOffsetOem = 0x0100;
constexpr uint16_t kRomOffsetModeList = 0x0200;  // 16-bit mode numbers, 0xFFFF at the end
constexpr uint16_t kRomOffsetFont8x8 = 0x1000;   // 256 characters x 8 bytes
constexpr uint16_t kRomOffsetFont8x16 = 0x1800;  // 256 characters x 16 bytes
constexpr uint16_t kRomOffsetFont8x14 = 0x2800;  // 256 characters x 14 bytes

// What the BIOS data area's mode byte holds while a VBE mode is set.
constexpr uint8_t kNoBiosModeByte = 0xFF;

// VBE status words (AX after the call).
constexpr uint16_t kVbeSuccess = 0x004F;
constexpr uint16_t kVbeFailed = 0x014F;
constexpr uint16_t kVbeInvalidInMode = 0x034F;

class VideoBios {
 public:
  explicit VideoBios(Machine& machine);
  ~VideoBios();
  void Int10(Registers& regs);

  // The mode number 4F03h reports: a VBE number after a VBE mode set, the
  // BIOS mode otherwise.
  uint16_t CurrentMode() const { return currentMode_; }

 private:
  // video_bios.cpp
  void InstallRom();
  bool SetBiosMode(uint8_t al);
  void ProgramMode(const VideoMode& mode, bool keepMemory, uint8_t biosModeByte);
  void SetCursorShape(uint16_t shape);
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);
  uint16_t CursorPosition(uint8_t page) const;  // high byte row, low byte column
  void UpdateCursorRegister();
  int ActivePage() const;
  int Rows() const;  // character rows of the current screen (BIOS data area)
  int Columns() const;
  uint32_t PageStartBytes(int page) const;
  uint8_t BdaByte(uint16_t offset) const;
  void SetBdaByte(uint16_t offset, uint8_t value);
  void SetBdaWord(uint16_t offset, uint16_t value);

  // video_bios_text.cpp
  void Scroll(Registers& regs, bool up);
  void ReadCharacter(Registers& regs);
  void WriteCharacters(Registers& regs, bool withAttribute);
  void Teletype(Registers& regs);
  void ScrollUpOneLine(uint8_t fill);
  void DrawGraphicsChar(int column, int row, uint8_t code, uint8_t colour);
  int GraphicsCellHeight() const;  // scan lines of a graphics-mode character
  void FillCellRect(int top, int left, int bottom, int right, uint8_t fill);
  void MoveCellRow(int fromRow, int toRow, int left, int right);

  // video_bios_pixels.cpp
  void WritePixel(int x, int y, uint8_t colour);
  uint8_t ReadPixel(int x, int y) const;

  // video_bios_palette.cpp
  void Palette(Registers& regs);
  void SetBlink(bool blink);
  void Font(Registers& regs);
  void AdapterInfo(Registers& regs);

  // video_bios_vbe.cpp
  void Vbe(Registers& regs);
  uint16_t VbeControllerInfo(FarPtr buffer);
  uint16_t VbeModeInfo(uint16_t mode, FarPtr buffer);
  uint16_t VbeSetMode(uint16_t mode);
  uint16_t VbeWindow(Registers& regs);
  uint16_t VbeScanLineLength(Registers& regs);
  uint16_t VbeDisplayStart(Registers& regs);
  void WaitForRetraceStart();
  bool InLinearVbeMode() const;
  // The modes of MachineConfig::vesaModes the adapter knows as VBE modes:
  // the mode list of 4F00h.
  std::vector<uint16_t> OfferedVbeModes() const;
  bool VbeModeListed(uint16_t mode) const;

  Machine& machine_;
  Vga& vga_;
  uint16_t currentMode_ = 0x03;
  FarPtr windowFunction_;  // the real-mode window function of 4F01h
  // The VBE mode last set with its linear frame buffer (4F02h bit 14).
  static constexpr uint16_t kNoLinearFrameBufferMode = 0xFFFF;
  uint16_t linearFrameBufferMode_ = kNoLinearFrameBufferMode;
};

}  // namespace platform
