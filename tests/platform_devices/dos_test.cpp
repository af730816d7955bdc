// DOS over the host file system: 8.3 names and aliases, directory search
// with attribute masks, current directory, and read-only files.
#include "platform/dos/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dos/wildcard.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "support/process_spawner.h"

namespace {

using platform::DosError;
using platform::Machine;
using platform::MachineBinding;
using platform::MachineConfig;
using platform::SearchRecord;

namespace fs = std::filesystem;

TEST(DosNames, FitOrAlias) {
  struct Case {
    const char* host;
    const char* dos;  // with alias number 1 when it does not fit
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT"},
      {"README", "README"},
      {"a.b", "A.B"},
      {"12345678.123", "12345678.123"},
      {"x_y-z!.$$$", "X_Y-Z!.$$$"},
      {"longname.ansi", "LONGNA~1.ANS"},
      {"Long Name File.ans", "LONGNA~1.ANS"},
      {"123456789", "123456~1"},
      {"my.file.tar.gz", "MYFILE~1.GZ"},
      {".hidden", "HIDDEN~1"},
      {".config.old", "CONFIG~1.OLD"},
      {"a+b=c.t,x", "ABC~1.TX"},
      // CP437 letters count as the bytes DOS takes; small ones with a capital
      // in the code page get it, the others stay, and a character without a
      // CP437 code makes an alias without it.
      {"caf\xc3\xa9.gif", "CAF\x90.GIF"},
      {"\xc3\xbc\xc3\xa0\xe2\x96\x91.ans", "\x9a\x85\xb0.ANS"},  // üà░
      {"caf\xc3\xa9 au lait.ans",
       "CAF\x90"
       "AU~1.ANS"},
      {"\xe6\x97\xa5\xe6\x9c\xac.ans", "_~1.ANS"},
      {"caf\xc3\xa9\xe6\x97\xa5.ans", "CAF\x90~1.ANS"},
      {"bad\xff.bin", "BAD~1.BIN"},  // not UTF-8
      {"+++", "_~1"},
      {"trailing.", "TRAILI~1"},
      {"two..dots", "TWO~1.DOT"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> fit = platform::FitDosName(c.host);
    std::string name = fit ? *fit : platform::MakeDosAlias(c.host, 1);
    EXPECT_EQ(name, c.dos) << c.host;
  }
  EXPECT_EQ(platform::MakeDosAlias("longname.ansi", 12), "LONGN~12.ANS");
}

TEST(DosNames, CollisionsGetTheNextNumberAndStayStable) {
  platform::DirectoryNames names;
  names.Register({"longname2.ansi", "longname1.ansi", "README.TXT", "readme.txt", "LONGNA~1.ANS"});
  // Fitting names first, in byte order; the rest in byte order after them.
  EXPECT_EQ(names.DosNameOf("LONGNA~1.ANS"), "LONGNA~1.ANS");
  EXPECT_EQ(names.DosNameOf("README.TXT"), "README.TXT");
  EXPECT_EQ(names.DosNameOf("longname1.ansi"), "LONGNA~2.ANS");
  EXPECT_EQ(names.DosNameOf("longname2.ansi"), "LONGNA~3.ANS");
  EXPECT_EQ(names.DosNameOf("readme.txt"), "README~1.TXT");
  // A later name never takes one given out before.
  names.Register({"longname0.ansi", "longname1.ansi"});
  EXPECT_EQ(names.DosNameOf("longname1.ansi"), "LONGNA~2.ANS");
  EXPECT_EQ(names.DosNameOf("longname0.ansi"), "LONGNA~4.ANS");
  EXPECT_EQ(names.HostNameOf("LONGNA~4.ANS"), "longname0.ansi");
}

// Aliases of many names sharing a prefix, against the plain rule (the
// smallest free number for each name in turn): numbers cross from one digit
// to three, the base shortens with them, fitting names hold numbers of their
// own, and a second family meets the first once its base is cut to five.
TEST(DosNames, ManyAliasesFollowTheSmallestFreeNumberRule) {
  std::vector<std::string> first, second;
  for (int i = 0; i < 130; ++i)
    first.push_back("longfilename_" + std::to_string(1000 + i) + ".ans");
  for (int i = 0; i < 15; ++i) second.push_back("longfzname" + std::to_string(i) + ".ans");
  std::vector<std::string> all = first;
  all.insert(all.end(), second.begin(), second.end());
  all.insert(all.end(), {"LONGF~12.ANS", "LONG~101.ANS", "LONGFI~3.ANS"});

  platform::DirectoryNames names;
  names.Register(all);
  std::vector<std::string> later = {"longfilename_0.ans", "longfzname_late.ans"};
  names.Register(later);

  // The plain rule, one name at a time in the same order.
  std::set<std::string> taken = {"LONGF~12.ANS", "LONG~101.ANS", "LONGFI~3.ANS"};
  auto expect = [&](const std::vector<std::string>& group) {
    std::vector<std::string> sorted = group;
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& name : sorted) {
      int n = 1;
      while (taken.count(platform::MakeDosAlias(name, n)) != 0) ++n;
      taken.insert(platform::MakeDosAlias(name, n));
      EXPECT_EQ(names.DosNameOf(name), platform::MakeDosAlias(name, n)) << name;
    }
  };
  std::vector<std::string> longNames = first;
  longNames.insert(longNames.end(), second.begin(), second.end());
  expect(longNames);
  expect(later);

  EXPECT_EQ(names.DosNameOf("longfilename_1000.ans"), "LONGFI~1.ANS");
  EXPECT_EQ(names.DosNameOf("longfilename_1002.ans"), "LONGFI~4.ANS");
  EXPECT_EQ(names.DosNameOf("longfilename_1008.ans"), "LONGF~10.ANS");
  EXPECT_EQ(names.DosNameOf("longfilename_1009.ans"), "LONGF~11.ANS");
  EXPECT_EQ(names.DosNameOf("longfilename_1010.ans"), "LONGF~13.ANS");
  EXPECT_EQ(names.DosNameOf("longfilename_1096.ans"), "LONGF~99.ANS");
  EXPECT_EQ(names.DosNameOf("longfilename_1097.ans"), "LONG~100.ANS");
  EXPECT_EQ(names.DosNameOf("longfilename_1098.ans"), "LONG~102.ANS");
  EXPECT_EQ(names.DosNameOf("longfilename_1129.ans"), "LONG~133.ANS");
  EXPECT_EQ(names.DosNameOf("longfzname0.ans"), "LONGFZ~1.ANS");
  EXPECT_EQ(names.DosNameOf("longfzname14.ans"), "LONGFZ~7.ANS");
  EXPECT_EQ(names.DosNameOf("longfzname9.ans"), "LONG~139.ANS");
  EXPECT_EQ(names.DosNameOf("longfilename_0.ans"), "LONG~140.ANS");
  EXPECT_EQ(names.DosNameOf("longfzname_late.ans"), "LONG~141.ANS");
}

TEST(DosNames, Wildcards) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.*", "README.TXT", true}, {"*.*", "README", true},      {"*.*", "..", true},
      {"*", "README", true},       {"*", "README.TXT", false},   {"*.TXT", "A.TXT", true},
      {"*.txt", "A.TXT", true},    {"*.TXT", "A.TX", false},     {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},  {"A?.TXT", "ABC.TXT", false}, {"R*", "README", true},
      {"*.A*", "X.ANS", true},     {"*.A*", "X", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::MatchesDosPattern(c.pattern, c.name), c.matches)
        << c.pattern << " " << c.name;
}

