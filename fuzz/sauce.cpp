// libFuzzer target: ReadSauce on a file holding the input, through the
// emulated DOS, its comment lines and content size, then the directory scan
// that lists it.
#include "sauce/sauce.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "fuzz_directory.h"
#include "platform/machine.h"
#include "shell/file_table.h"

using zcfuzz::FuzzDirectory;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream file(FuzzDirectory() / "INPUT.ANS", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // One machine for the whole run: its DOS sees the rewritten file anew on
  // every open and every directory search.
  static platform::Machine machine([] {
    platform::MachineConfig config;
    config.startDirectory = FuzzDirectory().string();
    return config;
  }());
  platform::MachineBinding binding(machine);
  zirconia::DosSource file("INPUT.ANS");
  if (const auto record = zirconia::ReadSauce(file)) {
    (void)record->Text(zirconia::kSauceTitleOffset, zirconia::kSauceTitleBytes);
    (void)record->FontName();
    const auto comments = zirconia::ReadSauceComments(file, *record);
    if (comments.size() > record->CommentCount()) std::abort();
    if (zirconia::SauceContentSize(file, *record) > size) std::abort();
    const auto parsed = zirconia::ParseSauce(std::span<const uint8_t>(data, size));
    if (!parsed || parsed->bytes != record->bytes) std::abort();
  }
  zirconia::ScanDirectory();
  zirconia::EmptyFileTable();
  return 0;
}
