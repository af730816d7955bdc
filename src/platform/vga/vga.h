// The VGA adapter with SuperVGA banking: video memory, DAC, CRT controller,
// attribute controller, sequencer, graphics controller and input status, on
// ports 3C0h-3DFh (3B4h/3B5h/3BAh alias the CRT controller and status).
//
//   B800h  text buffer, 32 KB: text cells, and the CGA modes' pixels
//   A000h  64 KB window, by the current mode's memory model:
//            planar modes  -> the four planes through the graphics controller
//            mode 13h      -> the first 64 000 bytes of linear memory
//            banked modes  -> linear memory at window position x granularity;
//                             with two windows, A serves reads and B writes
//   linear memory, 2 MB: the one-byte-per-pixel frame buffer of the larger modes
//   font memory: the character generator's 256 characters, 32 bytes each
//
// The video BIOS programs the adapter for a mode through SetMode; the
// renderer reads everything through the const accessors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/vga/attribute_controller.h"
#include "platform/vga/crtc.h"
#include "platform/vga/dac.h"
#include "platform/vga/graphics_controller.h"
#include "platform/vga/input_status.h"
#include "platform/vga/sequencer.h"
#include "platform/vga/video_modes.h"
#include "platform/zero_pages.h"

namespace platform {

class Machine;

constexpr uint32_t kTextMemoryBytes = 0x8000;
constexpr uint32_t kLinearMemoryBytes = 2 * 1024 * 1024;
constexpr int kFontBytesPerChar = 32;

class Vga {
 public:
  explicit Vga(Machine& machine);
  ~Vga();
  Vga(const Vga&) = delete;
  Vga& operator=(const Vga&) = delete;

  // The graphics window at A000h (64 KB), with the rules of the current mode.
  uint8_t ReadWindow(uint32_t offset);
  void WriteWindow(uint32_t offset, uint8_t value);
  // Runs of window bytes from `offset` on, each byte as ReadWindow or
  // WriteWindow would take it (offsets wrap within the 64 KB window); the
  // byte-per-pixel modes copy straight to and from linear memory.
  void ReadWindowBlock(uint32_t offset, uint8_t* destination, std::size_t count);
  void WriteWindowBlock(uint32_t offset, const uint8_t* source, std::size_t count);
  void FillWindowBlock(uint32_t offset, uint8_t value, std::size_t count);
  // The colour text buffer at B800h (32 KB).
  uint8_t* TextMemory() { return textMemory_.data(); }
  const uint8_t* TextMemory() const { return textMemory_.data(); }

  // --- Mode state, programmed by the video BIOS ---
  const VideoMode& Mode() const { return *mode_; }
  // Loads the registers, attribute palette and DAC of a mode. Video memory
  // is left as it is; ClearMemory empties what the mode shows.
  void SetMode(const VideoMode& mode);
  void ClearMemory();
  // VBE windows: positions in granularity units, and the granularity.
  void SetGranularityBytes(uint32_t bytes) { granularityBytes_ = bytes; }
  uint32_t GranularityBytes() const { return granularityBytes_; }
  void SetWindowPosition(int window, uint16_t position) { windowPosition_[window & 1] = position; }
  uint16_t WindowPosition(int window) const { return windowPosition_[window & 1]; }
  void SetDualWindows(bool dual) { dualWindows_ = dual; }

  // --- Register groups ---
  Dac& dac() { return dac_; }
  const Dac& dac() const { return dac_; }
  Crtc& crtc() { return crtc_; }
  const Crtc& crtc() const { return crtc_; }
  AttributeController& attribute() { return attribute_; }
  const AttributeController& attribute() const { return attribute_; }
  Sequencer& sequencer() { return sequencer_; }
  const Sequencer& sequencer() const { return sequencer_; }
  GraphicsController& graphics() { return graphics_; }
  const GraphicsController& graphics() const { return graphics_; }

  // --- Video memory ---
  Planes& planes() { return *planes_; }
  const Planes& planes() const { return *planes_; }
  uint8_t* LinearMemory() { return linear_.data(); }
  const uint8_t* LinearMemory() const { return linear_.data(); }
  uint8_t* FontMemory() { return font_.data(); }
  const uint8_t* FontMemory() const { return font_.data(); }
  // Loads `count` characters from `first` on, `height` bytes each.
  void LoadFont(const uint8_t* bitmaps, int first, int count, int height);

  // --- The text screen as a monitor shows it (text modes) ---
  int TextColumns() const { return mode_->columns; }
  // Rows on screen: the 400 scan lines over the cell height (25 or 50).
  int TextRows() const;
  // The cell (character, attribute) at a 0-based row and column of the
  // screen, from the display start address with the CRTC's row pitch.
  uint16_t TextCell(int row, int column) const;

 private:
  void RegisterPorts();
  // Linear memory behind window offsets [offset, offset + count) of a
  // byte-per-pixel mode (with two windows, A reads and B writes); count is
  // cut where video memory ends (to 0, with nullptr, when the run starts
  // past it).
  uint8_t* LinearRun(uint32_t offset, std::size_t& count, bool forWrite);

  Machine& machine_;
  const VideoMode* mode_ = nullptr;
  std::array<uint8_t, kTextMemoryBytes> textMemory_{};
  ZeroPages planeStore_;  // the planes, zero until written
  Planes* planes_ = nullptr;
  ZeroPages linear_;
  std::array<uint8_t, 256 * kFontBytesPerChar> font_{};
  Dac dac_;
  Crtc crtc_;
  AttributeController attribute_;
  Sequencer sequencer_;
  GraphicsController graphics_;
  InputStatus inputStatus_;
  uint8_t miscOutput_ = 0x67;
  uint32_t granularityBytes_ = 64 * 1024;
  std::array<uint16_t, 2> windowPosition_{};
  bool dualWindows_ = true;
};

}  // namespace platform
