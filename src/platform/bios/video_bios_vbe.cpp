// The VESA BIOS Extension, version 2.0: controller information (4F00h),
// mode information (4F01h), mode set (4F02h), current mode (4F03h), window
// control (4F05h), logical scan line length (4F06h) and display start
// (4F07h). Every call answers AL = 4Fh, AH = 00h on success, 01h when it
// failed, 03h when the call makes no sense in the current mode. A function
// this BIOS does not offer answers AL = 00h, so a caller sees it is missing.
// Without VBE (MachineConfig::vesa false) AX comes back unchanged.
//
// The modes offered are those of MachineConfig::vesaModes that the adapter
// knows as VBE modes; windows A and B both sit at A000h, 64 KB each,
// positioned in units of MachineConfig::granularityKb. With window B present,
// A is the read window and B the write window; without it, A does both and B
// is refused. Every mode also has the linear frame buffer: all of video
// memory at kLinearFrameBufferAddress.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/bios/video_bios.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace platform {
namespace {

constexpr std::size_t kInfoBlockBytes = 256;
using InfoBlock = std::array<uint8_t, kInfoBlockBytes>;

constexpr uint16_t kModeNumberMask = 0x01FF;
constexpr uint16_t kLinearFrameBufferBit = 0x4000;
constexpr uint16_t kKeepMemoryBit = 0x8000;
constexpr uint16_t kVbeFunctionMissing = 0x4F00;  // AL other than 4Fh

// Lays fields out little-endian, one after another, as the blocks define them.
class BlockWriter {
 public:
  explicit BlockWriter(InfoBlock& block) : block_(block) {}
  void Put8(uint8_t value) { block_[at_++] = value; }
  void Put16(uint16_t value) {
    Put8(value & 0xFF);
    Put8(value >> 8);
  }
  void Put32(uint32_t value) {
    Put16(value & 0xFFFF);
    Put16(value >> 16);
  }
  void PutFar(FarPtr pointer) {
    Put16(pointer.offset);
    Put16(pointer.segment);
  }
  std::size_t At() const { return at_; }

 private:
  InfoBlock& block_;
  std::size_t at_ = 0;
};

// The controller information block (VbeInfoBlock). The VBE 2.0 fields go out
// only to a caller that asked for them with "VBE2".
struct VbeInfoBlock {
  uint16_t vbeVersion = 0x0200;
  FarPtr oemStringPtr;
  uint32_t capabilities = 0;  // fixed 6-bit DAC, VGA compatible, normal RAMDAC
  FarPtr videoModePtr;
  uint16_t totalMemory = 0;  // 64 KB blocks
  uint16_t oemSoftwareRev = 0x0100;
  FarPtr oemVendorNamePtr;
  FarPtr oemProductNamePtr;
  FarPtr oemProductRevPtr;

  void WriteTo(InfoBlock& block, bool vbe2) const {
    BlockWriter out(block);
    for (char c : {'V', 'E', 'S', 'A'}) out.Put8(static_cast<uint8_t>(c));
    out.Put16(vbeVersion);
    out.PutFar(oemStringPtr);
    out.Put32(capabilities);
    out.PutFar(videoModePtr);
    out.Put16(totalMemory);
    if (!vbe2) return;
    out.Put16(oemSoftwareRev);
    out.PutFar(oemVendorNamePtr);
    out.PutFar(oemProductNamePtr);
    out.PutFar(oemProductRevPtr);
  }
};

// ModeAttributes bits.
constexpr uint16_t kModeSupported = 0x0001;
constexpr uint16_t kModeOptionalInfo = 0x0002;  // always 1 from VBE 1.2 on
constexpr uint16_t kModeBiosOutput = 0x0004;
constexpr uint16_t kModeColour = 0x0008;
constexpr uint16_t kModeGraphics = 0x0010;
constexpr uint16_t kModeLinearFrameBuffer = 0x0080;
// Window attributes bits.
constexpr uint8_t kWindowExists = 0x01;
constexpr uint8_t kWindowReadable = 0x02;
constexpr uint8_t kWindowWritable = 0x04;
// MemoryModel values.
constexpr uint8_t kModelPackedPixel = 0x04;
constexpr uint8_t kModelDirectColour = 0x06;
// DirectColorModeInfo bit 1: the reserved field is the caller's to use.
constexpr uint8_t kReservedFieldUsable = 0x02;

// The mode information block (ModeInfoBlock) of VBE 2.0.
struct VbeModeInfoBlock {
  uint16_t modeAttributes = 0;
  uint8_t winAAttributes = 0;
  uint8_t winBAttributes = 0;
  uint16_t winGranularity = 0;  // KB
  uint16_t winSize = 0;         // KB
  uint16_t winASegment = 0;
  uint16_t winBSegment = 0;
  FarPtr winFuncPtr;
  uint16_t bytesPerScanLine = 0;
  uint16_t xResolution = 0;
  uint16_t yResolution = 0;
  uint8_t xCharSize = 0;
  uint8_t yCharSize = 0;
  uint8_t numberOfPlanes = 0;
  uint8_t bitsPerPixel = 0;
  uint8_t numberOfBanks = 0;
  uint8_t memoryModel = 0;
  uint8_t bankSize = 0;            // KB
  uint8_t numberOfImagePages = 0;  // pages beyond the first
  uint8_t reserved = 1;
  uint8_t redMaskSize = 0;
  uint8_t redFieldPosition = 0;
  uint8_t greenMaskSize = 0;
  uint8_t greenFieldPosition = 0;
  uint8_t blueMaskSize = 0;
  uint8_t blueFieldPosition = 0;
  uint8_t rsvdMaskSize = 0;
  uint8_t rsvdFieldPosition = 0;
  uint8_t directColorModeInfo = 0;
  uint32_t physBasePtr = 0;
  uint32_t offScreenMemOffset = 0;  // from the frame buffer's start
  uint16_t offScreenMemSize = 0;    // KB

