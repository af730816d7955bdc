// The PC as the program sees it.
//
// Program modules (shell, sauce, textscreen, ansi, xms, images, graphics)
// include this header and nothing else of the platform: it is what a real-mode
// DOS program can reach on a VGA PC. Ports, real-mode memory, software
// interrupts with a register block, far calls, interrupt vectors, and the
// run-time library's console and DOS services. Every call goes to the machine
// bound to the running program (see machine.h); the program never knows
// whether a window or the headless runner shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A real-mode far address. Linear address = segment * 16 + offset.
struct FarPtr {
  uint16_t offset = 0;
  uint16_t segment = 0;

  constexpr uint32_t Linear() const { return (uint32_t{segment} << 4) + offset; }
  constexpr bool IsNull() const { return offset == 0 && segment == 0; }
  friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// The register block of a software interrupt or far call: inputs are placed
// in it, the service runs, outputs are read back from it.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

  static constexpr uint16_t kCarryFlag = 0x0001;

  uint8_t al() const { return ax & 0xFF; }
  uint8_t ah() const { return ax >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  void set_al(uint8_t v) { ax = (ax & 0xFF00) | v; }
  void set_ah(uint8_t v) { ax = (ax & 0x00FF) | (uint16_t{v} << 8); }
  void set_bl(uint8_t v) { bx = (bx & 0xFF00) | v; }
  void set_bh(uint8_t v) { bx = (bx & 0x00FF) | (uint16_t{v} << 8); }
  void set_cl(uint8_t v) { cx = (cx & 0xFF00) | v; }
  void set_ch(uint8_t v) { cx = (cx & 0x00FF) | (uint16_t{v} << 8); }
  void set_dl(uint8_t v) { dx = (dx & 0xFF00) | v; }
  void set_dh(uint8_t v) { dx = (dx & 0x00FF) | (uint16_t{v} << 8); }
  bool carry() const { return flags & kCarryFlag; }
};

// --- Ports -------------------------------------------------------------------
uint8_t PortIn(uint16_t port);
void PortOut(uint16_t port, uint8_t value);
// Reads `port` until (value & mask) == expected and returns that value: the
// same reads, each costing its machine time, as the loop
// `while ((PortIn(port) & mask) != expected) {}` with the last read kept. A
// retrace wait is one call, so the PC can let the reads that could not see
// a change pass at once.
uint8_t PortInUntil(uint16_t port, uint8_t mask, uint8_t expected);

// --- Real-mode memory ----------------------------------------------------------
// Byte and block access to the 1 MB address space. The VGA windows at A000h
// (graphics, with the adapter's planar and latch rules) and B800h (colour text)
// are routed to the adapter; everything else is plain RAM or ROM.
uint8_t MemRead(FarPtr address);
void MemWrite(FarPtr address, uint8_t value);
uint16_t MemRead16(FarPtr address);  // little-endian
void MemCopyIn(FarPtr destination, const void* source, std::size_t bytes);
void MemCopyOut(void* destination, FarPtr source, std::size_t bytes);
void MemFill(FarPtr destination, uint8_t value, std::size_t bytes);
// The colour text buffer at B800h:0000, 32 KB, for direct cell stores.
uint8_t* TextMemory();
constexpr uint16_t kTextSegment = 0xB800;
constexpr uint16_t kGraphicsSegment = 0xA000;

// --- Physical memory above 1 MB ------------------------------------------------
// A protected-mode program maps a physical range into its address space (as
// DPMI's physical address mapping does) and then reads and writes it as plain
// memory. What can be mapped is the VBE linear frame buffer: the PhysBasePtr
// of the mode information (4F01h) on, as many bytes as the video memory that
// 4F00h reports. The result points at `bytes` bytes from `physicalAddress`,
// valid for the rest of the run, or is nullptr when the range is not all
// inside something that can be mapped. The display shows what is written at
// its next frame.
uint8_t* MapPhysicalMemory(uint32_t physicalAddress, std::size_t bytes);

// --- Heap ----------------------------------------------------------------------
// Blocks of conventional memory, as the run time's heap hands them out.
// Exhaustion ends the program through the fatal error report, number 203.
void* HeapTake(std::size_t bytes);
void HeapGive(void* block, std::size_t bytes);
// The far address of a byte inside a heap block, for BIOS and driver calls.
FarPtr AddressOf(const void* pointer);

// A heap block given back when it goes out of scope; a request for no bytes
// takes nothing.
class HeapBlock {
 public:
  explicit HeapBlock(std::size_t bytes)
      : bytes_(bytes), data_(bytes > 0 ? HeapTake(bytes) : nullptr) {}
  ~HeapBlock() {
    if (data_ != nullptr) HeapGive(data_, bytes_);
  }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  uint8_t* bytes() const { return static_cast<uint8_t*>(data_); }
  std::size_t size() const { return bytes_; }

