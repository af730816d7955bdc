// The batch around the pictures: archives walked through the DOS reader,
// thumbnails, the JSON lines, damaged files, shards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archives/make_archive.h"
#include "support/png_read.h"
#include "support/process_spawner.h"

namespace {

namespace fs = std::filesystem;

zctest::SpawnResult Render(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"render"};
  all.insert(all.end(), args.begin(), args.end());
  return zctest::Spawn(all);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The string value of "key" in a JSON line (no escapes in the tests' names).
std::string Field(const std::string& line, const std::string& key) {
  const std::size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return {};
  std::size_t start = at + key.size() + 3;
  if (line[start] == '"') {
    const std::size_t end = line.find('"', start + 1);
    return line.substr(start + 1, end - start - 1);
  }
  const std::size_t end = line.find_first_of(",}", start);
  return line.substr(start, end - start);
}

TEST(RenderBatch, ArchivesAreWalkedAndMembersLandBelowTheArchivesName) {
  zctest::TempDir dir;
  const fs::path in = dir / "in";
  zctest::WriteFile(in / "plain.ans", "\x1B[1;33mplain");
  ASSERT_TRUE(zctest::RunPython(in, R"(
import zipfile
with zipfile.ZipFile('pack.zip', 'w') as z:
    z.writestr('art/one.ans', '\x1b[1;31mone')
    z.writestr('two.ans', '\x1b[1;32mtwo')
    z.writestr('../../escape.ans', 'out')
)"));
  const zctest::SpawnResult run = Render({in.string(), "-o", (dir / "out").string()});
  EXPECT_TRUE(fs::exists(dir / "out" / "plain.ans.png")) << run.out << run.err;
  EXPECT_TRUE(fs::exists(dir / "out" / "pack.zip" / "art" / "one.ans.png")) << run.out << run.err;
  EXPECT_TRUE(fs::exists(dir / "out" / "pack.zip" / "two.ans.png"));
  // Nothing outside the output directory, whatever a member calls itself.
  std::vector<std::string> outside;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string path = entry.path().string();
    if (path.ends_with(".png") && !path.starts_with((dir / "out").string()))
      outside.push_back(path);
  }
  EXPECT_TRUE(outside.empty()) << outside.front();
}

// An output directory inside the input: a second run does not take the
// first run's pictures for pieces.
TEST(RenderBatch, TheOutputDirectoryIsNoInput) {
  zctest::TempDir dir;
  zctest::WriteFile(dir / "piece.ans", "piece");
  for (int run = 0; run < 2; ++run) {
    const zctest::SpawnResult result =
        Render({dir.path().string(), "-o", (dir / "out").string(), "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Lines(result.out).size(), 1U) << result.out;
  }
}

TEST(RenderBatch, ThumbnailsAreTheAskedWidthWithTheAspectKept) {
  zctest::TempDir dir;
  zctest::WriteFile(dir / "in" / "short.ans", "short");
  std::string tall;
  for (int i = 0; i < 100; ++i) tall += "line\r\n";
  zctest::WriteFile(dir / "in" / "tall.ans", tall);
  const zctest::SpawnResult run =
      Render({(dir / "in").string(), "-o", (dir / "out").string(), "--thumbnail", "100"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  struct Size {
    const char* file;
    int width, height;
  };
  // 720x16 and 720x1616 pictures (the last line feed opens a row).
  for (const Size& size :
       {Size{"short.ans.thumb.png", 100, 2}, Size{"tall.ans.thumb.png", 100, 224}}) {
    const zctest::RgbImage thumbnail = zctest::ReadPng(dir / "out" / size.file);
    EXPECT_EQ(thumbnail.width, size.width) << size.file;
    EXPECT_EQ(thumbnail.height, size.height) << size.file;
  }
  // An area mean: the thumbnail of a page of grey text on black is dark
  // grey, never the text's own light grey or pure black everywhere.
  const zctest::RgbImage tallThumb = zctest::ReadPng(dir / "out" / "tall.ans.thumb.png");
  const auto pixel = tallThumb.At(2, 100);
  EXPECT_GT(pixel.r, 0);
  EXPECT_LT(pixel.r, 0xAA);
}

TEST(RenderBatch, JsonLinesCarryTheFormatSizeSauceAndOutputs) {
  zctest::TempDir dir;
  std::string record = "\x1ASAUCE00";
  record += std::string("Harbour").append(28, ' ') + std::string("Someone").append(13, ' ') +
            std::string("A group").append(13, ' ') + "20261226";
  record += std::string(4, '\0') + "\x01\x01" + std::string("\xA0\x00\x02\x00", 4) +
            std::string(4, '\0') + '\0' + '\x01' + std::string(22, '\0');
  zctest::WriteFile(dir / "in" / "harbour.ans", "\x1B[1;36mwide" + record);
  zctest::WriteFile(dir / "in" / "pic" / "one.gif",
                    zctest::ReadFile(fs::path(ZC_SOURCE_DIR) / "samples" / "MANDEL.GIF"));
  const zctest::SpawnResult run =
      Render({(dir / "in").string(), "-o", (dir / "out").string(), "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2U) << run.out;
  const std::string& text = lines[0].find("harbour") != std::string::npos ? lines[0] : lines[1];
  const std::string& picture = lines[0].find("harbour") != std::string::npos ? lines[1] : lines[0];
  struct Expected {
    const std::string& line;
    const char* key;
    const char* value;
  };
  for (const Expected& field : {Expected{text, "path", "harbour.ans"},
                                {text, "format", "ANSI"},
                                {text, "unit", "cells"},
                                {text, "width", "160"},
                                {text, "rows", "1"},
                                {text, "title", "Harbour"},
                                {text, "author", "Someone"},
                                {text, "flags", "1"},
                                {picture, "path", "pic/one.gif"},
                                {picture, "format", "GIF"},
                                {picture, "unit", "pixels"},
                                {picture, "width", "640"},
                                {picture, "height", "480"},
                                {picture, "title", "Mandel 640x480"}})
    EXPECT_EQ(Field(field.line, field.key), field.value) << field.key << " in " << field.line;
  EXPECT_NE(text.find("\"outputs\":[\"harbour.ans.png\"]"), std::string::npos) << text;
}

TEST(RenderBatch, ADamagedFileFailsAloneAndTheExitCodeSaysSo) {
  zctest::TempDir dir;
  zctest::WriteFile(dir / "in" / "a.ans", "first");
  zctest::WriteFile(dir / "in" / "broken.gif", "GIF89a\x01");
  zctest::WriteFile(dir / "in" / "z.ans", "last");
  const zctest::SpawnResult run =
      Render({(dir / "in").string(), "-o", (dir / "out").string(), "--jobs", "2"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("broken.gif"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(dir / "out" / "a.ans.png"));
  EXPECT_TRUE(fs::exists(dir / "out" / "z.ans.png"));
  EXPECT_FALSE(fs::exists(dir / "out" / "broken.gif.png"));
  EXPECT_NE(run.out.find("1 failed"), std::string::npos) << run.out;
}

TEST(RenderBatch, ShardsCoverTheInputExactlyOnce) {
  zctest::TempDir dir;
  std::set<std::string> all;
  for (int i = 0; i < 11; ++i) {
    const std::string name = "sub" + std::to_string(i % 3) + "/p" + std::to_string(i) + ".ans";
    zctest::WriteFile(dir / "in" / name, "piece");
    all.insert(name);
  }
  std::multiset<std::string> seen;
  for (int k = 1; k <= 3; ++k) {
    const zctest::SpawnResult run = Render({(dir / "in").string(), "-o", (dir / "out").string(),
                                            "--json", "--shard", std::to_string(k) + "/3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    EXPECT_GE(lines.size(), 3U);
    for (const std::string& line : lines) seen.insert(Field(line, "path"));
  }
  EXPECT_EQ(seen.size(), all.size());
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), all);
}

// The PNG header's width and height, without reading the picture.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path) {
  const std::string bytes = zctest::ReadFile(path).substr(0, 24);
  auto word = [&](std::size_t at) {
    return static_cast<uint32_t>(
        static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
        static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
  };
  return bytes.size() == 24 ? std::pair{word(16), word(20)} : std::pair{0U, 0U};
}

// Far taller than the first page the renderer tries and than libpng's
// default row guard: every row comes out, a band at a time.
TEST(RenderBatch, AVeryTallPieceComesOutWhole) {
  zctest::TempDir dir;
  std::string text;
  for (int row = 0; row < 70000; ++row) text += "row " + std::to_string(row) + "\r\n";
  zctest::WriteFile(dir / "in" / "tall.ans", text);
  const zctest::SpawnResult run =
      Render({(dir / "in").string(), "-o", (dir / "out").string(), "--png-level", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(PngSize(dir / "out" / "tall.ans.png"),
            (std::pair<uint32_t, uint32_t>{720, 70001 * 16}));
}

TEST(RenderBatch, RefusesBadOptions) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"--shard", "4/3", "x"},
                                               {"--shard", "0/3", "x"},
                                               {"--thumbnail", "0", "x"},
                                               {"--dots", "7", "x"},
                                               {"--ice", "maybe", "x"},
                                               {"--jobs", "0", "x"},
                                               {"--bogus", "x"}}) {
    const zctest::SpawnResult run = Render(args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("zirconia:"), std::string::npos);
  }
}

}  // namespace