  void WriteTo(InfoBlock& block) const {
    BlockWriter out(block);
    out.Put16(modeAttributes);
    out.Put8(winAAttributes);
    out.Put8(winBAttributes);
    out.Put16(winGranularity);
    out.Put16(winSize);
    out.Put16(winASegment);
    out.Put16(winBSegment);
    out.PutFar(winFuncPtr);
    out.Put16(bytesPerScanLine);
    out.Put16(xResolution);
    out.Put16(yResolution);
    for (uint8_t byte : {xCharSize, yCharSize, numberOfPlanes, bitsPerPixel, numberOfBanks,
                         memoryModel, bankSize, numberOfImagePages, reserved, redMaskSize,
                         redFieldPosition, greenMaskSize, greenFieldPosition, blueMaskSize,
                         blueFieldPosition, rsvdMaskSize, rsvdFieldPosition, directColorModeInfo})
      out.Put8(byte);
    out.Put32(physBasePtr);
    out.Put32(offScreenMemOffset);
    out.Put16(offScreenMemSize);
  }
};

uint32_t PageBytes(const VideoMode& mode) {
  return mode.BytesPerScanLine() * mode.height;
}

// The longest scan line a mode can have: the mode's lines must fit in video
// memory, and the length in a 16-bit register.
uint32_t MaxScanLineBytes(const VideoMode& mode) {
  return std::min<uint32_t>(kLinearMemoryBytes / mode.height, 0xFFFF);
}

}  // namespace

void VideoBios::Vbe(Registers& regs) {
  if (!machine_.config().vesa) return;
  switch (regs.al()) {
    case 0x00:
      regs.ax = VbeControllerInfo(FarPtr{regs.di, regs.es});
      break;
    case 0x01:
      regs.ax = VbeModeInfo(regs.cx, FarPtr{regs.di, regs.es});
      break;
    case 0x02:
      regs.ax = VbeSetMode(regs.bx);
      break;
    case 0x03:
      regs.bx = currentMode_ | (currentMode_ == linearFrameBufferMode_ ? kLinearFrameBufferBit : 0);
      regs.ax = kVbeSuccess;
      break;
    case 0x05:
      regs.ax = VbeWindow(regs);
      break;
    case 0x06:
      regs.ax = VbeScanLineLength(regs);
      break;
    case 0x07:
      regs.ax = VbeDisplayStart(regs);
      break;
    default:
      regs.ax = kVbeFunctionMissing;
      break;
  }
}

std::vector<uint16_t> VideoBios::OfferedVbeModes() const {
  std::vector<uint16_t> offered;
  for (uint16_t number : machine_.config().vesaModes) {
    const VideoMode* mode = FindVideoMode(number);
    if (mode != nullptr && mode->vbe) offered.push_back(number);
  }
  return offered;
}

