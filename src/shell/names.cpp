// PadText and FileExtension.
#include "shell/names.h"

namespace zirconia {

std::string PadText(std::string_view text, uint8_t width, char fill) {
  std::string result(text.substr(0, width));
  result.resize(width, fill);
  return result;
}

std::string FileExtension(std::string_view name) {
  std::size_t separator = name.find_last_of("\\:");
  std::string_view last = separator == std::string_view::npos ? name : name.substr(separator + 1);
  std::size_t dot = last.find('.');
  if (dot == std::string_view::npos) return {};
  return std::string(last.substr(dot, 4));
}

}  // namespace zirconia