// A machine whose current directory is a fresh temporary tree.
class DosTree : public testing::Test {
 protected:
  void SetUp() override {
    zctest::WriteFile(dir_ / "readme.txt", "0123456789");
    zctest::WriteFile(dir_ / "Long Name File.ansi", "x");
    zctest::WriteFile(dir_ / "b.gif", "");
    zctest::WriteFile(dir_ / ".profile", "hidden");
    zctest::WriteFile(dir_ / "locked.bin", "ro");
    fs::permissions(dir_ / "locked.bin", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directories(dir_ / "sub" / "deeper name");
    fs::create_directories(dir_ / ".git");
    zctest::WriteFile(dir_ / "sub" / "inner.ans", "inner");
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0644), 0);
    MachineConfig config;
    config.startDirectory = dir_.path().string();
    machine_ = std::make_unique<Machine>(config);
    binding_ = std::make_unique<MachineBinding>(*machine_);
  }

  // Every name the search yields, with attributes in brackets.
  static std::vector<std::string> List(const std::string& pattern, uint8_t mask) {
    std::vector<std::string> names;
    SearchRecord record;
    for (DosError e = platform::FindFirst(pattern, mask, record); e == DosError::None;
         e = platform::FindNext(record)) {
      char attributes[8];
      std::snprintf(attributes, sizeof attributes, "[%02X]", record.attributes);
      names.push_back(record.name + attributes);
    }
    return names;
  }

  zctest::TempDir dir_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<MachineBinding> binding_;
};

