// The selector's key table on a prepared file table: movement, type-ahead
// search, settings, and Enter on entries that open no viewer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "shell/file_table.h"
#include "shell/selector.h"
#include "support/machine_test.h"

namespace {

using namespace zirconia;

// Feeds keys straight to the selector's key handler and checks the scroll offset, the highlight,
// the search text and the settings it leaves behind. The fixture writes named records into the
// file table, which lives outside the per-test program state, and sets the count that says how
// many of them are listed. A test lists its names first, places the highlight where the start
// matters, sends keys, then compares. Two tests go past the key handler: one reads the drawn rows
// from text memory, the other asks for the neighbouring piece directly.
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51,
                  kAltF2 = 0x69, kAltF3 = 0x6A, kAltF4 = 0x6B, kF5 = 0x3F;

class SelectorKeys : public zctest::MachineTest {
  ProgramState state_;

 protected:
  // The table is not part of state_, so it is emptied here to keep one test's records out of the
  // next. This body runs before the base class takes the machine down.
  ~SelectorKeys() override { EmptyFileTable(); }
  // Records count from 1, so names[0] lands in record 1. Name and Size are the only fields
  // written: directory flags, titles and the highlight stay as they were, so a test sets those
  // after this call.
  void List(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      FileEntry& entry = FileTableRecord(static_cast<int16_t>(i + 1));
      entry.Name = names[i];
      entry.Size = 0;
    }
    Selector().FileCount = static_cast<int16_t>(names.size());
  }
  void Numbered(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back("F" + std::to_string(i));
    List(names);
  }
  SelectorState& Selector() { return state_.selector; }
  bool SelectorKey(uint8_t code, uint8_t extended) {
    return zirconia::SelectorKey(state_, code, extended);
  }
  void DrawListRows() { zirconia::DrawListRows(state_); }
  // A key without a character arrives as code 0 with its scan code in the second argument.
  void Extended(uint8_t key) { EXPECT_TRUE(SelectorKey(0, key)); }
  // Each character is a key press of its own, so the search runs after every letter and not once
  // for the whole text.
  void Type(const std::string& text) {
    for (char c : text) EXPECT_TRUE(SelectorKey(static_cast<uint8_t>(c), 0));
  }
  // `top` is the number of records scrolled off above the window and `current` a record number
  // from 1, so the highlight sits on window row current - top. With 2 and 5 it is the third row.
  void Place(int16_t top, int16_t current) {
    Selector().TopIndex = top;
    Selector().CurrentIndex = current;
  }
  void Expect(int16_t top, int16_t current) {
    EXPECT_EQ(Selector().TopIndex, top);
    EXPECT_EQ(Selector().CurrentIndex, current);
  }
};

TEST_F(SelectorKeys, Movement) {
  Numbered(20);
  struct Case {
    int16_t top, current;
    uint8_t key;
    int16_t expectedTop, expectedCurrent;
  };
  // The window has six rows, so 20 files allow a top of at most 14. A page moves the highlight by
  // five, clamped to the list, and the top follows just far enough to keep it in view: from 0/4,
  // PgDn gives 9, and 9 - 6 makes the top 3.
  const Case cases[] = {
      {12, 18, kPgDn, 14, 20}, {4, 10, kPgUp, 4, 5}, {0, 3, kPgUp, 0, 1},     {0, 1, kPgUp, 0, 1},
      {0, 4, kPgDn, 3, 9},     {0, 1, kPgDn, 0, 6},  {14, 20, kPgDn, 14, 20}, {10, 11, kUp, 9, 10},
      {9, 12, kUp, 9, 11},     {0, 1, kUp, 0, 1},    {0, 6, kDown, 1, 7},     {0, 5, kDown, 0, 6},
      {14, 20, kDown, 14, 20}, {3, 9, kEnd, 14, 20}, {14, 20, kHome, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "from " << c.top << "/" << c.current << " key " << int{c.key});
    Place(c.top, c.current);
    Extended(c.key);
    Expect(c.expectedTop, c.expectedCurrent);
  }
}

TEST_F(SelectorKeys, ShortAndEmptyLists) {
  Numbered(4);
  Extended(kEnd);
  Expect(0, 4);
  List({});
  // End left the highlight on 4 and List does not move it, so it is put back by hand. An empty
  // list still keeps the highlight at 1, though no record is there.
  Place(0, 1);
  for (uint8_t key : {kEnd, kPgDn, kDown, kUp, kPgUp}) {
    Extended(key);
    Expect(0, 1);
  }
  Type("A");
  Expect(0, 1);
  EXPECT_TRUE(SelectorKey(13, 0));  // Enter on nothing
  Expect(0, 1);
}