bool VideoBios::VbeModeListed(uint16_t mode) const {
  const std::vector<uint16_t> modes = OfferedVbeModes();
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

uint16_t VideoBios::VbeControllerInfo(FarPtr buffer) {
  // A caller asking for the 2.0 fields puts "VBE2" in the buffer first.
  uint8_t signature[4];
  machine_.ReadBlock(buffer.Linear(), signature, sizeof signature);
  const bool wantsVbe2 = std::memcmp(signature, "VBE2", sizeof signature) == 0;
  const FarPtr oem{kRomOffsetOem, kVideoRomSegment};
  VbeInfoBlock info;
  info.oemStringPtr = oem;
  info.videoModePtr = FarPtr{kRomOffsetModeList, kVideoRomSegment};
  info.totalMemory = static_cast<uint16_t>(kLinearMemoryBytes / 0x10000);
  info.oemVendorNamePtr = oem;
  info.oemProductNamePtr = oem;
  info.oemProductRevPtr = oem;
  InfoBlock block{};
  info.WriteTo(block, wantsVbe2);
  machine_.WriteBlock(buffer.Linear(), block.data(), block.size());
  if (wantsVbe2) machine_.FillBlock(buffer.Linear() + kInfoBlockBytes, 0, kInfoBlockBytes);
  return kVbeSuccess;
}

uint16_t VideoBios::VbeModeInfo(uint16_t number, FarPtr buffer) {
  const VideoMode* mode = FindVideoMode(number & kModeNumberMask);
  if (mode == nullptr || !mode->vbe) return kVbeFailed;
  const bool windowB = machine_.config().vesaWindowB;
  const bool direct = mode->model == MemoryModel::Direct;
  VbeModeInfoBlock info;
  // The BIOS draws text (teletype, pixels) in the 256-colour modes only.
  info.modeAttributes = static_cast<uint16_t>((VbeModeListed(mode->number) ? kModeSupported : 0) |
                                              kModeOptionalInfo | (direct ? 0 : kModeBiosOutput) |
                                              kModeColour | kModeGraphics | kModeLinearFrameBuffer);
  info.winAAttributes = kWindowExists | kWindowReadable | (windowB ? 0 : kWindowWritable);
  info.winBAttributes = windowB ? kWindowExists | kWindowWritable : 0;
  info.winGranularity = machine_.config().granularityKb;
  info.winSize = 64;
  info.winASegment = kGraphicsSegment;
  info.winBSegment = windowB ? kGraphicsSegment : 0;
  info.winFuncPtr = windowFunction_;
  info.bytesPerScanLine = static_cast<uint16_t>(mode->BytesPerScanLine());
  info.xResolution = mode->width;
  info.yResolution = mode->height;
  info.xCharSize = 8;
  info.yCharSize = 16;
  info.numberOfPlanes = 1;
  info.bitsPerPixel = mode->bits;
  info.numberOfBanks = 1;
  info.memoryModel = direct ? kModelDirectColour : kModelPackedPixel;
  const uint32_t pageBytes = PageBytes(*mode);
  info.numberOfImagePages =
      static_cast<uint8_t>(std::min<uint32_t>(kLinearMemoryBytes / pageBytes, 256) - 1);
  const PixelMasks& masks = mode->masks;
  info.redMaskSize = masks.red.size;
  info.redFieldPosition = masks.red.position;
  info.greenMaskSize = masks.green.size;
  info.greenFieldPosition = masks.green.position;
  info.blueMaskSize = masks.blue.size;
  info.blueFieldPosition = masks.blue.position;
  info.rsvdMaskSize = masks.reserved.size;
  info.rsvdFieldPosition = masks.reserved.position;
  info.directColorModeInfo = masks.reserved.size > 0 ? kReservedFieldUsable : 0;
  info.physBasePtr = kLinearFrameBufferAddress;
  info.offScreenMemOffset = pageBytes;
  info.offScreenMemSize = static_cast<uint16_t>((kLinearMemoryBytes - pageBytes) / 1024);
  InfoBlock block{};
  info.WriteTo(block);
  machine_.WriteBlock(buffer.Linear(), block.data(), block.size());
  return kVbeSuccess;
}

uint16_t VideoBios::VbeSetMode(uint16_t request) {
  const bool keepMemory = request & kKeepMemoryBit;
  const bool linear = request & kLinearFrameBufferBit;
  const uint16_t number = request & kModeNumberMask;
  if (number < 0x100) {
    // BIOS modes may be set through VBE as well; they have no frame buffer.
    if (linear) return kVbeFailed;
    return SetBiosMode(static_cast<uint8_t>(number | (keepMemory ? 0x80 : 0))) ? kVbeSuccess
                                                                               : kVbeFailed;
  }
  const VideoMode* mode = FindVideoMode(number);
  if (mode == nullptr || !mode->vbe || !VbeModeListed(number)) return kVbeFailed;
  ProgramMode(*mode, keepMemory, kNoBiosModeByte);
  linearFrameBufferMode_ = linear ? number : kNoLinearFrameBufferMode;
  return kVbeSuccess;
}

uint16_t VideoBios::VbeWindow(Registers& regs) {
  const int window = regs.bl();
  if (window > 1 || regs.bh() > 1) return kVbeFailed;
  if (window == 1 && !machine_.config().vesaWindowB) return kVbeFailed;
  if (!vga_.Mode().IsBanked()) return kVbeInvalidInMode;
  if (regs.bh() == 1) {
    regs.dx = vga_.WindowPosition(window);
    return kVbeSuccess;
  }
  // A window must start inside video memory.
  if (uint64_t{regs.dx} * vga_.GranularityBytes() >= kLinearMemoryBytes) return kVbeFailed;
  vga_.SetWindowPosition(window, regs.dx);
  return kVbeSuccess;
}

bool VideoBios::InLinearVbeMode() const {
  const VideoMode& mode = vga_.Mode();
  return mode.vbe && mode.UsesLinearMemory();
}

uint16_t VideoBios::VbeScanLineLength(Registers& regs) {
  if (regs.bl() > 3) return kVbeFailed;
  if (!InLinearVbeMode()) return kVbeInvalidInMode;
  const VideoMode& mode = vga_.Mode();
  const uint32_t pixelBytes = mode.BytesPerPixel();
  const uint32_t maxBytes = MaxScanLineBytes(mode);
  if (regs.bl() == 3) {
    regs.bx = static_cast<uint16_t>(maxBytes);
    regs.cx = static_cast<uint16_t>(maxBytes / pixelBytes);
    return kVbeSuccess;
  }
  LinearDisplay display = vga_.linearDisplay();
  if (regs.bl() == 0 || regs.bl() == 2) {
    // A length shorter than the mode's lines gets the next one it can have.
    uint32_t bytes = regs.bl() == 0 ? uint32_t{regs.cx} * pixelBytes : regs.cx;
    bytes = std::max(bytes, mode.BytesPerScanLine());
    if (bytes > maxBytes) return kVbeFailed;
    display.scanLineBytes = bytes;
    vga_.SetLinearDisplay(display);
  }
  regs.bx = static_cast<uint16_t>(display.scanLineBytes);
  regs.cx = static_cast<uint16_t>(display.scanLineBytes / pixelBytes);
  regs.dx =
      static_cast<uint16_t>(std::min<uint32_t>(kLinearMemoryBytes / display.scanLineBytes, 0xFFFF));
  return kVbeSuccess;
}

uint16_t VideoBios::VbeDisplayStart(Registers& regs) {
  const uint8_t request = regs.bl();
  if (regs.bh() != 0 || (request != 0x00 && request != 0x01 && request != 0x80)) return kVbeFailed;
  if (!InLinearVbeMode()) return kVbeInvalidInMode;
  LinearDisplay display = vga_.linearDisplay();
  if (request == 0x01) {
    regs.set_bh(0);
    regs.cx = static_cast<uint16_t>(display.firstPixel);
    regs.dx = static_cast<uint16_t>(display.firstLine);
    return kVbeSuccess;
  }
  display.firstPixel = regs.cx;
  display.firstLine = regs.dx;
  if (display.StartAddress(vga_.Mode()) >= kLinearMemoryBytes) return kVbeFailed;
  if (request == 0x80) WaitForRetraceStart();
  vga_.SetLinearDisplay(display);
  return kVbeSuccess;
}

void VideoBios::WaitForRetraceStart() {
  // As a BIOS does it: out of a retrace under way, then into the next one.
  constexpr uint16_t kInputStatusPort = 0x3DA;
  constexpr uint8_t kVerticalRetrace = 0x08;
  machine_.PortInUntil(kInputStatusPort, kVerticalRetrace, 0);
  machine_.PortInUntil(kInputStatusPort, kVerticalRetrace, kVerticalRetrace);
}

}  // namespace platform