TEST_F(DosTree, SearchMasks) {
  using V = std::vector<std::string>;
  // Directories and plain files, sorted by 8.3 name, dots first; never the
  // hidden ones or the FIFO.
  EXPECT_EQ(List("*.*", 0x10), (V{".[10]", "..[10]", "B.GIF[20]", "LOCKED.BIN[21]",
                                  "LONGNA~1.ANS[20]", "README.TXT[20]", "SUB[10]"}));
  EXPECT_EQ(List("*.*", 0x20),
            (V{"B.GIF[20]", "LOCKED.BIN[21]", "LONGNA~1.ANS[20]", "README.TXT[20]"}));
  EXPECT_EQ(List("*.*", 0x12),
            (V{".[10]", "..[10]", "B.GIF[20]", "GIT~1[12]", "LOCKED.BIN[21]", "LONGNA~1.ANS[20]",
               "PROFIL~1[22]", "README.TXT[20]", "SUB[10]"}));
  EXPECT_EQ(List("*.ANS", 0x20), (V{"LONGNA~1.ANS[20]"}));
  EXPECT_EQ(List("SUB\\*.*", 0x10), (V{".[10]", "..[10]", "DEEPER~1[10]", "INNER.ANS[20]"}));
  EXPECT_EQ(List("*.XYZ", 0x10), V{});
  SearchRecord record;
  EXPECT_EQ(platform::FindFirst("NOWHERE\\*.*", 0x10, record), DosError::PathNotFound);
  EXPECT_EQ(platform::FindFirst("*.XYZ", 0x10, record), DosError::NoMoreFiles);
}

TEST_F(DosTree, SizesComeFromTheDirectory) {
  SearchRecord record;
  ASSERT_EQ(platform::FindFirst("README.TXT", 0x20, record), DosError::None);
  EXPECT_EQ(record.size, 10);
  EXPECT_EQ(platform::FindNext(record), DosError::NoMoreFiles);
  EXPECT_EQ(platform::FindNext(record), DosError::NoMoreFiles);
}

TEST_F(DosTree, RootHasNoDotEntries) {
  ASSERT_EQ(platform::ChangeDirectory("C:\\"), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), "C:\\");
  std::vector<std::string> names = List("*.*", 0x10);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) EXPECT_NE(name.substr(0, 1), ".") << name;
  // ".." at the root stays at the root.
  EXPECT_EQ(platform::ChangeDirectory(".."), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), "C:\\");
}

