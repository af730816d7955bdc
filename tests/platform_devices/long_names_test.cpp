// DOS's long-name services (INT 21h 71xxh) over host names: the probe, find
// first/next/close with their find data records, the current directory,
// change directory and open by long name, and the services switched off.
#include "platform/dos/long_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "support/process_spawner.h"

namespace {

using platform::DosError;
using platform::Machine;
using platform::MachineBinding;
using platform::MachineConfig;
using platform::Registers;

namespace fs = std::filesystem;

// Buffers for the calls, in conventional memory below the heap.
constexpr uint16_t kSegment = 0x0900;
constexpr uint16_t kNameOffset = 0x0000;
constexpr uint16_t kRecordOffset = 0x0400;

const std::string kForty = "a piece with a name forty characters.ans";  // 40

TEST(LongNames, HostNamesInCp437) {
  struct Case {
    const char* host;
    const char* longName;
    bool replaced;
  };
  const Case cases[] = {
      {"plain.ans", "plain.ans", false},
      {"caf\xc3\xa9.gif", "caf\x82.gif", false},         // é is 82h
      {"\xe2\x96\x91shade", "\xb0shade", false},         // ░ is B0h
      {"\xe6\x97\xa5\xe6\x9c\xac.ans", "__.ans", true},  // no CP437 code
      {"bad\xff\xfe.bin", "bad__.bin", true},            // not UTF-8
      {"cut\xc3", "cut_", true},                         // sequence cut short
  };
  for (const Case& c : cases) {
    bool replaced = false;
    EXPECT_EQ(platform::LongNameOf(c.host, replaced), c.longName) << c.host;
    EXPECT_EQ(replaced, c.replaced) << c.host;
  }
  EXPECT_TRUE(platform::MatchesLongPattern("*.ans", "a.b.ans"));
  EXPECT_TRUE(platform::MatchesLongPattern("A*PIECE*", "a long piece.txt"));
  EXPECT_FALSE(platform::MatchesLongPattern("*.ans", "a.ansi"));
  EXPECT_TRUE(platform::MatchesLongPattern("*.*", "noext"));
}

class LongNameTree : public testing::Test {
 protected:
  void Start(bool longNames) {
    zctest::WriteFile(dir_ / kForty, "forty");
    zctest::WriteFile(dir_ / "wuffs-first.gif", "1");
    zctest::WriteFile(dir_ / "wuffs-second.gif", "22");
    zctest::WriteFile(dir_ / "\xe6\x97\xa5\xe6\x9c\xac.ans", "333");
    fs::create_directories(dir_ / "a long directory");
    zctest::WriteFile(dir_ / "a long directory" / "inner piece.ans", "inner");
    MachineConfig config;
    config.startDirectory = dir_.path().string();
    config.longNames = longNames;
    machine_ = std::make_unique<Machine>(config);
    binding_ = std::make_unique<MachineBinding>(*machine_);
  }

  static void PutName(const std::string& text) {
    platform::MemCopyIn(platform::FarPtr{kNameOffset, kSegment}, text.c_str(), text.size() + 1);
  }
  static std::string ReadName(uint16_t offset) {
    std::string text;
    for (uint16_t k = 0; k < 260; ++k) {
      char c =
          static_cast<char>(platform::MemRead(platform::FarPtr{uint16_t(offset + k), kSegment}));
      if (c == 0) break;
      text.push_back(c);
    }
    return text;
  }
  static Registers Call(Registers regs) {
    regs.flags |= Registers::kCarryFlag;
    platform::Interrupt(0x21, regs);
    return regs;
  }

  // Every entry of a search as "long|short|attributes|size", and its last
  // registers.
  static std::vector<std::string> Find(const std::string& pattern, uint8_t allowed) {
    std::vector<std::string> found;
    PutName(pattern);
    Registers regs;
    regs.ax = 0x714E;
    regs.cx = allowed;
    regs.ds = kSegment;
    regs.dx = kNameOffset;
    regs.es = kSegment;
    regs.di = kRecordOffset;
    regs = Call(regs);
    const uint16_t handle = regs.ax;
    if (regs.carry()) return found;
    while (!regs.carry()) {
      uint8_t record[318];
      platform::MemCopyOut(record, platform::FarPtr{kRecordOffset, kSegment}, sizeof record);
      char line[400];
      std::snprintf(line, sizeof line, "%s|%s|%02X|%u|%u", ReadName(kRecordOffset + 0x2C).c_str(),
                    ReadName(kRecordOffset + 0x130).c_str(), record[0],
                    record[0x20] | (record[0x21] << 8), regs.cx);
      found.emplace_back(line);
      Registers next;
      next.ax = 0x714F;
      next.bx = handle;
      next.es = kSegment;
      next.di = kRecordOffset;
      regs = Call(next);
    }
    Registers close;
    close.ax = 0x71A1;
    close.bx = handle;
    EXPECT_FALSE(Call(close).carry());
    EXPECT_TRUE(Call(close).carry()) << "a handle closes once";
    return found;
  }

