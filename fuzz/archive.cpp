// libFuzzer target: the input as an archive file beside the program, walked
// through the emulated DOS: every directory listed and entered (archives
// inside it too, a few levels deep), every member opened, read whole and
// read again at its end as the SAUCE reader does, the directory scan of the
// program and the archive's notes in each directory.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_directory.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "shell/file_table.h"

namespace {

using zcfuzz::FuzzDirectory;

constexpr int kDepth = 4;
constexpr int kEntriesPerDirectory = 200;

void ReadWhole(const std::string& name) {
  uint16_t handle = 0;
  if (platform::OpenFile(name, handle) != platform::DosError::None) return;
  uint32_t size = 0;
  platform::FileSize(handle, size);
  static uint8_t block[4096];
  uint32_t got = 0;
  while (platform::ReadFile(handle, block, sizeof block, got) == platform::DosError::None &&
         got > 0) {
  }
  if (size >= 128) platform::SeekFile(handle, size - 128);
  platform::ReadFile(handle, block, 128, got);
  platform::CloseFile(handle);
}

void Walk(int depth) {
  std::vector<platform::SearchRecord> found;
  platform::SearchRecord record;
  for (platform::DosError e = platform::FindFirst("*.*", 0x16, record);
       e == platform::DosError::None && found.size() < kEntriesPerDirectory;
       e = platform::FindNext(record)) {
    if (record.name != "." && record.name != "..") found.push_back(record);
  }
  zirconia::ScanDirectory();
  platform::ArchiveNotes notes;
  platform::ReadArchiveNotes(".", notes);
  for (const platform::SearchRecord& entry : found) {
    if ((entry.attributes & platform::kAttrDirectory) == 0) {
      ReadWhole(entry.name);
    } else if (depth < kDepth &&
               platform::ChangeDirectory(entry.name) == platform::DosError::None) {
      Walk(depth + 1);
      platform::ChangeDirectory("..");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream file(FuzzDirectory() / "INPUT.ZIP", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // A fresh machine each time, so no listing is kept from the last input.
  platform::MachineConfig config;
  config.startDirectory = FuzzDirectory().string();
  platform::Machine machine(config);
  platform::MachineBinding binding(machine);
  if (platform::ChangeDirectory("INPUT.ZIP") == platform::DosError::None) Walk(1);
  zirconia::EmptyFileTable();
  return 0;
}