TEST_F(DosTree, ChangeDirectoryAndBack) {
  const std::string start = platform::CurrentDirectory();
  ASSERT_EQ(start.substr(0, 3), "C:\\");
  EXPECT_EQ(start.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << start;

  EXPECT_EQ(platform::ChangeDirectory("sub"), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), start + "\\SUB");
  EXPECT_EQ(platform::ChangeDirectory("DEEPER~1"), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), start + "\\SUB\\DEEPER~1");
  EXPECT_EQ(machine_->dos().CurrentHostDirectory(), (dir_ / "sub" / "deeper name").string());
  EXPECT_EQ(platform::ChangeDirectory("..\\.."), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), start);

  for (const char* bad : {"NOWHERE", "README.TXT", "SUB\\NOWHERE", "", "D:\\", "LONGNA~1.ANS"}) {
    EXPECT_EQ(platform::ChangeDirectory(bad), DosError::PathNotFound) << bad;
    EXPECT_EQ(platform::CurrentDirectory(), start) << bad;
  }
  EXPECT_EQ(platform::ChangeDirectory(start + "\\SUB\\"), DosError::None);
  EXPECT_EQ(platform::CurrentDirectory(), start + "\\SUB");
}

TEST_F(DosTree, ReadingFiles) {
  uint16_t handle = 0;
  ASSERT_EQ(platform::OpenFile("readme.txt", handle), DosError::None);
  EXPECT_GE(handle, 5);
  uint32_t size = 0;
  EXPECT_EQ(platform::FileSize(handle, size), DosError::None);
  EXPECT_EQ(size, 10u);
  char buffer[16] = {};
  uint32_t got = 0;
  EXPECT_EQ(platform::SeekFile(handle, 7), DosError::None);
  EXPECT_EQ(platform::ReadFile(handle, buffer, 5, got), DosError::None);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(buffer, got), "789");
  EXPECT_EQ(platform::ReadFile(handle, buffer, 5, got), DosError::None);
  EXPECT_EQ(got, 0u) << "at the end";
  EXPECT_EQ(platform::CloseFile(handle), DosError::None);
  EXPECT_EQ(platform::CloseFile(handle), DosError::InvalidHandle);
  EXPECT_EQ(platform::ReadFile(handle, buffer, 1, got), DosError::InvalidHandle);

  ASSERT_EQ(platform::OpenFile("SUB\\INNER.ANS", handle), DosError::None);
  platform::CloseFile(handle);
  ASSERT_EQ(platform::OpenFile("LONGNA~1.ANS", handle), DosError::None);
  platform::CloseFile(handle);
  EXPECT_EQ(platform::OpenFile("LOCKED.BIN", handle), DosError::None) << "read-only reads fine";
  platform::CloseFile(handle);
  EXPECT_EQ(zctest::ReadFile(dir_ / "readme.txt"), "0123456789");
}

// What a front end names as the piece shown: the last file read from its
// first byte; reading only a file's end (a SAUCE record) does not count.
TEST_F(DosTree, LastFileReadFromItsStart) {
  const platform::HandleTable& files = machine_->dos().files();
  char buffer[4];
  uint32_t got = 0;
  uint16_t handle = 0;
  ASSERT_EQ(platform::OpenFile("readme.txt", handle), DosError::None);
  platform::SeekFile(handle, 6);
  platform::ReadFile(handle, buffer, 4, got);
  platform::CloseFile(handle);
  EXPECT_EQ(files.lastReadFromStart(), "") << "only the end was read";

  ASSERT_EQ(platform::OpenFile("SUB\\INNER.ANS", handle), DosError::None);
  platform::SeekFile(handle, 3);
  platform::ReadFile(handle, buffer, 1, got);
  platform::SeekFile(handle, 0);
  platform::ReadFile(handle, buffer, 4, got);
  platform::CloseFile(handle);
  EXPECT_EQ(files.lastReadFromStart(), "SUB\\INNER.ANS") << "read from byte 0 after a seek back";

  ASSERT_EQ(platform::OpenFile("readme.txt", handle), DosError::None);
  platform::ReadFile(handle, buffer, 4, got);
  platform::CloseFile(handle);
  EXPECT_EQ(files.lastReadFromStart(), "readme.txt");
}

