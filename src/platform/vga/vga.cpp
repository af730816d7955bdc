// Port wiring, the A000h window and mode programming of the adapter.
#include "platform/vga/vga.h"

#include <algorithm>
#include <cstring>

#include "platform/fonts/rom_fonts.h"
#include "platform/machine.h"

namespace platform {
namespace {

// CRT controller values of 80x25 colour text (16-line cells, cursor on lines
// 13-14, offset 40); the graphics modes change the cell, cursor and offset
// registers from there.
constexpr std::array<uint8_t, Crtc::kRegisterCount> kTextCrtc = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};

// The vertical timing registers (06h, 07h, 10h-12h, 15h, 16h) of the
// 480-line and 350-line modes; the 400-line ones (and the 200-line ones,
// double-scanned) are those of kTextCrtc.
constexpr std::array<uint8_t, 7> kVerticalRegisters = {0x06, 0x07, 0x10, 0x11, 0x12, 0x15, 0x16};
constexpr std::array<uint8_t, 7> kVertical480 = {0x0B, 0x3E, 0xEA, 0x8C, 0xDF, 0xE7, 0x04};
constexpr std::array<uint8_t, 7> kVertical350 = {0xBF, 0x1F, 0x83, 0x85, 0x5D, 0x63, 0xBA};

// The miscellaneous output register of a mode: colour ports, RAM on, and
// the clock with the sync polarities that tell the monitor the line count
// (400: 28 MHz for 9-dot text, 25 MHz otherwise; 350; 480); the SuperVGA
// resolutions select the external clock.
uint8_t MiscOutputFor(const VideoMode& mode) {
  uint8_t colour = mode.monochrome ? 0x02 : 0x03;
  if (ExtendedTiming(mode.width, mode.height) != nullptr) return colour | 0xEC;
  if (mode.IsText()) return colour | 0x64;
  if (mode.height == 480) return colour | 0xE0;
  if (mode.height == 350) return colour | 0xA0;
  return colour | 0x60;
}

std::array<uint8_t, Crtc::kRegisterCount> CrtcFor(const VideoMode& mode) {
  std::array<uint8_t, Crtc::kRegisterCount> regs = kTextCrtc;
  const std::array<uint8_t, 7>* vertical = mode.height == 480   ? &kVertical480
                                           : mode.height == 350 ? &kVertical350
                                                                : nullptr;
  if (vertical != nullptr)
    for (std::size_t i = 0; i < kVerticalRegisters.size(); ++i)
      regs[kVerticalRegisters[i]] = (*vertical)[i];
  if (mode.IsText()) {
    if (mode.columns == 40) regs[Crtc::kOffset] = 0x14;
    if (mode.monochrome) regs[Crtc::kUnderline] = 0x0E;
    return regs;
  }
  regs[Crtc::kMaxScanLine] = mode.height <= 200 ? 0x41 : 0x40;  // 200-line modes double-scan
  regs[Crtc::kCursorStart] = 0x00;
  regs[Crtc::kCursorEnd] = 0x00;
  regs[Crtc::kUnderline] = 0x00;
  switch (mode.model) {
    case MemoryModel::Planar:
    case MemoryModel::Cga4:
    case MemoryModel::Cga2:
      regs[Crtc::kOffset] = static_cast<uint8_t>(mode.width / 16);
      break;
    default:
      regs[Crtc::kOffset] = static_cast<uint8_t>(mode.width / 8);
      break;
  }
  return regs;
}

std::array<uint8_t, Sequencer::kRegisterCount> SequencerFor(const VideoMode& mode) {
  if (mode.IsText()) return {0x03, 0x00, 0x03, 0x00, 0x02};
  if (mode.model == MemoryModel::Planar) return {0x03, 0x01, 0x0F, 0x00, 0x06};
  if (mode.model == MemoryModel::Cga4 || mode.model == MemoryModel::Cga2)
    return {0x03, 0x01, 0x03, 0x00, 0x02};
  return {0x03, 0x01, 0x0F, 0x00, 0x0E};
}

std::array<uint8_t, GraphicsController::kRegisterCount> GraphicsFor(const VideoMode& mode) {
  switch (mode.model) {
    case MemoryModel::Text:
      return {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF};
    case MemoryModel::Planar:
      return {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF};
    case MemoryModel::Cga4:
      return {0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x0F, 0x00, 0xFF};
    case MemoryModel::Cga2:
      return {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0xFF};
    default:
      return {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF};
  }
}

}  // namespace

Vga::Vga(Machine& machine)
    : machine_(machine),
      planeStore_(sizeof(Planes)),
      planes_(reinterpret_cast<Planes*>(planeStore_.data())),
      linear_(kLinearMemoryBytes) {
  dualWindows_ = machine.config().vesaWindowB;
  SetMode(*FindVideoMode(0x03));
  RegisterPorts();
}

