// The whole program in-process on a machine whose user screen was prepared
// first: after Escape the screen, text mode, cursor and directory are back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/host_key.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "shell/program.h"
#include "support/machine_test.h"
#include "support/process_spawner.h"

namespace {

struct UserScreen {
  std::vector<uint8_t> cells;
  int column = 0, row = 0;
};

// Fills the user's screen with a pattern and puts the cursor somewhere odd.
UserScreen Prepare(int rows) {
  UserScreen screen;
  uint8_t* text = platform::TextMemory();
  for (int i = 0; i < 80 * rows; ++i) {
    text[i * 2] = static_cast<uint8_t>('!' + i % 90);
    text[i * 2 + 1] = static_cast<uint8_t>(1 + i % 127);
  }
  screen.cells.assign(text, text + 8000);
  screen.column = 37;
  screen.row = rows == 50 ? 44 : 19;
  platform::MoveCursor(screen.column, screen.row);
  return screen;
}

class ProgramRun : public ::testing::TestWithParam<int> {};

TEST_P(ProgramRun, EscapeGivesTheUserScreenBack) {
  const int rows = GetParam();
  zctest::TempDir dir;
  std::filesystem::create_directory(dir / "SUB");
  platform::MachineConfig config;
  config.rows = rows;
  config.startDirectory = dir.path().string();
  platform::Machine machine(config);
  zctest::VirtualHost host(machine);
  host.QueueKey(platform::HostKey::Down);
  host.QueueKey(platform::HostKey::Enter);  // into SUB: the directory changes
  host.QueueKey(platform::HostKey::Escape);
  UserScreen before;
  std::string startDirectory;
  int exitCode = machine.Run(host, [&] {
    before = Prepare(rows);
    startDirectory = platform::CurrentDirectory();
    zirconia::ProgramMain();
  });
  EXPECT_EQ(exitCode, 0);

  platform::MachineBinding binding(machine);
  std::vector<uint8_t> after(platform::TextMemory(), platform::TextMemory() + 8000);
  EXPECT_EQ(after, before.cells);
  EXPECT_EQ(platform::CursorColumn(), before.column);
  EXPECT_EQ(platform::CursorRow(), before.row);
  EXPECT_EQ(platform::MemRead16(platform::FarPtr{0x60, 0x40}), 0x0607);  // underline cursor
  EXPECT_EQ(platform::MemRead(platform::FarPtr{0x84, 0x40}) + 1, rows);  // rows on screen
  EXPECT_EQ(platform::CurrentDirectory(), startDirectory);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProgramRun, ::testing::Values(25, 50));

TEST(StartUpAbort, NoXmsEndsWith255) {
  platform::MachineConfig config;
  config.xmsKb = 0;
  platform::Machine machine(config);
  zctest::VirtualHost host(machine);
  EXPECT_EQ(machine.Run(host, zirconia::ProgramMain), 255);
  // The report stays on the screen: title, heading, and the abort in white.
  platform::MachineBinding binding(machine);
  const uint8_t* text = platform::TextMemory();
  const std::pair<int, uint8_t> colours[] = {{0, 0x0A}, {2, 0x0C}, {3, 0x0F}};
  for (auto [row, attribute] : colours) EXPECT_EQ(text[row * 160 + 5], attribute) << row;
  EXPECT_EQ(text[0], 0xFE);
  const std::string abort = "  Aborting, ZiRCoNiA requires at LEAST 64k of contiguous XMS";
  for (std::size_t i = 0; i < abort.size(); ++i) ASSERT_EQ(text[3 * 160 + i * 2], abort[i]) << i;
  EXPECT_EQ(text[4 * 160], ' ');
}

}  // namespace