TEST_F(DosTree, OpenErrors) {
  uint16_t handle = 0;
  struct Case {
    const char* name;
    DosError error;
  };
  const Case cases[] = {
      {"MISSING.TXT", DosError::FileNotFound},   {"NOWHERE\\README.TXT", DosError::PathNotFound},
      {"SUB", DosError::AccessDenied},           {"..", DosError::AccessDenied},
      {"PIPE", DosError::FileNotFound},  // never opened, so never blocks
      {"longname.ansi", DosError::FileNotFound}, {"E:README.TXT", DosError::InvalidDrive},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::OpenFile(c.name, handle), c.error) << c.name;

  // Listed, then gone before it is opened.
  SearchRecord record;
  ASSERT_EQ(platform::FindFirst("B.GIF", 0x20, record), DosError::None);
  fs::remove(dir_ / "b.gif");
  EXPECT_EQ(platform::OpenFile(record.name, handle), DosError::FileNotFound);
}

TEST_F(DosTree, HandleTableRunsOut) {
  std::vector<uint16_t> handles;
  uint16_t handle = 0;
  while (platform::OpenFile("README.TXT", handle) == DosError::None) handles.push_back(handle);
  EXPECT_EQ(handles.size(), 20u);
  EXPECT_EQ(platform::OpenFile("README.TXT", handle), DosError::TooManyOpenFiles);
  for (uint16_t h : handles) EXPECT_EQ(platform::CloseFile(h), DosError::None);
  EXPECT_EQ(platform::OpenFile("README.TXT", handle), DosError::None);
}

TEST_F(DosTree, NewFilesAreFoundAndOldNamesKept) {
  SearchRecord record;
  ASSERT_EQ(platform::FindFirst("LONGNA~1.ANS", 0x20, record), DosError::None);
  zctest::WriteFile(dir_ / "Long Name Again.ansi", "y");
  uint16_t handle = 0;
  EXPECT_EQ(platform::OpenFile("LONGNA~2.ANS", handle), DosError::None);
  platform::CloseFile(handle);
  ASSERT_EQ(platform::FindFirst("LONGNA~1.ANS", 0x20, record), DosError::None);
  EXPECT_EQ(record.size, 1);
}

// A selector that stops reading a long listing when its table is full
// leaves searches unfinished; entering the same directories again and again
// must not make each of them hold a copy of the directory.
TEST_F(DosTree, UnfinishedSearchesShareOneListingPerDirectory) {
  for (int i = 0; i < 200; ++i) zctest::WriteFile(dir_ / "sub" / ("f" + std::to_string(i)), "");
  SearchRecord record;
  ASSERT_EQ(platform::FindFirst("SUB\\*.*", 0x10, record), DosError::None);
  const std::size_t subEntries = machine_->dos().searchUsage().entries;
  for (int visit = 0; visit < 100; ++visit) {
    ASSERT_EQ(platform::ChangeDirectory("SUB"), DosError::None);
    for (uint8_t mask : {0x10, 0x20}) {
      ASSERT_EQ(platform::FindFirst("*.*", mask, record), DosError::None);
      ASSERT_EQ(platform::FindNext(record), DosError::None);
    }
    ASSERT_EQ(platform::ChangeDirectory(".."), DosError::None);
    ASSERT_EQ(platform::FindFirst("*.*", 0x10, record), DosError::None);
  }
  platform::Dos::SearchUsage usage = machine_->dos().searchUsage();
  EXPECT_EQ(usage.searches, platform::Dos::kSearchLimit);
  EXPECT_EQ(usage.listings, 2u) << "one for each directory";
  EXPECT_LE(usage.entries, subEntries + 12);
  // Each search still goes on where it stopped.
  EXPECT_EQ(platform::FindNext(record), DosError::None);
  EXPECT_EQ(record.name, "..");
}