Vga::~Vga() = default;

void Vga::RegisterPorts() {
  Machine& m = machine_;
  m.RegisterPort(0x3C0, {[this] { return attribute_.ReadIndex(); },
                         [this](uint8_t v) { attribute().Write(v); }});
  m.RegisterPort(0x3C1, {[this] { return attribute_.ReadData(); }, nullptr});
  m.RegisterPort(0x3C2, {nullptr, [this](uint8_t v) { SetMiscOutput(v); }});
  m.RegisterPort(0x3CC, {[this] { return miscOutput_; }, nullptr});
  m.RegisterPort(0x3C4, {[this] { return sequencer_.Index(); },
                         [this](uint8_t v) { sequencer_.SetIndex(v); }});
  m.RegisterPort(0x3C5, {[this] { return sequencer_.ReadData(); },
                         [this](uint8_t v) { sequencer().WriteData(v); }});
  m.RegisterPort(
      0x3C6, {[this] { return dac_.PixelMask(); }, [this](uint8_t v) { dac_.SetPixelMask(v); }});
  m.RegisterPort(0x3C7,
                 {[this] { return dac_.State(); }, [this](uint8_t v) { dac_.SetReadIndex(v); }});
  m.RegisterPort(
      0x3C8, {[this] { return dac_.WriteIndex(); }, [this](uint8_t v) { dac_.SetWriteIndex(v); }});
  m.RegisterPort(0x3C9,
                 {[this] { return dac_.ReadData(); }, [this](uint8_t v) { dac_.WriteData(v); }});
  m.RegisterPort(
      0x3CE, {[this] { return graphics_.Index(); }, [this](uint8_t v) { graphics_.SetIndex(v); }});
  m.RegisterPort(0x3CF, {[this] { return graphics_.ReadData(); },
                         [this](uint8_t v) { graphics_.WriteData(v); }});
  for (uint16_t base : {uint16_t{0x3D0}, uint16_t{0x3B0}}) {
    m.RegisterPort(base + 4,
                   {[this] { return crtc_.Index(); }, [this](uint8_t v) { crtc_.SetIndex(v); }});
    m.RegisterPort(base + 5, {[this] { return crtc_.ReadData(); },
                              [this](uint8_t v) { crtc().WriteData(v); }});
    m.RegisterPort(base + 0xA, {[this] { return ReadInputStatus(); }, nullptr});
  }
}

void Vga::SetMode(const VideoMode& mode) {
  SyncDisplay();
  mode_ = &mode;
  crtc_.Load(CrtcFor(mode));
  miscOutput_ = MiscOutputFor(mode);
  extendedTiming_ = ExtendedTiming(mode.width, mode.height);
  sequencer_.Load(SequencerFor(mode));
  graphics_.Load(GraphicsFor(mode));
  attribute_.Load(mode.attributePalette, mode.modeControl, mode.colorPlaneEnable);
  dac_.LoadDefault(mode.dac);
  dac_.SetPixelMask(0xFF);
  windowPosition_ = {0, 0};
  linearDisplay_ = LinearDisplay{mode.BytesPerScanLine(), 0, 0};
  if (mode.IsText()) LoadFont(kRomFont8x16.data(), 0, 256, 16);
  // The new registers show at once; the new timing from the next frame.
  liveChanged_ = true;
  clock_.Reset(LiveLatches());
}

// --- Display timing -----------------------------------------------------------------

DisplayTiming Vga::LiveTiming() const {
  return TimingFromRegisters(crtc_, sequencer_, miscOutput_, extendedTiming_);
}

DisplayLatches Vga::LiveLatches() const {
  return {crtc_.StartAddress(), crtc_.Register(Crtc::kPresetRowScan),
          attribute_.Register(AttributeController::kPanning),
          static_cast<int>(crtc_.LineCompare())};
}

void Vga::SyncDisplay() const {
  if (liveChanged_) {
    liveTiming_ = LiveTiming();
    liveLatches_ = LiveLatches();
    liveChanged_ = false;
  }
  const int64_t nanos = machine_.NowNanos();
  clock_.Advance(nanos, liveTiming_, liveLatches_);
  // The display has been brought to the end of the last read's stretch or
  // past it: a later read must look again, even where a real-time host's
  // clock has stepped back a little since.
  if (nanos >= statusUntilNanos_) statusUntilNanos_ = -1;
}

uint8_t Vga::ReadInputStatus() {
  attribute_.ResetFlipFlop();
  const int64_t nanos = machine_.PassMicros(kStatusReadMicros);
  if (nanos < statusUntilNanos_) return status_;
  // The clock needs no bringing up to reads inside the stretch: it catches
  // up over any time at the next look, and register changes take effect
  // from the next frame, where the stretch ends at the latest.
  SyncDisplay();
  status_ = clock_.Status();
  statusUntilNanos_ = clock_.StatusUntilNanos();
  return status_;
}

