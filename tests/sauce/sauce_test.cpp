// ReadSauce on files in a temporary directory seen through the emulated DOS,
// and the field helpers.
#include "sauce/sauce.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/machine_test.h"
#include "support/process_spawner.h"

namespace {

using namespace zirconia;

// A 128-byte record: ID, version, title, author, file size 0x01020304.
std::string Record(const std::string& id = "SAUCE", const std::string& version = "00",
                   std::string title = "Title", std::string author = "Author") {
  title.resize(35, ' ');
  author.resize(20, ' ');
  std::string record = id + version + title + author;
  record.resize(90, ' ');
  record += std::string("\x04\x03\x02\x01", 4);
  record.resize(128, '\0');
  return record;
}

class SauceFiles : public ::testing::Test {
 protected:
  zctest::TempDir dir_;
  std::unique_ptr<platform::Machine> machine_;
  std::unique_ptr<platform::MachineBinding> binding_;

  void Write(const std::string& name, const std::string& bytes) {
    zctest::WriteFile(dir_ / name, bytes);
  }
  // The machine is started after the files are written.
  void Start() {
    platform::MachineConfig config;
    config.startDirectory = dir_.path().string();
    machine_ = std::make_unique<platform::Machine>(config);
    binding_ = std::make_unique<platform::MachineBinding>(*machine_);
  }
};

TEST_F(SauceFiles, WhichFilesHoldARecord) {
  struct Case {
    const char* name;
    std::string bytes;
    bool expected;
  };
  const Case cases[] = {
      {"EXACT.ANS", Record(), true},
      {"SHORT.ANS", Record().substr(1), false},  // 127 bytes
      {"EMPTY.ANS", "", false},
      {"VERSION.ANS", std::string(300, 'x') + Record("SAUCE", "99"), true},
      {"LOWER.ANS", std::string(300, 'x') + Record("sauce"), false},
      {"SPACED.ANS", std::string(10, 'x') + Record("SAUC "), false},
      {"COMMENT.ANS",
       std::string(500, 'a') + "COMNT" + std::string(64, 'c') + Record("SAUCE", "00", "Last"),
       true},
      {"INSIDE.ANS", Record() + std::string(10, ' '), false},  // a record not at the end
  };
  for (const Case& c : cases) Write(c.name, c.bytes);
  Start();
  for (const Case& c : cases) {
    EXPECT_EQ(ReadSauce(c.name).has_value(), c.expected) << c.name;
  }
  EXPECT_FALSE(ReadSauce("MISSING.ANS"));
  const std::optional<SauceRecord> comment = ReadSauce("COMMENT.ANS");
  ASSERT_TRUE(comment);
  EXPECT_EQ(comment->Text(kSauceTitleOffset, kSauceTitleBytes), "Last");
}

TEST_F(SauceFiles, FieldsOfTheRecord) {
  std::string record = Record("SAUCE", "00", "A Title", "Someone");
  record[94] = 5;     // DataType
  record[95] = 80;    // FileType
  record[96] = 0x34;  // TInfo1 0x1234
  record[97] = 0x12;
  record[98] = 0x21;  // TInfo2 0x0321
  record[99] = 0x03;
  Write("FIELDS.BIN", record);
  Start();
  const std::optional<SauceRecord> found = ReadSauce("FIELDS.BIN");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->FileSize(), 0x01020304u);
  EXPECT_EQ(found->DataType(), 5);
  EXPECT_EQ(found->FileType(), 80);
  EXPECT_EQ(found->TInfo1(), 0x1234);
  EXPECT_EQ(found->TInfo2(), 0x0321);
  EXPECT_EQ(found->Text(kSauceAuthorOffset, kSauceAuthorBytes), "Someone");
}