// A listing kept for the next search is not kept past a change, even in a
// directory whose last change lies long enough in the past for the listing
// to be kept at all.
TEST_F(DosTree, ChangedDirectoryIsReadAgain) {
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(List("*.ANS", 0x20), (std::vector<std::string>{"LONGNA~1.ANS[20]"}));
  zctest::WriteFile(dir_ / "new.ans", "");
  EXPECT_EQ(List("*.ANS", 0x20), (std::vector<std::string>{"LONGNA~1.ANS[20]", "NEW.ANS[20]"}));
}

TEST_F(DosTree, DirectoryThatCannotBeReadListsOnlyItsDotsAndCanBeLeft) {
  ASSERT_EQ(platform::ChangeDirectory("SUB\\DEEPER~1"), DosError::None);
  const std::string inside = platform::CurrentDirectory();
  fs::remove(dir_ / "sub" / "deeper name");
  EXPECT_EQ(List("*.*", 0x10), (std::vector<std::string>{".[10]", "..[10]"}));
  EXPECT_EQ(platform::CurrentDirectory(), inside);
  EXPECT_EQ(platform::ChangeDirectory(".."), DosError::None);
  EXPECT_EQ(List("*.*", 0x10), (std::vector<std::string>{".[10]", "..[10]", "INNER.ANS[20]"}));
}

// A DOS position is 32 bits: a host file past 4 GB ends at 4 GB - 1, its
// DOS size, and nothing beyond is ever read.
TEST_F(DosTree, FilesEndAtTheLargestDosSize) {
  const fs::path big = dir_ / "big.bin";
  { std::ofstream out(big, std::ios::binary); }
  std::error_code error;
  fs::resize_file(big, 5ull << 30, error);
  if (error) GTEST_SKIP() << "the file system refuses a sparse 5 GB file: " << error.message();
  {
    std::fstream out(big, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(0xFFFFFFF0ll);
    out << "0123456789abcdefXYZ";  // the last three lie past the DOS end
  }
  uint16_t handle = 0;
  ASSERT_EQ(platform::OpenFile("BIG.BIN", handle), DosError::None);
  uint32_t size = 0;
  EXPECT_EQ(platform::FileSize(handle, size), DosError::None);
  EXPECT_EQ(size, 0xFFFFFFFFu);
  char buffer[256] = {};
  uint32_t got = 0;
  struct Step {
    uint32_t seek;
    uint32_t count;
    std::string bytes;
  };
  const Step steps[] = {
      {0xFFFFFFF0u, 200, "0123456789abcde"},
      {0xFFFFFFFEu, 1, "e"},
      {0xFFFFFFFFu, 200, ""},
      {0xFFFFFF00u, 256, std::string(240, '\0') + "0123456789abcde"},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(platform::SeekFile(handle, step.seek), DosError::None);
    EXPECT_EQ(platform::ReadFile(handle, buffer, step.count, got), DosError::None);
    EXPECT_EQ(std::string(buffer, got), step.bytes) << std::hex << step.seek;
    EXPECT_EQ(platform::ReadFile(handle, buffer, step.count, got), DosError::None);
    EXPECT_EQ(got, 0u) << "at the end, after " << std::hex << step.seek;
  }
  // Reading a byte at a time stops at the end too.
  ASSERT_EQ(platform::SeekFile(handle, 0xFFFFFFFCu), DosError::None);
  std::string bytes;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(platform::ReadFile(handle, buffer, 1, got), DosError::None);
    bytes.append(buffer, got);
  }
  EXPECT_EQ(bytes, "cde");
  platform::CloseFile(handle);
}

TEST(Dos, MissingStartDirectoryFallsBackToTheRoot) {
  MachineConfig config;
  config.startDirectory = "/no/such/directory/here";
  Machine machine(config);
  MachineBinding binding(machine);
  EXPECT_EQ(platform::CurrentDirectory(), "C:\\");
}

}  // namespace