uint8_t Vga::ReadInputStatusUntil(uint8_t mask, uint8_t expected) {
  for (;;) {
    const uint8_t status = ReadInputStatus();
    if ((status & mask) == expected) return status;
    // The display clock stands inside the stretch of that read's status:
    // every read ending before the masked bits may change gives it again,
    // so none of them could end the loop.
    machine_.PassQuietAccesses(kStatusReadMicros, clock_.StatusBitsUntilNanos(mask));
  }
}

uint8_t Vga::InputStatusNow() const {
  SyncDisplay();
  return clock_.Status();
}

int64_t Vga::DisplayFrame() const {
  SyncDisplay();
  return clock_.Frame();
}

int64_t Vga::DisplayFrameAt(int64_t micros) const {
  SyncDisplay();
  return clock_.FrameAtNanos(micros * 1000, liveTiming_);
}

int64_t Vga::DisplayFrameStartMicros(int64_t frame) const {
  SyncDisplay();
  return (clock_.FrameStartNanos(frame, liveTiming_) + 999) / 1000;
}

double Vga::FrameRateHz() const {
  SyncDisplay();
  const DisplayTiming& timing = clock_.Timing();
  return static_cast<double>(timing.dotClockHz) / static_cast<double>(timing.FrameDots());
}

DisplayLatches Vga::Displayed() const {
  SyncDisplay();
  return clock_.Displayed();
}

bool Vga::WindowReachesPlanes() const {
  if (mode_->model == MemoryModel::Planar) return true;
  // Memory map select (bits 2-3): 0 = A000h 128 KB, 1 = A000h 64 KB.
  return mode_->IsText() && ((graphics_.Register(GraphicsController::kMiscellaneous) >> 2) & 3) < 2;
}

void Vga::ClearMemory() {
  switch (mode_->model) {
    case MemoryModel::Text:
      for (uint32_t i = 0; i < kTextMemoryBytes; i += 2) {
        textMemory_[i] = 0x20;
        textMemory_[i + 1] = 0x07;
      }
      break;
    case MemoryModel::Cga4:
    case MemoryModel::Cga2:
      textMemory_.fill(0);
      break;
    case MemoryModel::Planar:
      for (auto& plane : *planes_) plane.fill(0);
      break;
    default: {
      std::size_t bytes = std::size_t{mode_->BytesPerScanLine()} * mode_->height;
      std::fill_n(linear_.begin(), std::min(bytes, linear_.size()), uint8_t{0});
      break;
    }
  }
}

void Vga::LoadFont(const uint8_t* bitmaps, int first, int count, int height, int block) {
  height = std::clamp(height, 0, kFontBytesPerChar);
  uint8_t* font = FontMemory() + FontBlockOffset(block & (kFontBlocks - 1));
  for (int c = 0; c < count && first + c < 256; ++c) {
    if (first + c < 0) continue;
    std::memcpy(font + (first + c) * kFontBytesPerChar, bitmaps + c * height,
                static_cast<std::size_t>(height));
  }
}

uint8_t Vga::ReadWindow(uint32_t offset) {
  offset &= 0xFFFF;
  if (WindowReachesPlanes()) return graphics_.Read(*planes_, static_cast<uint16_t>(offset));
  if (!mode_->UsesLinearMemory()) return 0xFF;  // text and CGA modes map nothing at A000h
  std::size_t one = 1;
  const uint8_t* byte = LinearRun(offset, one, false);
  return byte ? *byte : 0xFF;
}

void Vga::WriteWindow(uint32_t offset, uint8_t value) {
  offset &= 0xFFFF;
  if (WindowReachesPlanes()) {
    graphics_.Write(*planes_, static_cast<uint16_t>(offset), value, sequencer_.MapMask());
    return;
  }
  if (!mode_->UsesLinearMemory()) return;
  std::size_t one = 1;
  if (uint8_t* byte = LinearRun(offset, one, true)) *byte = value;
}

int Vga::TextRows() const {
  if (!mode_->IsText()) return mode_->rows;
  int height = crtc_.CellHeight();
  int lines = std::clamp(crtc_.DisplayLines(), 1, 400);
  return (lines + height - 1) / height;
}

uint16_t Vga::TextCell(int row, int column) const {
  uint32_t address =
      (uint32_t{Displayed().startAddress} * 2 + uint32_t(row) * crtc_.Offset() * 4 + column * 2u) &
      (kTextMemoryBytes - 1);
  // The odd byte cannot run past the buffer: addresses are even.
  return static_cast<uint16_t>(textMemory_[address] | textMemory_[address + 1] << 8);
}

}  // namespace platform
