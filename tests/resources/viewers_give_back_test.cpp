// Every viewer gives back what it took. The whole program runs in-process on
// the headless host with a directory of one file; the host notes the DOS
// handles, XMS blocks and heap blocks in use each time the program waits
// for a key. After a view of a good, a truncated and a garbage file of each
// format, the selector must hold exactly what it held before the view, and
// a good file's view must have held more (the counters see the view).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/headless_host.h"
#include "frontend/key_script.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"
#include "platform/vga/video_modes.h"
#include "shell/program.h"
#include "support/case_name.h"
#include "support/process_spawner.h"

namespace platform {

void PrintTo(const ResourcesInUse& r, std::ostream* os) {
  *os << "{handles " << r.fileHandles << ", XMS blocks " << r.xmsBlocks << " (" << r.xmsKb
      << " KB), heap blocks " << r.heapBlocks << " (" << r.heapBytes << " bytes)}";
}

}  // namespace platform

namespace {

namespace fs = std::filesystem;
using platform::ResourcesInUse;

// The headless host, noting what the program holds at every key wait, and
// at any wait the most XMS blocks it held and whether a picture was up.
class RecordingHost : public frontend::HeadlessHost {
 public:
  RecordingHost(platform::Machine& machine, std::vector<frontend::ScriptAction> script)
      : HeadlessHost(machine, std::move(script), frontend::HeadlessSettings{}), machine_(machine) {}

  void WaitForInput() override {
    samples.push_back(machine_.InUse());
    NoteMost(samples.back());
    HeadlessHost::WaitForInput();
  }

  void WaitUntil(int64_t micros) override {
    NoteMost(machine_.InUse());
    HeadlessHost::WaitUntil(micros);
  }

  std::vector<ResourcesInUse> samples;
  int mostXmsBlocks = 0;
  bool sawGraphics = false;

 private:
  void NoteMost(const ResourcesInUse& now) {
    mostXmsBlocks = std::max(mostXmsBlocks, now.xmsBlocks);
    sawGraphics = sawGraphics || machine_.vga().Mode().model != platform::MemoryModel::Text;
  }

  platform::Machine& machine_;
};

struct ProgramRun {
  int exitCode = -1;
  std::vector<ResourcesInUse> samples;
  int mostXmsBlocks = 0;
  bool sawGraphics = false;
  ResourcesInUse atExit;
};

ProgramRun RunProgram(const fs::path& directory, const std::string& script) {
  frontend::ParsedScript parsed = frontend::ParseKeyScript(script);
  EXPECT_FALSE(parsed.error) << script;
  platform::MachineConfig config;
  config.startDirectory = directory.string();
  platform::Machine machine(config);
  RecordingHost host(machine, parsed.actions);
  ProgramRun run;
  run.exitCode = machine.Run(host, zirconia::ProgramMain);
  run.samples = host.samples;
  run.mostXmsBlocks = host.mostXmsBlocks;
  run.sawGraphics = host.sawGraphics;
  run.atExit = machine.InUse();
  return run;
}

enum class Input { Good, Truncated, Garbage };

struct Case {
  const char* sample;  // a file of the committed gallery
  Input input;
};

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  const char* input = info.param.input == Input::Good        ? "good"
                      : info.param.input == Input::Truncated ? "truncated"
                                                             : "garbage";
  return zctest::CaseName(std::string(info.param.sample) + " " + input);
}

// Bytes no decoder makes sense of, the same every run.
std::string Garbage(std::size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 23);
  }
  return bytes;
}

class ViewersGiveBack : public testing::TestWithParam<Case> {};

