// Test support: archives made for a test by tools nobody here wrote
// (Python's zipfile and tarfile, and the Debian tools zip, 7z and lha when
// installed), in a test's temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/process_spawner.h"

namespace zctest {

// True when `tool` can be run from the PATH.
inline bool HaveTool(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a Python 3 script in `directory`; true when it succeeds.
inline bool RunPython(const std::filesystem::path& directory, const std::string& script) {
  std::filesystem::path file = directory / "make_archive.py";
  WriteFile(file, script);
  std::string command = "cd '" + directory.string() + "' && python3 '" + file.string() + "'";
  bool ok = std::system(command.c_str()) == 0;
  std::filesystem::remove(file);
  return ok;
}

// Runs a shell command in `directory`; true when it succeeds.
inline bool RunIn(const std::filesystem::path& directory, const std::string& command) {
  std::string line = "cd '" + directory.string() + "' && { " + command + "; } >/dev/null 2>&1";
  return std::system(line.c_str()) == 0;
}

// Python that writes dict.zip: an LZMA member whose properties ask for a
// 1 GB dictionary, which the library allocates before it decodes a byte,
// between two plain members (fine.ans, huge.ans, after.ans).
constexpr const char* kHugeDictionaryZipScript = R"(
import struct, zipfile
with zipfile.ZipFile('dict.zip', 'w') as z:
    z.writestr('fine.ans', b'fine')
    z.writestr(zipfile.ZipInfo('huge.ans'), b'huge ' * 1000, compress_type=zipfile.ZIP_LZMA)
    z.writestr('after.ans', b'after')
packed = bytearray(open('dict.zip', 'rb').read())
at = packed.rindex(b'PK\x03\x04', 0, packed.index(b'huge.ans'))
names, extra = struct.unpack('<HH', packed[at + 26:at + 30])
props = at + 30 + names + extra + 4  # after the LZMA version and properties size
packed[props + 1:props + 5] = struct.pack('<I', 1 << 30)
open('dict.zip', 'wb').write(bytes(packed))
)";

// A fixture whose archives a Python script (Suite::Script()) makes once for
// the whole suite, in made_; each test skips without python3 and fails when
// the script did.
template <typename Suite>
class ArchivesMadeOnce : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveTool("python3")) return;
    made_ = new TempDir;
    ok_ = RunPython(made_->path(), Suite::Script());
  }
  static void TearDownTestSuite() {
    delete made_;
    made_ = nullptr;
  }
  void SetUp() override {
    if (made_ == nullptr) GTEST_SKIP() << "python3 is not installed";
    ASSERT_TRUE(ok_);
  }
  static inline TempDir* made_ = nullptr;
  static inline bool ok_ = false;
};

}  // namespace zctest
