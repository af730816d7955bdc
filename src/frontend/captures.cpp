// Text and attribute dumps from the visible text cells, screenshots through
// the renderer; files are written whole or the failure is reported.
#include "frontend/captures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/cp437.h"
#include "frontend/display_state.h"
#include "frontend/png_writer.h"
#include "platform/host_services.h"
#include "platform/machine.h"

namespace frontend {
namespace {

// Calls `cell(character, attribute)` for each visible cell and `line()` after
// each row.
template <typename Cell, typename Line>
void ForEachCell(const TextScreen& screen, Cell cell, Line line) {
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < screen.columns; ++column)
      cell(screen.Character(row, column), screen.Attribute(row, column));
    line();
  }
}

bool WriteText(const std::string& path, const std::string& text, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (!written) error = std::strerror(errno);
  if (std::fclose(file) != 0 && written) {
    error = std::strerror(errno);
    written = false;
  }
  return written;
}

}  // namespace

std::string TextDump(const platform::Machine& machine) {
  TextScreen screen = ReadTextScreen(machine);
  if (!screen.text) return screen.modeName + "\n";
  std::string out;
  ForEachCell(
      screen, [&out](uint8_t character, uint8_t) { AppendUtf8(Cp437ToUnicode(character), out); },
      [&out] { out.push_back('\n'); });
  return out;
}

std::string AttributeDump(const platform::Machine& machine) {
  TextScreen screen = ReadTextScreen(machine);
  if (!screen.text) return screen.modeName + "\n";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  ForEachCell(
      screen,
      [&out](uint8_t, uint8_t attribute) {
        out.push_back(kHex[attribute >> 4]);
        out.push_back(kHex[attribute & 0x0F]);
      },
      [&out] { out.push_back('\n'); });
  return out;
}

std::string ProgramTitle(const platform::Machine& machine) {
  std::string out;
  for (char byte : machine.hostServices().Title())
    AppendUtf8(Cp437ToUnicode(static_cast<uint8_t>(byte)), out);
  return out;
}

bool WriteCapture(const platform::Machine& machine, CaptureKind kind, const std::string& path,
                  int64_t frame, std::string& error) {
  switch (kind) {
    case CaptureKind::Dump:
      return WriteText(path, TextDump(machine), error);
    case CaptureKind::Attrs:
      return WriteText(path, AttributeDump(machine), error);
    case CaptureKind::Title:
      return WriteText(path, ProgramTitle(machine) + "\n", error);
    case CaptureKind::Shot: {
      RgbPicture picture;
      RenderDisplay(machine, frame, picture);
      return WritePng(path, picture, error);
    }
  }
  error = "unknown capture";
  return false;
}

}  // namespace frontend