TEST_F(SelectorKeys, SearchExactThenPrefix) {
  std::vector<std::string> names = {"..", "ART", "README", "READ", "X1", "X2", "X3", "X4", "RX"};
  List(names);
  Type("rea");
  Expect(0, 3);  // README is the first that begins with REA
  EXPECT_EQ(Selector().SearchText.View(), "REA");
  // README at 3 also begins with READ, but the exact name at 4 wins over the earlier prefix.
  Type("d");
  Expect(0, 4);  // READ exactly
  Type("m");
  Expect(0, 3);                    // READM: README again
  EXPECT_TRUE(SelectorKey(8, 0));  // Backspace
  EXPECT_EQ(Selector().SearchText.View(), "READ");
  Expect(0, 3);   // no search, no movement
  Extended(kF5);  // any extended key empties the search
  EXPECT_TRUE(Selector().SearchText.Empty());
  // R alone goes to README at 3; the X then moves on to record 9, and 9 - 6 gives the top of 3.
  // Had F5 not emptied the text, these letters would have been added to READ.
  Type("RX");
  Expect(3, 9);  // found at 6 or beyond: shown on the bottom row
  Type("Q");
  Expect(3, 9);  // RXQ matches nothing: nothing moves
}

TEST_F(SelectorKeys, SearchKeepsSixteenCharacters) {
  List({"ABC", "ABCDEFGH.IJK"});
  Type("abcdefgh.ijk");
  Expect(0, 2);
  Type("wxyz");  // 16 characters now, matching nothing: the highlight stays
  Expect(0, 2);
  Type("q");  // the 17th is dropped; the search runs again
  EXPECT_EQ(Selector().SearchText.View(), "ABCDEFGH.IJKWXYZ");
  Expect(0, 2);
  // Thirteen off the sixteen leaves ABC, which is exactly record 1; the highlight staying on 2 is
  // what shows that no search ran.
  for (int i = 0; i < 13; ++i) EXPECT_TRUE(SelectorKey(8, 0));
  EXPECT_EQ(Selector().SearchText.View(), "ABC");
  Expect(0, 2);  // Backspace never searches
  Type("\x01");  // control codes are appended unchanged
  EXPECT_EQ(Selector().SearchText.View(), "ABC\x01");
  Expect(0, 2);
}

TEST_F(SelectorKeys, SettingsCycle) {
  // A reference, so each check below sees the value the latest key left.
  const ViewSettings& settings = Selector().session.settings;
  Extended(kAltF2);
  EXPECT_EQ(settings.textMode, TextMode::Rows50);
  Extended(kAltF2);
  EXPECT_EQ(settings.textMode, TextMode::Rows25);
  // The sixth press repeats the first value, which proves that the cycle of five wraps round. The
  // ice modes below do the same with three values and four presses.
  const BinMode binModes[] = {BinMode::Text25, BinMode::Text50, BinMode::Wide25,
                              BinMode::Wide50, BinMode::Auto,   BinMode::Text25};
  for (BinMode expected : binModes) {
    Extended(kAltF3);
    EXPECT_EQ(settings.binMode, expected);
  }
  Extended(kAltF4);
  EXPECT_EQ(settings.load, LoadMode::Big);
  Extended(kAltF4);
  EXPECT_EQ(settings.load, LoadMode::Fast);
  const IceChoice iceModes[] = {IceChoice::Ice, IceChoice::Blink, IceChoice::Auto, IceChoice::Ice};
  for (IceChoice expected : iceModes) {
    Extended(0x6C);  // Alt-F5
    EXPECT_EQ(settings.ice, expected);
  }
  EXPECT_FALSE(SelectorKey(27, 0));  // Escape leaves
}

TEST_F(SelectorKeys, TabIsNoSearchAndSkipsDirectoriesAndEmptyLists) {
  // Tab shows a file's record (a screen of its own, run headless
  // elsewhere); on a directory or past the list it does nothing at all.
  Selector().RedrawScreen = false;
  EXPECT_TRUE(SelectorKey(9, 0));  // empty list
  List({"SUB"});
  FileTableRecord(1).IsDirectory = true;
  // Puts a letter in the search text first, so that the check after Tab can tell whether code 9
  // was appended as other control codes are.
  Type("S");
  EXPECT_TRUE(SelectorKey(9, 0));
  EXPECT_EQ(Selector().SearchText.View(), "S");
  EXPECT_FALSE(Selector().RedrawScreen);
  Expect(0, 1);
}

