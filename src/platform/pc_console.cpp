// pc.h's console library and fatal error report, on the bound machine's
// Console.
#include <string>

#include "platform/console.h"
#include "platform/machine.h"

namespace platform {
namespace {
Console& TheConsole() {
  return Machine::Current().console();
}
}  // namespace

uint8_t ConsoleAttribute() {
  return TheConsole().attribute();
}
void SetConsoleAttribute(uint8_t attribute) {
  TheConsole().SetAttribute(attribute);
}
void ClearScreen() {
  TheConsole().ClearScreen();
}
void MoveCursor(int column, int row) {
  TheConsole().MoveCursor(column, row);
}
int CursorColumn() {
  return TheConsole().CursorColumn();
}
int CursorRow() {
  return TheConsole().CursorRow();
}
void WriteText(std::string_view bytes) {
  TheConsole().Write(bytes);
}
void WriteLineEnd() {
  TheConsole().WriteLineEnd();
}
void SetDirectVideo(bool direct) {
  TheConsole().SetDirectVideo(direct);
}
uint8_t ReadKey() {
  return TheConsole().ReadKey();
}
bool KeyWaiting() {
  return TheConsole().KeyWaiting();
}
void Pause(unsigned milliseconds) {
  TheConsole().Pause(milliseconds);
}
int Random(int n) {
  return TheConsole().Random(n);
}
void SetTextMode(uint16_t mode) {
  TheConsole().SetTextMode(mode);
}
uint16_t CurrentTextMode() {
  return TheConsole().CurrentTextMode();
}

void FatalError(int errorNumber) {
  Console& console = TheConsole();
  console.Write("Runtime error " + std::to_string(errorNumber) + " at 0000:0000.");
  console.WriteLineEnd();
  EndProgram(errorNumber);
}

}  // namespace platform