TEST_F(SauceFiles, FlagsFontAndCommentLines) {
  // The record's comment count and flags, the font name up to its NUL, and
  // the comment block the record announces (only when it starts "COMNT").
  auto record = [](uint8_t comments, uint8_t flags, const std::string& font) {
    std::string r = Record();
    r[104] = static_cast<char>(comments);
    r[105] = static_cast<char>(flags);
    r.replace(106, font.size(), font);
    return r;
  };
  auto line = [](std::string text) {
    text.resize(64, ' ');
    return text;
  };
  const std::string line1 = line("first line");
  const std::string line2 = line("second \x13 line");
  Write("TWO.ANS",
        "art\x1a"
        "COMNT" +
            line1 + line2 + record(2, 0x13, "IBM VGA50"));
  Write("NOID.ANS", "art" + line1 + line2 + record(2, 0x00, "IBM VGA"));
  Write("SHORT.ANS", "COMNT" + line1 + record(3, 0x0A, std::string(22, 'F')));
  Write("NONE.ANS", "art" + record(0, 0x04, ""));
  Start();
  struct Case {
    const char* name;
    uint8_t flags;
    LetterSpacing spacing;
    AspectRatio aspect;
    const char* font;
    std::vector<std::string> comments;
  };
  const Case cases[] = {
      {"TWO.ANS",
       0x13,
       LetterSpacing::EightDots,
       AspectRatio::Square,
       "IBM VGA50",
       {"first line", "second \x13 line"}},
      {"NOID.ANS", 0x00, LetterSpacing::Legacy, AspectRatio::Legacy, "IBM VGA", {}},
      {"SHORT.ANS",
       0x0A,
       LetterSpacing::EightDots,
       AspectRatio::Stretch,
       "FFFFFFFFFFFFFFFFFFFFFF",
       {}},  // fewer lines than announced
      {"NONE.ANS", 0x04, LetterSpacing::NineDots, AspectRatio::Legacy, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DosSource file(c.name);
    const std::optional<SauceRecord> record = ReadSauce(file);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Flags(), c.flags);
    EXPECT_EQ(SauceLetterSpacing(record->Flags()), c.spacing);
    EXPECT_EQ(SauceAspectRatio(record->Flags()), c.aspect);
    EXPECT_EQ(record->FontName(), c.font);
    EXPECT_EQ(ReadSauceComments(file, *record), c.comments);
  }
  EXPECT_EQ(SauceAspectRatio(0x18), AspectRatio::Invalid);
  EXPECT_EQ(SauceLetterSpacing(0x06), LetterSpacing::Invalid);
}

TEST_F(SauceFiles, EveryPathClosesTheFile) {
  Write("GOOD.ANS", Record());
  Write("SHORT.ANS", "tiny");
  Write("NOREC.ANS", std::string(400, 'z'));
  Start();
  // Far more reads than the DOS handle table holds.
  for (int i = 0; i < 100; ++i) {
    (void)ReadSauce("SHORT.ANS");
    (void)ReadSauce("NOREC.ANS");
    (void)ReadSauce("GOOD.ANS");
  }
  EXPECT_TRUE(ReadSauce("GOOD.ANS").has_value());
}

TEST(FieldText, TrailingSpacesOnly) {
  struct Case {
    std::string field;
    std::string expected;
  };
  const Case cases[] = {
      {std::string(35, ' '), ""},
      {"Dark Side   ", "Dark Side"},
      {std::string("Nul\0\0", 5), std::string("Nul\0\0", 5)},
      {std::string("Mix\0  ", 6), std::string("Mix\0", 4)},
      {"  lead", "  lead"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldToText(reinterpret_cast<const uint8_t*>(c.field.data()), c.field.size()),
              c.expected);
    std::string text = c.field;
    TrimRight(text);
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace

namespace zirconia {
namespace {

TEST(ParseSauce, TheRecordIsTheLast128Bytes) {
  struct Case {
    std::string bytes;
    bool found;
  };
  const Case cases[] = {
      {Record(), true},        {std::string(50, 'x') + Record(), true}, {Record().substr(1), false},
      {Record() + "x", false}, {std::string(128, 'x'), false},          {"", false},
  };
  for (const Case& c : cases) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
    const std::optional<SauceRecord> record =
        ParseSauce(std::span<const uint8_t>(bytes, c.bytes.size()));
    EXPECT_EQ(record.has_value(), c.found) << c.bytes.size();
    if (record) {
      EXPECT_EQ(record->Text(kSauceTitleOffset, kSauceTitleBytes), "Title");
    }
  }
}

}  // namespace
}  // namespace zirconia