TEST_P(ViewersGiveBack, EverythingTheViewTook) {
  const Case& c = GetParam();
  const std::string sample = zctest::ReadFile(fs::path(ZC_SOURCE_DIR) / "samples" / c.sample);
  ASSERT_FALSE(sample.empty()) << c.sample;
  std::string bytes = c.input == Input::Good        ? sample
                      : c.input == Input::Truncated ? sample.substr(0, sample.size() / 2)
                                                    : Garbage(4096);
  const std::string extension = fs::path(c.sample).extension().string();
  zctest::TempDir directory;
  const std::string name = "F" + extension;
  zctest::WriteFile(directory / name, bytes);
  const std::string open = "idle \"" + name + "\" wait:10 ";

  // The same selector without the view, for what it holds by itself.
  const ProgramRun before = RunProgram(directory.path(), open + "idle Esc");
  ASSERT_EQ(before.exitCode, 0);
  ASSERT_FALSE(before.samples.empty());
  // Any key ends a picture view and Esc the text-art view; a view that
  // refused its file has already gone, and its Esc ends the program.
  const ProgramRun viewed =
      RunProgram(directory.path(), open + "Enter wait:60 Esc wait:60 idle Esc");
  ASSERT_EQ(viewed.exitCode, 0);
  ASSERT_FALSE(viewed.samples.empty());

  EXPECT_EQ(viewed.samples.back(), before.samples.back()) << "at the selector after the view";
  // DOS takes back heap and handles at exit, but not XMS blocks.
  EXPECT_EQ(viewed.atExit.xmsBlocks, 0) << "when the program has ended";
  // A good file was really shown: text art from its XMS page, a picture in
  // a graphics mode.
  const bool picture = extension == ".GIF" || extension == ".PCX" || extension == ".BMP";
  if (c.input == Input::Good && !picture) {
    EXPECT_GT(viewed.mostXmsBlocks, before.samples.back().xmsBlocks);
  }
  if (c.input == Input::Good && picture) {
    EXPECT_TRUE(viewed.sawGraphics);
  }
}

// The counters themselves, on what pc.h hands out.
TEST(ResourcesInUse, CountWhatIsTakenUntilItIsGivenBack) {
  zctest::TempDir directory;
  zctest::WriteFile(directory / "A.TXT", "a");
  platform::MachineConfig config;
  config.startDirectory = directory.path().string();
  platform::Machine machine(config);
  platform::MachineBinding binding(machine);
  EXPECT_EQ(machine.InUse(), ResourcesInUse{});

  uint16_t first = 0, second = 0;
  ASSERT_EQ(platform::OpenFile("A.TXT", first), platform::DosError::None);
  ASSERT_EQ(platform::OpenFile("A.TXT", second), platform::DosError::None);
  void* small = platform::HeapTake(1);
  void* large = platform::HeapTake(1000);
  platform::Registers regs;
  regs.ax = 0x4310;
  platform::Interrupt(0x2F, regs);
  const platform::FarPtr xms{regs.bx, regs.es};
  regs = platform::Registers{};
  regs.ax = 0x0900;
  regs.dx = 64;
  platform::FarCall(xms, regs);
  ASSERT_EQ(regs.ax, 1);
  const uint16_t block = regs.dx;
  EXPECT_EQ(machine.InUse(), (ResourcesInUse{2, 1, 64, 2, 16 + 1008}));

  platform::CloseFile(first);
  platform::HeapGive(large, 1000);
  regs = platform::Registers{};
  regs.ax = 0x0A00;
  regs.dx = block;
  platform::FarCall(xms, regs);
  EXPECT_EQ(machine.InUse(), (ResourcesInUse{1, 0, 0, 1, 16}));
  platform::CloseFile(second);
  platform::HeapGive(small, 1);
  EXPECT_EQ(machine.InUse(), ResourcesInUse{});
}

// Every viewer and format, each as the gallery has it, cut in half, and as
// noise under its name.
std::vector<Case> AllCases() {
  const char* samples[] = {"WELCOME.ANS", "CHECKER.GIF", "COPPER.PCX", "SUNSET.BMP", "WIDE.BIN",
                           "OWNFONT.XB",  "SEA.ADF",     "ICE.IDF",    "BOARD.PCB"};
  std::vector<Case> cases;
  for (const char* sample : samples)
    for (Input input : {Input::Good, Input::Truncated, Input::Garbage})
      cases.push_back({sample, input});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Formats, ViewersGiveBack, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
