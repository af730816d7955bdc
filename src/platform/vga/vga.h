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
//   linear memory, 16 MB: the frame buffer of the 256-colour and direct-colour
//            modes, also reached whole at kLinearFrameBufferAddress
//   font memory: plane 2, as on a VGA: eight blocks of 256 characters, 32
//            bytes each (a scan line a byte), blocks 0-3 at 0000h, 4000h,
//            8000h, C000h and 4-7 at 2000h, 6000h, A000h, E000h. Text modes
//            draw from the blocks the sequencer's character map select
//            names; with the graphics controller's memory map at A000h
//            (as a program sets it to load a font) the window reaches the
//            planes in text modes too.
//
// The video BIOS programs the adapter for a mode through SetMode; the
// renderer reads everything through the const accessors, and what the
// hardware takes once a frame (start address, preset row scan, panning,
// line compare) through Displayed().
//
// The display runs on the machine clock (display_timing.h). Before any
// change to a register the clock is brought up to the moment of the change,
// so that each latch takes what the register held when its moment came.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/vga/attribute_controller.h"
#include "platform/vga/crtc.h"
#include "platform/vga/dac.h"
#include "platform/vga/display_timing.h"
#include "platform/vga/graphics_controller.h"
#include "platform/vga/input_status.h"
#include "platform/vga/sequencer.h"
#include "platform/vga/video_modes.h"
#include "platform/zero_pages.h"

namespace platform {

class Machine;

constexpr uint32_t kTextMemoryBytes = 0x8000;
constexpr uint32_t kLinearMemoryBytes = 16 * 1024 * 1024;
// The physical address of linear memory (VBE's linear frame buffer).
constexpr uint32_t kLinearFrameBufferAddress = 0xE0000000;
constexpr int kFontBytesPerChar = 32;
constexpr int kFontBlocks = 8;

// Where font block 0-7 starts in plane 2.
constexpr uint32_t FontBlockOffset(int block) {
  return (uint32_t(block) & 3) << 14 | (uint32_t(block) & 4) << 11;
}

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
  // The scan line length and display start of linear-memory modes.
  const LinearDisplay& linearDisplay() const { return linearDisplay_; }
  void SetLinearDisplay(const LinearDisplay& display) { linearDisplay_ = display; }

  // --- Register groups ---
  // The writable groups whose registers the display latches or times by
  // bring the display clock up to now first.
  Dac& dac() { return dac_; }
  const Dac& dac() const { return dac_; }
  Crtc& crtc() {
    SyncDisplay();
    liveChanged_ = true;
    return crtc_;
  }
  const Crtc& crtc() const { return crtc_; }
  AttributeController& attribute() {
    SyncDisplay();
    liveChanged_ = true;
    return attribute_;
  }
  const AttributeController& attribute() const { return attribute_; }
  Sequencer& sequencer() {
    SyncDisplay();
    liveChanged_ = true;
    return sequencer_;
  }
  const Sequencer& sequencer() const { return sequencer_; }
  uint8_t MiscOutput() const { return miscOutput_; }
  void SetMiscOutput(uint8_t value) {
    SyncDisplay();
    liveChanged_ = true;
    miscOutput_ = value;
  }

  // --- The display's timing (display_timing.h) ---
  // A read of input status 1 (3DAh): resets the attribute flip-flop, takes
  // kStatusReadMicros of machine time and gives bits 3 and 0 as they are then.
  uint8_t ReadInputStatus();
  // Reads of 3DAh until (status & mask) == expected, as that loop of
  // ReadInputStatus calls would make them; the reads before the masked bits
  // may change pass at once where the machine's host lets them.
  uint8_t ReadInputStatusUntil(uint8_t mask, uint8_t expected);
  // The status bits now, with no time passing (for tests and diagnostics).
  uint8_t InputStatusNow() const;
  // The display frame now, the frame a moment falls in, when a frame
  // starts (at or after the current one), and the current frame's rate.
  int64_t DisplayFrame() const;
  int64_t DisplayFrameAt(int64_t micros) const;
  int64_t DisplayFrameStartMicros(int64_t frame) const;
  double FrameRateHz() const;
  // The latched values the frame on show displays.
  DisplayLatches Displayed() const;
  GraphicsController& graphics() { return graphics_; }
  const GraphicsController& graphics() const { return graphics_; }

  // --- Video memory ---
  Planes& planes() { return *planes_; }
  const Planes& planes() const { return *planes_; }
  uint8_t* LinearMemory() { return linear_.data(); }
  const uint8_t* LinearMemory() const { return linear_.data(); }
  // Plane 2, the character generator's memory (see FontBlockOffset).
  uint8_t* FontMemory() { return (*planes_)[2].data(); }
  const uint8_t* FontMemory() const { return (*planes_)[2].data(); }
  // Loads `count` characters from `first` on, `height` bytes each (at most
  // 32), into font block `block`; the other lines of each character stay.
  void LoadFont(const uint8_t* bitmaps, int first, int count, int height, int block = 0);

  // --- The text screen as a monitor shows it (text modes) ---
  int TextColumns() const { return mode_->columns; }
  // Rows on screen: the scan lines shown (the vertical display end, at most
  // 400) over the cell height (25, 28 or 50).
  int TextRows() const;
  // The cell (character, attribute) at a 0-based row and column of the
  // screen, from the displayed start address with the CRTC's row pitch.
  uint16_t TextCell(int row, int column) const;

 private:
  void RegisterPorts();
  // Linear memory behind window offsets [offset, offset + count) of a
  // byte-per-pixel mode (with two windows, A reads and B writes); count is
  // cut where video memory ends (to 0, with nullptr, when the run starts
  // past it).
  uint8_t* LinearRun(uint32_t offset, std::size_t& count, bool forWrite);
  // Whether the A000h window reaches the planes: in planar modes, and in
  // text modes while the graphics controller maps memory at A000h.
  bool WindowReachesPlanes() const;
  DisplayTiming LiveTiming() const;
  DisplayLatches LiveLatches() const;
  // Brings the display clock up to the machine's now. Const: the display
  // runs by itself, and looking at it only catches up with it.
  void SyncDisplay() const;

  Machine& machine_;
  const VideoMode* mode_ = nullptr;
  std::array<uint8_t, kTextMemoryBytes> textMemory_{};
  ZeroPages planeStore_;  // the planes, zero until written
  Planes* planes_ = nullptr;
  ZeroPages linear_;
  Dac dac_;
  Crtc crtc_;
  AttributeController attribute_;
  Sequencer sequencer_;
  GraphicsController graphics_;
  uint8_t miscOutput_ = 0x67;
  const DisplayTiming* extendedTiming_ = nullptr;  // the SuperVGA clock of the mode
  mutable DisplayClock clock_;
  // The status the last read of 3DAh found, and the machine time from which
  // it may differ: reads before then answer at once.
  uint8_t status_ = 0;
  mutable int64_t statusUntilNanos_ = -1;
  // The timing and latched values the registers give, worked out again
  // after a register group was reached for a change.
  mutable bool liveChanged_ = true;
  mutable DisplayTiming liveTiming_;
  mutable DisplayLatches liveLatches_;
  uint32_t granularityBytes_ = 64 * 1024;
  std::array<uint16_t, 2> windowPosition_{};
  bool dualWindows_ = true;
  LinearDisplay linearDisplay_;
};

}  // namespace platform