TEST_F(SelectorKeys, ListRowsLeaveTheStripesAndColumn80) {
  constexpr uint8_t kMarker = 0xB1, kMarkerAttribute = 0x5A;
  // Column and row count from 1, with two bytes a cell and 160 a row: column 35 of row 17 is at 16
  // * 160 + 34 * 2 = 2628.
  auto cell = [](int column, int row) {
    return platform::TextMemory() + (row - 1) * 160 + (column - 1) * 2;
  };
  struct Case {
    const char* name;
    std::vector<std::string> names;
    int16_t top, current;
    std::vector<std::string> rowNames;  // rows 17 to 22
    std::vector<uint8_t> attributes;
  };
  const Case cases[] = {
      {"window in the middle",
       {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"},
       2,
       5,
       {"F3", "F4", "F5", "F6", "F7", "F8"},
       {0x06, 0x06, 0x0E, 0x06, 0x06, 0x06}},
      {"short list", {"..", "A.ANS"}, 0, 2, {"..", "A.ANS", "", "", "", ""}, {6, 0x0E, 6, 6, 6, 6}},
      {"empty list: blank brown rows", {}, 0, 1, {"", "", "", "", "", ""}, {6, 6, 6, 6, 6, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // List would leave the title and author that the previous case gave record 1.
    EmptyFileTable();
    List(c.names);
    if (!c.names.empty()) {
      // The title is shorter than its 16 columns and must be padded; the author is longer than its
      // 15 and must be cut to "Someone Else En".
      FileTableRecord(1).Title = "Subdirectory";
      FileTableRecord(1).Author = "Someone Else Entirely";
    }
    Place(c.top, c.current);
    for (int r = 17; r <= 22; ++r)
      for (int col = 1; col <= 80; ++col)
        cell(col, r)[0] = kMarker, cell(col, r)[1] = kMarkerAttribute;
    DrawListRows();
    for (int r = 17; r <= 22; ++r) {
      const std::string& name = c.rowNames[r - 17];
      // The expected text starts at column 35: 12 for the name, a stripe at 47, 16 for the title,
      // a stripe at 64, 15 for the author up to 79. The '\x14' characters merely hold the stripes'
      // places, so that col - 35 stays the right index; they are not compared.
      std::string expected = name + std::string(12 - name.size(), ' ');
      bool first = c.top == 0 && r == 17 && !c.names.empty();
      std::string title = first ? "Subdirectory    " : std::string(16, ' ');
      std::string author = first ? "Someone Else En" : std::string(15, ' ');
      expected += '\x14' + title + '\x14' + author;
      for (int col = 35; col <= 80; ++col) {
        const uint8_t* at = cell(col, r);
        if (col == 47 || col == 64 || col == 80) {
          EXPECT_EQ(at[0], kMarker) << r << "," << col;
          EXPECT_EQ(at[1], kMarkerAttribute) << r << "," << col;
        } else {
          EXPECT_EQ(at[0], static_cast<uint8_t>(expected[col - 35])) << r << "," << col;
          EXPECT_EQ(at[1], c.attributes[r - 17]) << r << "," << col;
        }
      }
      EXPECT_EQ(cell(34, r)[0], kMarker) << r;
    }
  }
}

TEST_F(SelectorKeys, EnterOnZeroSizeFileOpensNothing) {
  // List gives both files size 0, so even a name with a picture's extension opens nothing.
  List({"EMPTY.ANS", "PIC.GIF"});
  Place(0, 2);
  Selector().RedrawScreen = false;
  EXPECT_TRUE(SelectorKey(13, 0));
  EXPECT_FALSE(Selector().RedrawScreen);  // no viewer ran
  Expect(0, 2);
}

TEST_F(SelectorKeys, EnterOnAMissingDirectoryRescansTheSameOne) {
  List({"GONE"});
  FileTableRecord(1).IsDirectory = true;
  std::string before = platform::CurrentDirectory();
  Place(0, 1);
  // Cleared first so that the flag seen afterwards was set by Enter. The test relies on the
  // starting directory holding no GONE.
  Selector().RescanDirectory = false;
  EXPECT_TRUE(SelectorKey(13, 0));
  EXPECT_TRUE(Selector().RescanDirectory);
  EXPECT_EQ(platform::CurrentDirectory(), before);
}

}  // namespace

namespace {

TEST_F(SelectorKeys, NextAndPreviousPiecesSkipDirectoriesAndEmptyFiles) {
  List({"..", "ART", "A.ANS", "EMPTY.ANS", "B.GIF", "SUB"});
  const int32_t sizes[] = {0, 0, 10, 0, 20, 0};
  for (int16_t i = 1; i <= 6; ++i) {
    FileTableRecord(i).Size = sizes[i - 1];
    FileTableRecord(i).IsDirectory = i == 1 || i == 2 || i == 6;
  }
  struct Case {
    int16_t from, step, expected;
  };
  // The result is a record number, or 0 when the list ends before a piece is found; the search
  // does not wrap. From 3 going forward, 4 is empty and is passed over for 5; from 5, only the
  // directory at 6 is left, hence 0.
  const Case cases[] = {
      {3, 1, 5}, {5, -1, 3}, {5, 1, 0}, {3, -1, 0}, {1, 1, 3}, {6, -1, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NeighbourPiece(Selector(), c.from, c.step), c.expected) << c.from << " " << c.step;
}

}  // namespace
