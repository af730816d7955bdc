// ScanDirectory over temporary directories seen through the emulated DOS.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/machine.h"
#include "shell/file_table.h"
#include "support/process_spawner.h"

namespace {

using namespace zirconia;

// The tests fill a temporary directory, let the emulated DOS start in it, call ScanDirectory and
// check the resulting file table. Scan::Run creates and binds the machine and returns the number
// of entries, so the files must be on disk before it is called. Entries are numbered from 1, and
// the first is "..". The table is shared state outside the fixture, which is why the destructor
// empties it while the machine is still bound. SauceRecord builds the 128-byte record whose fields
// the scan reads.
std::string SauceRecord(uint32_t fileSize, uint8_t dataType, uint8_t fileType, uint16_t tinfo1,
                        uint16_t tinfo2, std::string title, std::string author) {
  title.resize(35, ' ');
  author.resize(20, ' ');
  std::string record = "SAUCE00" + title + author;
  // The text so far takes 62 bytes; padding to 90 puts the size, the two type bytes and the two
  // words at offsets 90, 94, 95, 96 and 98.
  record.resize(90, ' ');
  for (int i = 0; i < 4; ++i) record += static_cast<char>(fileSize >> (8 * i));
  record += static_cast<char>(dataType);
  record += static_cast<char>(fileType);
  record += {static_cast<char>(tinfo1), static_cast<char>(tinfo1 >> 8)};
  record += {static_cast<char>(tinfo2), static_cast<char>(tinfo2 >> 8)};
  // The zero fill also covers offset 104, the number of comment lines, so a record has no comment
  // block unless a test sets that byte.
  record.resize(128, '\0');
  return record;
}

class Scan : public ::testing::Test {
 protected:
  zctest::TempDir root_;
  // Initialised from `root_`, so it must be declared after it. The extra level gives ".." a parent
  // that also belongs to the test.
  std::filesystem::path dir_ = root_ / "ART";
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<platform::MachineBinding> binding_;

