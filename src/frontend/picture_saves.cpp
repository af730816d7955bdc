// The save keys; see picture_saves.h.
#include "frontend/picture_saves.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "frontend/child_process.h"
#include "frontend/display_state.h"
#include "frontend/png_writer.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// XDG_PICTURES_DIR="$HOME/Pictures" in the user-dirs file, $HOME put in.
std::string UserDirsPictures(const std::string& home) {
  const char* config = Environment("XDG_CONFIG_HOME");
  const fs::path dirs = config != nullptr ? fs::path(config) / "user-dirs.dirs"
                                          : fs::path(home) / ".config" / "user-dirs.dirs";
  std::ifstream in(dirs);
  for (std::string line; std::getline(in, line);) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
    if (!line.starts_with(kKey) || !line.ends_with('"')) continue;
    std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    return value.starts_with('/') ? value : std::string();
  }
  return {};
}

// The piece the program last opened, as a host path; empty when none.
std::string PieceHostPath(platform::Machine& machine) {
  platform::Dos& dos = machine.dos();
  std::string name = dos.files().lastReadFromStart();
  if (const std::size_t cut = name.find_last_of("\\:"); cut != std::string::npos)
    name.erase(0, cut + 1);
  if (name.empty()) return {};
  const std::string hostName = dos.HostNameInCurrent(name);
  return (fs::path(dos.CurrentHostDirectory()) / (hostName.empty() ? name : hostName)).string();
}

// Runs this binary's render command on `input` into `directory`; empty
// when it rendered, else why not.
std::string RunRender(const std::string& input, const std::string& directory) {
  const ChildRun run = RunQuietChild({"/proc/self/exe", "render", "-o", directory, input});
  if (run.spawnError != 0) return std::strerror(run.spawnError);
  // An archive with a member that will not render still gives the others.
  if (run.exitCode < 0 || run.exitCode > 1) return "the piece did not render";
  return {};
}

std::string SaveScreen(const platform::Machine& machine, int64_t frame, const std::string& path) {
  RgbPicture picture;
  RenderDisplay(machine, frame, picture);
  std::string error;
  return WritePng(path, picture, error) ? std::string() : error;
}

// The piece's picture: a host file rendered alone, a member of an archive
// (a path that goes on below an archive file) with the rest of its
// archive, whose pictures land below a folder named after it.
std::string SavePiece(const std::string& piece, const std::string& path) {
  fs::path source(piece);
  fs::path member;
  std::error_code error;
  while (source.has_relative_path() && !fs::is_regular_file(source, error)) {
    member = member.empty() ? source.filename() : source.filename() / member;
    source = source.parent_path();
  }
  if (!source.has_relative_path()) return "the piece is not there any more";
  const fs::path claimed(path);
  // A directory of its own beside the claimed name, so the picture moves
  // into place without a copy and nothing else in the directory is touched.
  std::string pattern = (claimed.parent_path() / ".zirconia-save-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return std::strerror(errno);
  const fs::path scratch(pattern);
  std::string why = RunRender(source.string(), scratch.string());
  if (why.empty()) {
    const fs::path drawn =
        member.empty() ? scratch / source.filename() : scratch / source.filename() / member;
    fs::rename(drawn.string() + ".png", claimed, error);
    if (error) why = "the piece did not render";
  }
  fs::remove_all(scratch, error);
  return why;
}

}  // namespace

std::optional<SaveKind> SaveKeyOf(platform::HostKey key) {
  switch (key) {
    case platform::HostKey::S:
      return SaveKind::Screen;
    case platform::HostKey::P:
      return SaveKind::Piece;
    default:
      return std::nullopt;
  }
}

std::string PicturesDirectory() {
  if (const char* pictures = Environment("XDG_PICTURES_DIR")) return pictures;
  const char* home = Environment("HOME");
  if (home == nullptr) return {};
  const std::string fromUserDirs = UserDirsPictures(home);
  std::error_code error;
  if (!fromUserDirs.empty() && fs::is_directory(fromUserDirs, error)) return fromUserDirs;
  return home;
}

std::string ClaimPictureName(const std::string& directory, const std::string& stem,
                             std::string& error) {
  constexpr int kMostTries = 10000;
  for (int number = 1; number <= kMostTries; ++number) {
    const std::string name = stem + (number == 1 ? "" : "-" + std::to_string(number)) + ".png";
    const std::string path = (fs::path(directory) / name).string();
    // O_EXCL: the name is ours only if no file had it, whoever else saves.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) {
      error = std::strerror(errno);
      return {};
    }
  }
  error = "every name is taken";
  return {};
}

std::string SavePicture(platform::Machine& machine, int64_t frame, SaveKind kind) {
  const std::string what = kind == SaveKind::Screen ? "the screen" : "the piece";
  const std::string directory = PicturesDirectory();
  if (directory.empty()) return "cannot save " + what + ": no pictures directory and no home";
  std::error_code ignored;
  fs::create_directories(directory, ignored);  // named but not made yet
  const std::string piece = PieceHostPath(machine);
  if (kind == SaveKind::Piece && piece.empty()) return "cannot save the piece: no piece open";
  const std::string name = piece.empty() ? "zirconia" : fs::path(piece).filename().string();
  std::string error;
  const std::string path =
      ClaimPictureName(directory, kind == SaveKind::Screen ? name + "-screen" : name, error);
  if (path.empty()) return "cannot save " + what + " in " + directory + ": " + error;
  error = kind == SaveKind::Screen ? SaveScreen(machine, frame, path) : SavePiece(piece, path);
  if (!error.empty()) {
    fs::remove(path, ignored);  // the claimed name, still empty
    return "cannot save " + what + ": " + error;
  }
  return "saved " + path;
}

}  // namespace frontend
