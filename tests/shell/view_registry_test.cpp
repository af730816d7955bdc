// The viewer registry's choice: the extension first, signatures for names
// without one, the SAUCE type next, ANSI for the rest.
#include "shell/view_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace zirconia {
namespace {

std::string_view Chosen(std::string_view name, std::string_view head, bool hasSauce = false,
                        uint8_t dataType = 0, uint8_t fileType = 0) {
  const FileFacts facts{
      name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(head.data()), head.size()),
      hasSauce, dataType, fileType};
  return ChooseViewer(facts).name;
}

TEST(ViewRegistry, ExtensionThenSauceTypeThenAnsi) {
  struct Case {
    const char* name;
    bool hasSauce;
    uint8_t dataType;
    uint8_t fileType;
    std::string_view viewer;
  };
  const Case cases[] = {
      {"A.GIF", false, 0, 0, "GIF"},
      {"A.PCX", false, 0, 0, "PCX"},
      {"A.BMP", false, 0, 0, "BMP"},
      {"A.BIN", false, 0, 0, "BIN"},
      {"A.XB", false, 0, 0, "XBIN"},
      {"A.ADF", true, 1, 0, "ADF"},
      {"A.IDF", false, 0, 0, "IDF"},
      {"A.PCB", false, 0, 0, "PCBoard"},
      {"A.ANS", true, 5, 80, "BIN"},
      {"A", true, 6, 0, "XBIN"},
      {"A.ANS", false, 5, 0, "ANSI"},
      {"A.ANS", true, 1, 1, "ANSI"},
      {"A.BI", false, 0, 0, "ANSI"},
      {"A.TXT", true, 1, 4, "PCBoard"},
      {"A.GIF", true, 5, 80, "GIF"},  // the extension before the record
      {"A.", false, 0, 0, "ANSI"},
      {"A.TND", false, 0, 0, "TundraDraw"},
      {"A.ANS", true, 1, 8, "TundraDraw"},
      {"A.PNG", false, 0, 0, "PNG"},
      {"A.JPG", false, 0, 0, "JPEG"},
      {"A~1.JPE", false, 0, 0, "JPEG"},  // how DOS shows a name ending .jpeg
      {"PACK.ARJ", false, 0, 0, "ARJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Chosen(c.name, "plain text", c.hasSauce, c.dataType, c.fileType), c.viewer);
  }
}

TEST(ViewRegistry, SignaturesOfNamesWithoutExtension) {
  using namespace std::string_literals;
  struct Case {
    std::string head;
    std::string_view viewer;
  };
  const Case cases[] = {
      {"GIF89a\x10\x00", "GIF"},
      {"GIF87a", "GIF"},
      {"GIF8", "ANSI"},  // too short to tell
      {"\x0a\x05\x01\x08\0\0"s, "PCX"},
      {"\x0a\x05\x00\x08"s, "ANSI"},  // not run-length encoded
      {"\x0a\x01\x01\x08"s, "ANSI"},  // no such version
      {"\nHello, world"s, "ANSI"},    // text that starts with a line feed
      {"BM\x36\x04\0\0\0\0\0\0\x36\x04\0\0"s, "BMP"},
      {"BMX is a band name, really"s, "ANSI"},
      {"XBIN\x1a\x50\0"s, "XBIN"},
      {"\x89PNG\r\n\x1a\n\0\0"s, "PNG"},
      {"\x89PNG\r\n"s, "ANSI"},  // too short to tell
      {"\xff\xd8\xff\xe0\0\x10JFIF"s, "JPEG"},
      {"\xff\xd8 text"s, "ANSI"},
      {"\x04"
       "1.4\0\0"s,
       "IDF"},
      {"\x18TUNDRA24\x01"s, "TundraDraw"},
      {"\x60\xea\x26\x00\x1e\x0b"s, "ARJ"},
      {"\x60\xea\xff\xff"s, "ANSI"},  // no header is that large
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    EXPECT_EQ(Chosen("PIECE", c.head), c.viewer);
    EXPECT_EQ(Chosen("PIECE.ANS", c.head), "ANSI") << "an extension keeps text text";
  }
  EXPECT_EQ(Chosen("PIECE", "GIF89a", true, 5, 80), "GIF");
}

TEST(ViewRegistry, AnsiIsTheLastEntry) {
  EXPECT_EQ(Viewers().back().name, "ANSI");
  EXPECT_EQ(&ChooseViewer(FileFacts{}), &Viewers().back());
}

}  // namespace
}  // namespace zirconia
