// The run time's console library: text output at the cursor in the current
// attribute, key reads, pauses, random numbers and text mode changes.
//
// It works as a DOS program's console unit does: the cursor is the video
// BIOS's (INT 10h 02h/03h), characters go straight into text memory at
// B800h (or through the BIOS teletype, INT 10h 0Eh, when direct video is
// off, which works in graphics modes too), the screen size comes from the
// BIOS data area, keys come from INT 16h. The normal attribute is the one
// under the cursor, blink cleared, when the program starts; every text mode
// set returns to it. Ctrl-Break (the BIOS break flag at 0040:0071 bit 7) is
// acted on at the next write or key read: "^C", a line end, exit code 255.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>

namespace platform {

class Machine;

class Console {
 public:
  explicit Console(Machine& machine);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The program starts on the screen the machine booted: take the normal
  // attribute and the text mode from it (switching to mode 3 from any mode
  // that is not a text mode). Called by Machine::Run; the first console call
  // makes it too when nothing did.
  void ProgramStart();

  uint8_t attribute();
  void SetAttribute(uint8_t attribute);
  void ClearScreen();
  void MoveCursor(int column, int row);  // 1-based; outside the screen: ignored
  int CursorColumn();
  int CursorRow();
  void Write(std::string_view bytes);
  void WriteLineEnd();
  void SetDirectVideo(bool direct);
  uint8_t ReadKey();
  bool KeyWaiting();
  void Pause(unsigned milliseconds);
  int Random(int n);
  void SetTextMode(uint16_t mode);
  uint16_t CurrentTextMode();

 private:
  struct Position {
    int column = 0;  // 0-based
    int row = 0;
  };
  void EnsureStarted();
  void CheckBreak();
  int Rows() const;
  int Columns() const;
  Position BiosCursor();
  void SetBiosCursor(Position position);
  void ScrollUp(int rows, int columns);
  void WriteThroughBios(std::string_view bytes);

  Machine& machine_;
  bool started_ = false;
  uint8_t normalAttribute_ = 0x07;
  uint8_t attribute_ = 0x07;
  bool directVideo_ = true;
  bool hasPendingScan_ = false;  // ReadKey gave 0; the scan code comes next
  uint8_t pendingScan_ = 0;
  uint16_t textMode_ = 3;
  std::mt19937 random_;
};

}  // namespace platform