  zctest::TempDir dir_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineBinding> binding_;
};

TEST_F(LongNameTree, SearchGivesLongNamesBesideTheirAliases) {
  Start(true);
  Registers probe;
  probe.ax = 0x7100;
  EXPECT_NE(Call(probe).al(), 0);
  using V = std::vector<std::string>;
  // Sorted by alias as the 8.3 search is; the short name is left empty when
  // the long name is one itself; CX bit 0 marks a replaced character.
  EXPECT_EQ(Find("*", 0x10),
            (V{".||10|0|0", "..||10|0|0", "a long directory|ALONGD~1|10|0|0",
               kForty + "|APIECE~1.ANS|20|5|0", "wuffs-first.gif|WUFFS-~1.GIF|20|1|0",
               "wuffs-second.gif|WUFFS-~2.GIF|20|2|0", "__.ans|_~1.ANS|20|3|1"}));
  EXPECT_EQ(Find("wuffs-s*", 0x20), (V{"wuffs-second.gif|WUFFS-~2.GIF|20|2|0"}));
  EXPECT_EQ(Find("*.ANS", 0x20).size(), 2u);  // patterns ignore case
  EXPECT_EQ(Find("nothing*", 0x20), V{});

  // Into the directory by its long name, the path given back long.
  PutName("A LONG DIRECTORY");
  Registers cd;
  cd.ax = 0x713B;
  cd.ds = kSegment;
  cd.dx = kNameOffset;
  EXPECT_FALSE(Call(cd).carry());
  Registers cwd;
  cwd.ax = 0x7147;
  cwd.ds = kSegment;
  cwd.si = kRecordOffset;
  EXPECT_FALSE(Call(cwd).carry());
  EXPECT_TRUE(ReadName(kRecordOffset).ends_with("\\a long directory")) << ReadName(kRecordOffset);

  // Open by long name, a path of long names, and the alias too.
  for (const std::string& name :
       {std::string("inner piece.ans"), "..\\" + kForty, std::string("..\\WUFFS-~2.GIF")}) {
    PutName(name);
    Registers open;
    open.ax = 0x716C;
    open.dx = 0x0001;
    open.ds = kSegment;
    open.si = kNameOffset;
    open = Call(open);
    ASSERT_FALSE(open.carry()) << name;
    EXPECT_EQ(open.cx, 1);
    EXPECT_EQ(platform::CloseFile(open.ax), DosError::None);
  }
  // Read-only: writing or creating is refused; a missing name is not found.
  for (uint16_t bx : {0x0001, 0x0002}) {
    PutName("inner piece.ans");
    Registers open;
    open.ax = 0x716C;
    open.bx = bx;
    open.dx = 0x0001;
    open.ds = kSegment;
    open.si = kNameOffset;
    open = Call(open);
    EXPECT_TRUE(open.carry());
    EXPECT_EQ(open.ax, static_cast<uint16_t>(DosError::AccessDenied));
  }
  PutName("no such piece.ans");
  Registers missing;
  missing.ax = 0x716C;
  missing.dx = 0x0001;
  missing.ds = kSegment;
  missing.si = kNameOffset;
  EXPECT_EQ(Call(missing).ax, static_cast<uint16_t>(DosError::FileNotFound));
  // The 8.3 services still take only 8.3 names.
  uint16_t handle = 0;
  EXPECT_EQ(platform::OpenFile("inner piece.ans", handle), DosError::FileNotFound);
}

TEST_F(LongNameTree, ServicesOffLeaveAlAtZero) {
  Start(false);
  for (uint16_t function : {0x7100, 0x714E, 0x7147, 0x713B, 0x716C}) {
    Registers regs;
    regs.ax = function;
    regs = Call(regs);
    EXPECT_TRUE(regs.carry()) << std::hex << function;
    EXPECT_EQ(regs.ax, function & 0xFF00) << std::hex << function;  // AL 00h
  }
}

}  // namespace