  Scan() { std::filesystem::create_directories(dir_); }
  // This body runs before the members are destroyed, so the table is released with the machine
  // still there. A test that never called Run has no machine and nothing to empty.
  ~Scan() override {
    if (machine_) {
      EmptyFileTable();
    }
  }
  // Each test calls this once; a repeated scan calls ScanDirectory directly on the same machine.
  int16_t Run() {
    platform::MachineConfig config;
    config.startDirectory = dir_.string();
    machine_ = std::make_unique<platform::Machine>(config);
    binding_ = std::make_unique<platform::MachineBinding>(*machine_);
    return ScanDirectory();
  }
  // For an entry that does not exist, this records a failure and returns an empty one, so the
  // checks that follow fail instead of reading through a null pointer.
  static const FileEntry& Entry(int16_t i) {
    const FileEntry* entry = FileTableEntry(i);
    EXPECT_NE(entry, nullptr) << i;
    static const FileEntry kNone{};
    return entry ? *entry : kNone;
  }
};

TEST_F(Scan, DirectoriesFirstThenFilesWithTheirRecords) {
  std::filesystem::create_directory(dir_ / "SUB");
  std::filesystem::create_directory(dir_ / ".secret");  // hidden: not listed
  zctest::WriteFile(dir_ / "PLAIN.TXT", std::string(1234, 'p'));
  zctest::WriteFile(dir_ / "ZERO.ANS",
                    std::string(300, 'a') + SauceRecord(0, 1, 1, 80, 25, "Nothing", "Nobody"));
  // In BinaryText the file type holds half the width, so 80 means 160 columns, and the 999 in the
  // first word must not be taken for the width.
  zctest::WriteFile(
      dir_ / "WIDE.BIN",
      std::string(700, 'b') +
          SauceRecord(700, 5, 80, 999, 31, "A title far longer than sixteen cells", "An author"));
  zctest::WriteFile(dir_ / "EMPTY.ANS", "");

  // "..", SUB and four files; "." and the hidden directory do not count.
  ASSERT_EQ(Run(), 6);
  EXPECT_EQ(Entry(1).Name.View(), "..");
  EXPECT_TRUE(Entry(1).IsDirectory);
  EXPECT_EQ(Entry(1).Title.View(), "Subdirectory");
  EXPECT_EQ(Entry(1).Size, 0);
  EXPECT_EQ(Entry(2).Name.View(), "SUB");
  EXPECT_TRUE(Entry(2).IsDirectory);
  // Files in search order (sorted 8.3 names on this platform).
  EXPECT_EQ(Entry(3).Name.View(), "EMPTY.ANS");
  EXPECT_EQ(Entry(3).Size, 0);
  EXPECT_FALSE(Entry(3).HasSauce);
  EXPECT_EQ(Entry(4).Name.View(), "PLAIN.TXT");
  EXPECT_EQ(Entry(4).Size, 1234);
  EXPECT_TRUE(Entry(4).Title.Empty());
  EXPECT_TRUE(Entry(4).Author.Empty());
  EXPECT_FALSE(Entry(4).IsDirectory);
  EXPECT_EQ(Entry(5).Name.View(), "WIDE.BIN");
  EXPECT_TRUE(Entry(5).HasSauce);
  EXPECT_EQ(Entry(5).Size, 700);
  EXPECT_EQ(Entry(5).Width, 160);  // BinaryText: FileType x 2
  EXPECT_EQ(Entry(5).Height, 31);
  EXPECT_EQ(Entry(5).Title.View(), "A title far longer than sixteen cel");  // cut to 35
  EXPECT_EQ(Entry(5).Author.View(), "An author");
  EXPECT_EQ(Entry(6).Name.View(), "ZERO.ANS");
  EXPECT_EQ(Entry(6).Size, 300);  // FileSize 0: what lies before the record
  EXPECT_EQ(Entry(6).Width, 80);
  EXPECT_EQ(Entry(6).Title.View(), "Nothing");
  EXPECT_EQ(FileTableEntry(7), nullptr);
}

TEST_F(Scan, ZeroFileSizeFieldGivesTheContentBeforeTheSauceData) {
  // With the field left 0, the size is what precedes the record, its
  // comment block and the end-of-file byte; a record's own size wins.
  const std::string zero = SauceRecord(0, 1, 1, 80, 25, "T", "A");
  std::string comments = zero;
  // Offset 104 is the number of comment lines. Two lines make a block of 5 + 2 x 64 = 133 bytes,
  // "COMNT" included.
  comments[104] = 2;
  struct Case {
    const char* name;
    std::string bytes;
    int32_t size;
  };
  // For E.ANS, 265 bytes less the record's 128, the block's 133 and the end-of-file byte leave 3.
  // "\x1a" and "COMNT" are separate literals because C is a hex digit and would otherwise join the
  // escape.
  const Case cases[] = {
      {"A.ANS", "\x1a" + zero, 0},  // nothing before the record
      {"B.ANS", zero, 0},
      {"C.ANS", "hi\x1a" + zero, 2},
      {"D.ANS", "hi" + zero, 2},
      {"E.ANS",
       "art\x1a"
       "COMNT" +
           std::string(128, 'c') + comments,
       3},
      {"F.ANS",
       "\x1a"
       "COMNT" +
           std::string(128, 'c') + comments,
       0},
      {"G.ANS", "art" + std::string(10, 'x') + comments, 13},  // no COMNT: no block
      {"H.ANS", "hi" + SauceRecord(77, 1, 1, 80, 25, "T", "A"), 77},
  };
  for (const Case& c : cases) zctest::WriteFile(dir_ / c.name, c.bytes);
  ASSERT_EQ(Run(), 9);
  for (int16_t i = 0; i < 8; ++i) {
    // Entry 1 is "..", and the names sort in table order, so case i is entry i + 2.
    EXPECT_EQ(Entry(i + 2).Name.View(), cases[i].name);
    EXPECT_EQ(Entry(i + 2).Size, cases[i].size) << cases[i].name;
  }
}

TEST_F(Scan, EmptyDirectoryListsOnlyItsParent) {
  // The scan starts in a directory whose only entries are "." and "..".
  ASSERT_EQ(Run(), 1);
  EXPECT_EQ(Entry(1).Name.View(), "..");
}

TEST_F(Scan, FullTableKeepsDirectoriesFirst) {
  // Fills the table to ten entries short of its limit of 1500. The file names all have three
  // digits, so sorting keeps them in numeric order and the tenth is F109.
  for (int i = 0; i < 1489; ++i)
    std::filesystem::create_directory(dir_ / ("D" + std::to_string(i)));
  for (int i = 0; i < 20; ++i)
    zctest::WriteFile(dir_ / ("F" + std::to_string(100 + i) + ".ANS"), "x");
  // 1489 directories and ".." make 1490; then the first 10 files.
  ASSERT_EQ(Run(), 1500);
  EXPECT_TRUE(Entry(1490).IsDirectory);
  EXPECT_FALSE(Entry(1491).IsDirectory);
  EXPECT_EQ(Entry(1491).Name.View(), "F100.ANS");
  EXPECT_EQ(Entry(1500).Name.View(), "F109.ANS");
}

TEST_F(Scan, TooManyDirectoriesLeaveNoRoomForFiles) {
  // With ".." these make 1506 entries, six more than the table holds, so even some directories are
  // left out.
  for (int i = 0; i < 1505; ++i)
    std::filesystem::create_directory(dir_ / ("D" + std::to_string(i)));
  zctest::WriteFile(dir_ / "ART.ANS", "x");
  ASSERT_EQ(Run(), 1500);
  for (int16_t i = 1; i <= 1500; ++i) ASSERT_TRUE(Entry(i).IsDirectory) << i;
  // A second scan releases the first one's records and gives the same list.
  EXPECT_EQ(ScanDirectory(), 1500);
}

}  // namespace
