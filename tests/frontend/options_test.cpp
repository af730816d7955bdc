// The command line: each option fills its field, and each refusal names the
// option (values out of range, missing values, unknown options).
#include "frontend/options.h"

#include <gtest/gtest.h>

namespace {

using frontend::FrontendOptions;
using frontend::ParseCommandLine;

TEST(CommandLine, FillsTheMachineAndFrontEndSettings) {
  frontend::ParsedCommandLine parsed = ParseCommandLine({"--headless",
                                                         "--rows",
                                                         "50",
                                                         "--xms=65535",
                                                         "--vesa",
                                                         "off",
                                                         "--vesa-modes",
                                                         "0x101,107",
                                                         "--granularity",
                                                         "4",
                                                         "--vesa-window-b",
                                                         "off",
                                                         "--mouse",
                                                         "3:5",
                                                         "--seed",
                                                         "4294967295",
                                                         "--keys",
                                                         "Esc",
                                                         "--scale",
                                                         "3",
                                                         "--dots",
                                                         "8",
                                                         "--fullscreen",
                                                         "--frame-log",
                                                         "frames.txt",
                                                         "art"});
  ASSERT_EQ(parsed.error, "");
  const FrontendOptions& o = parsed.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.machine.rows, 50);
  EXPECT_EQ(o.machine.xmsKb, 65535u);
  EXPECT_FALSE(o.machine.vesa);
  EXPECT_EQ(o.machine.vesaModes, (std::vector<uint16_t>{0x101, 0x107}));
  EXPECT_EQ(o.machine.granularityKb, 4);
  EXPECT_FALSE(o.machine.vesaWindowB);
  EXPECT_TRUE(o.machine.mouse);
  EXPECT_EQ(o.machine.mouseButtons, 3);
  EXPECT_EQ(o.machine.mouseType, 5);
  EXPECT_EQ(o.machine.seed, 4294967295u);
  EXPECT_EQ(o.keyScript, "Esc\n");
  EXPECT_EQ(o.scale, 3);
  EXPECT_EQ(o.machine.textDots, 8);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.frameLog, "frames.txt");
  EXPECT_EQ(o.directory, "art");
}

TEST(CommandLine, DefaultsMatchAPlainPc) {
  frontend::ParsedCommandLine parsed = ParseCommandLine({"--mouse", "off", "--vesa-modes", ""});
  ASSERT_EQ(parsed.error, "");
  EXPECT_FALSE(parsed.options.headless);
  EXPECT_EQ(parsed.options.directory, ".");
  EXPECT_EQ(parsed.options.machine.xmsKb, 16384u);
  EXPECT_FALSE(parsed.options.machine.mouse);
  EXPECT_TRUE(parsed.options.machine.vesaModes.empty());
  EXPECT_EQ(parsed.options.machine.textDots, 9);
}

TEST(CommandLine, DirectColourOffLeavesOutTheDirectModesInEitherOrder) {
  const std::vector<uint16_t> eightBit = {0x100, 0x101, 0x103, 0x105, 0x107};
  EXPECT_EQ(ParseCommandLine({"--direct-colour", "off"}).options.machine.vesaModes, eightBit);
  EXPECT_EQ(ParseCommandLine({"--direct-colour", "off", "--vesa-modes", "101,112,123"})
                .options.machine.vesaModes,
            std::vector<uint16_t>{0x101});
  EXPECT_EQ(ParseCommandLine({"--vesa-modes", "111,100", "--direct-colour", "off"})
                .options.machine.vesaModes,
            std::vector<uint16_t>{0x100});
}

TEST(CommandLine, RefusesBadValuesNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  const Case kCases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"--rows", "43"}, "--rows"},
      {{"--xms", "65536"}, "--xms"},
      {{"--xms", "-1"}, "--xms"},
      {{"--xms"}, "--xms"},
      {{"--vesa", "yes"}, "--vesa"},
      {{"--vesa-modes", "100,,101"}, "--vesa-modes"},
      {{"--vesa-modes", "10000"}, "--vesa-modes"},
      {{"--vesa-modes", "10g"}, "--vesa-modes"},
      {{"--granularity", "0"}, "--granularity"},
      {{"--granularity", "65"}, "--granularity"},
      {{"--mouse", "2"}, "--mouse"},
      {{"--mouse", "2:256"}, "--mouse"},
      {{"--mouse", "0:0"}, "--mouse"},
      {{"--mouse", "4:2"}, "--mouse"},
      {{"--mouse", "2:6"}, "--mouse"},
      {{"--lfn", "maybe"}, "--lfn"},
      {{"--text-mode", "80x43"}, "--text-mode"},
      {{"--bin-mode", "wide"}, "--bin-mode"},
      {{"--load", "FAST"}, "--load"},
      {{"--ice", ""}, "--ice"},
      {{"--list", "half"}, "--list"},
      {{"--sort", "colour"}, "--sort"},
      {{"--sort"}, "--sort"},
      {{"--settings", "yes"}, "--settings"},
      {{"--seed", "4294967296"}, "--seed"},
      {{"--scale", "0"}, "--scale"},
      {{"--dots", "10"}, "--dots"},
      {{"--headless=yes"}, "--headless"},
      {{"--keys-file", "/nonexistent/script.keys"}, "--keys-file"},
      {{"one", "two"}, "two"},
  };
  for (const Case& c : kCases) {
    frontend::ParsedCommandLine parsed = ParseCommandLine(c.args);
    EXPECT_NE(parsed.error.find(c.named), std::string::npos)
        << "args " << testing::PrintToString(c.args) << " gave: " << parsed.error;
  }
}

TEST(CommandLine, HelpNamesEveryOption) {
  std::string help = frontend::HelpText();
  for (const char* option :
       {"--headless",      "--keys",    "--keys-file",   "--dump-at-exit", "--shot-at-exit",
        "--rows",          "--xms",     "--vesa",        "--vesa-modes",   "--granularity",
        "--vesa-window-b", "--mouse",   "--seed",        "--scale",        "--fullscreen",
        "--dots",          "--version", "--stall-limit", "--wall-limit",   "--typematic",
        "--frame-log",     "--lfn",     "--text-mode",   "--bin-mode",     "--load",
        "--ice",           "--list",    "--sort",        "--settings",     "--no-settings",
        "--baud"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
