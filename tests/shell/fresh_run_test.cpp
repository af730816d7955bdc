// Runs of the viewer in one process start clean: a headless run after a run
// that ended with its state changed (file table full, 50-row text, every
// mode available, the keyboard handler in, a fade half done and fades at
// once) captures what the same run captured before it, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/keyboard_state.h"
#include "frontend/headless_run.h"
#include "graphics/display_modes.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "shell/file_table.h"
#include "shell/program.h"
#include "support/process_spawner.h"
#include "support/virtual_host.h"
#include "textscreen/fade.h"
#include "textscreen/text_output.h"

namespace {

using zctest::ReadFile;
using zctest::TempDir;

// On a PC with VBE, ends without Shutdown, leaving every module that
// mirrors the machine off its start.
void LeaveStateChanged() {
  zirconia::StartProgram(true);
  zirconia::ScanDirectory();
  zirconia::SetTextRows(1);
  for (bool& available : zirconia::ModeAvailable()) available = true;
  zirconia::InstallKeyboardHandler();
  zirconia::StartFade(zirconia::FadeDirection::Out, 1, true);
  zirconia::FadeStep();
  platform::EndProgram(3);
}

class FreshRun : public ::testing::Test {
 protected:
  TempDir art_;
  TempDir out_;

  FreshRun() {
    for (const char* name : {"ONE.ANS", "TWO.ANS", "THREE.ANS"})
      zctest::WriteFile(art_ / name, std::string("\x1b[1;33m") + name + "\r\n");
  }

  // The captures of a viewer run on a PC without VBE: a shot in the
  // start-up's first fade, the start-up report, the list, a piece's view,
  // and the screen given back.
  std::vector<std::string> ViewerRun(const std::string& tag) {
    frontend::FrontendOptions options;
    options.headless = true;
    options.machine.startDirectory = art_.path().string();
    options.machine.vesa = false;
    const std::string out = (out_ / tag).string();
    options.keyScript = "wait:4 shot:" + out + ".png wait:150 dump:" + out +
                        ".report idle dump:" + out + ".list attrs:" + out +
                        ".attrs Down Enter wait:60 shot:" + out + ".view.png Esc idle Esc";
    options.dumpAtExit = out + ".exit";
    const int exitCode = frontend::RunHeadless(options, zirconia::ProgramMain);
    std::vector<std::string> captures = {std::to_string(exitCode)};
    for (const char* kind : {".png", ".report", ".list", ".attrs", ".view.png", ".exit"})
      captures.push_back(ReadFile(out + kind));
    return captures;
  }
};

TEST_F(FreshRun, ARunAfterOneThatLeftItsStateChangedCapturesTheSame) {
  const std::vector<std::string> first = ViewerRun("first");
  ASSERT_EQ(first[0], "0");
  ASSERT_NE(first[2].find("320x200x256 supported"), std::string::npos) << first[2];
  {
    platform::MachineConfig config;
    config.startDirectory = art_.path().string();
    platform::Machine machine(config);
    zctest::VirtualHost host(machine);
    ASSERT_EQ(machine.Run(host, LeaveStateChanged), 3);
  }
  const std::vector<std::string> again = ViewerRun("again");
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i], first[i]) << "capture " << i;
}

}  // namespace