 private:
  std::size_t bytes_;
  void* data_;
};

// --- Interrupts and far calls ----------------------------------------------------
// INT n through the interrupt vector table (video BIOS 10h, keyboard 16h,
// multiplex 2Fh, mouse 33h ...).
void Interrupt(uint8_t vector, Registers& regs);
// CALL FAR to an entry point such as the XMS driver's.
void FarCall(FarPtr entry, Registers& regs);
FarPtr GetInterruptVector(uint8_t vector);
void SetInterruptVector(uint8_t vector, FarPtr handler);
// A hardware interrupt routine of the program; the result is a far address
// that can be stored in a vector.
using InterruptRoutine = void (*)();
FarPtr RoutineAddress(InterruptRoutine routine);
void DisableInterrupts();  // CLI
void EnableInterrupts();   // STI

// --- Program run and end -------------------------------------------------------------
// The serial number of the program run on the bound machine, never the
// same for two runs in the process (0 while no machine is bound): a machine
// takes one when it is built and a new one each time a program starts on
// it. What a program keeps for one run compares it on every access
// (run/run_bound.h), so it is read inline from where the binding keeps it.
namespace detail {
extern constinit thread_local uint64_t boundRunSerial;
}
inline uint64_t ProgramRunSerial() {
  return detail::boundRunSerial;
}
[[noreturn]] void EndProgram(int exitCode);
// The run time's fatal error report ("Runtime error N"); exit code N.
[[noreturn]] void FatalError(int errorNumber);

// --- Console library --------------------------------------------------------------------
// Text output at the cursor in ConsoleAttribute, with CR, LF, scrolling and
// Ctrl-Break handling, as the run time's console unit provides it.
uint8_t ConsoleAttribute();
void SetConsoleAttribute(uint8_t attribute);
void ClearScreen();
void MoveCursor(int column, int row);    // 1-based
int CursorColumn();                      // 1-based
int CursorRow();                         // 1-based
void WriteText(std::string_view bytes);  // CP437 bytes; 0x0D and 0x0A act
void WriteLineEnd();                     // carriage return and line feed
// Output straight into text memory (the default) or through the video BIOS
// teletype, which works in every video mode.
void SetDirectVideo(bool direct);
uint8_t ReadKey();  // blocks; 0 announces an extended key, its scan code follows
bool KeyWaiting();
void Pause(unsigned milliseconds);
int Random(int n);  // uniform 0 .. n-1 from the machine's seeded source
// Text mode: a BIOS text mode number, plus 0x100 for the 8x8 font (50 rows).
// Clears the screen and resets ConsoleAttribute to the start attribute.
void SetTextMode(uint16_t mode);
uint16_t CurrentTextMode();

// --- DOS services -------------------------------------------------------------------------
// Error codes as DOS reports them.
enum class DosError : uint16_t {
  None = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InvalidDrive = 15,
  NoMoreFiles = 18,
  ReadFault = 30,
};

// Current drive and directory as "C:\PATH" (upper case, 8.3 components).
std::string CurrentDirectory();
DosError ChangeDirectory(std::string_view path);  // relative or absolute, ".." goes up

// Directory search by pattern ("*.*") and attribute mask, as DOS does it.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;
struct SearchRecord {
  std::string name;  // 8.3 name, at most 12 characters
  uint8_t attributes = 0;
  int32_t size = 0;
  uint32_t searchId = 0;  // the machine's search state, opaque to the program
};
DosError FindFirst(std::string_view pattern, uint8_t attributeMask, SearchRecord& record);
DosError FindNext(SearchRecord& record);

// Files, read-only. Handles are DOS handles (5 and up).
DosError OpenFile(std::string_view name, uint16_t& handle);
DosError FileSize(uint16_t handle, uint32_t& size);
DosError SeekFile(uint16_t handle, uint32_t position);  // from the start
DosError ReadFile(uint16_t handle, void* buffer, uint32_t count, uint32_t& bytesRead);
DosError CloseFile(uint16_t handle);

// What DOS knows of the archive a directory path lies in (the archive itself
// or a directory inside it); FileNotFound when it lies in none. The pack's
// own words come as stored (CP437 in packs of the time).
struct ArchiveNotes {
  bool damaged = false;     // the listing stopped at damage, or the reader failed on it
  bool cut = false;         // the listing stopped at a bound; what was read is listed
  uint32_t entries = 0;     // files and subdirectories in this directory of it
  std::string description;  // FILE_ID.DIZ in the archive's root
  std::string comment;      // a ZIP archive's comment
  // 8.3 names of the files here that will not open: encrypted ones, and the
  // others (links, past the bounds, damaged).
  std::vector<std::string> encryptedNames;
  std::vector<std::string> refusedNames;
};
DosError ReadArchiveNotes(std::string_view directory, ArchiveNotes& notes);

// A file opened read-only; closed when it goes out of scope, or earlier by
// Close, which reports what DOS said (None when nothing was open).
class DosFile {
 public:
  DosFile() = default;
  explicit DosFile(std::string_view name) { Open(name); }
  ~DosFile() { Close(); }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  bool Open(std::string_view name) {
    Close();
    uint16_t handle = 0;
    if (OpenFile(name, handle) != DosError::None) return false;
    handle_ = handle;
    open_ = true;
    return true;
  }
  DosError Close() {
    if (!open_) return DosError::None;
    open_ = false;
    return CloseFile(handle_);
  }
  bool IsOpen() const { return open_; }
  uint16_t handle() const { return handle_; }

 private:
  uint16_t handle_ = 0;
  bool open_ = false;
};

// --- Capture service (platform/capture_service.h) --------------------------------------
// For a program that hands its screens to the host in place of a monitor:
// facts about the piece, "the screen now shows the piece from column, row",
// the piece's end, and the next file to render (the host makes its folder
// the current directory). Present only when a host listens.
bool CaptureServicePresent();
void CaptureNote(std::string_view key, std::string_view value);
void CaptureScreen(int32_t column, int32_t row);
void CaptureDone(std::string_view status);
bool CaptureNextInput(std::string& dosName);

}  // namespace platform
