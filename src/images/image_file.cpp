// Reading picture files through the DOS services; see image_file.h.
#include "images/image_file.h"

namespace zirconia {

std::string WithDefaultExtension(std::string_view fileName, std::string_view extension) {
  constexpr std::size_t kDirLimit = 67, kNameLimit = 8, kExtLimit = 4;
  std::size_t dirEnd = fileName.find_last_of("\\:");
  dirEnd = dirEnd == std::string_view::npos ? 0 : dirEnd + 1;
  std::string_view dir = fileName.substr(0, dirEnd);
  std::string_view rest = fileName.substr(dirEnd);
  std::size_t dot = rest.find_last_of('.');
  std::string_view name = dot == std::string_view::npos ? rest : rest.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot);
  if (ext.empty()) ext = extension;
  std::string joined;
  joined.append(dir.substr(0, kDirLimit));
  joined.append(name.substr(0, kNameLimit));
  joined.append(ext.substr(0, kExtLimit));
  return joined;
}

}  // namespace zirconia
