// Key-script parsing: the tokens of each kind become the right actions, and
// bad scripts are refused naming the token.
#include "frontend/key_script.h"

#include <gtest/gtest.h>

#include "support/case_name.h"

namespace {

using frontend::ActionKind;
using frontend::ParseKeyScript;
using frontend::ScriptAction;
using platform::HostKey;

ScriptAction Press(HostKey key, std::vector<HostKey> modifiers = {}, int64_t frames = 1,
                   int token = 1) {
  return ScriptAction{ActionKind::Press, {key, std::move(modifiers)}, frames, {}, token, {}};
}

using Step = frontend::MouseStep;

ScriptAction Mouse(Step step) {
  return ScriptAction{ActionKind::Mouse, {}, 0, {}, 1, step};
}
ScriptAction Frames(int64_t frames) {
  return ScriptAction{ActionKind::Wait, {}, frames, {}, 1, {}};
}
Step Button(Step::Kind kind, uint8_t button) {
  return Step{.kind = kind, .button = button};
}

struct TokenCase {
  const char* script;
  std::vector<ScriptAction> actions;
};
void PrintTo(const TokenCase& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.script));
}

class TokenTest : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenTest, ParsesToActions) {
  frontend::ParsedScript parsed = ParseKeyScript(GetParam().script);
  ASSERT_FALSE(parsed.error) << parsed.error->Message();
  EXPECT_EQ(parsed.actions, GetParam().actions);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenTest,
    testing::Values(
        TokenCase{"Esc", {Press(HostKey::Escape)}}, TokenCase{"pgdn", {Press(HostKey::PageDown)}},
        TokenCase{"F12", {Press(HostKey::F12)}},
        TokenCase{"Alt-F2", {Press(HostKey::F2, {HostKey::LeftAlt})}},
        TokenCase{"Ctrl-Break", {Press(HostKey::Pause, {HostKey::LeftCtrl})}},
        TokenCase{"Shift-Alt-x", {Press(HostKey::X, {HostKey::LeftShift, HostKey::LeftAlt})}},
        TokenCase{"Alt--", {Press(HostKey::Minus, {HostKey::LeftAlt})}},
        TokenCase{"7", {Press(HostKey::Digit7)}},
        TokenCase{"\"aB!\"",
                  {Press(HostKey::A), Press(HostKey::B, {HostKey::LeftShift}),
                   Press(HostKey::Digit1, {HostKey::LeftShift})}},
        TokenCase{"\"a \\\"z\"",
                  {Press(HostKey::A), Press(HostKey::Space),
                   Press(HostKey::Apostrophe, {HostKey::LeftShift}), Press(HostKey::Z)}},
        TokenCase{"hold:Down:30", {Press(HostKey::Down, {}, 30)}},
        TokenCase{"hold:Ctrl-Up:0", {Press(HostKey::Up, {HostKey::LeftCtrl}, 0)}},
        TokenCase{
            "down:Alt-F4",
            {ScriptAction{ActionKind::Down, {HostKey::F4, {HostKey::LeftAlt}}, 0, {}, 1, {}}}},
        TokenCase{"up:LeftShift",
                  {ScriptAction{ActionKind::Up, {HostKey::LeftShift, {}}, 0, {}, 1, {}}}},
        TokenCase{"wait:1000", {ScriptAction{ActionKind::Wait, {}, 1000, {}, 1, {}}}},
        TokenCase{"idle", {ScriptAction{ActionKind::Idle, {}, 0, {}, 1, {}}}},
        TokenCase{"shot:out/a.png", {ScriptAction{ActionKind::Shot, {}, 0, "out/a.png", 1, {}}}},
        TokenCase{"dump:\"my screen.txt\"",
                  {ScriptAction{ActionKind::Dump, {}, 0, "my screen.txt", 1, {}}}},
        TokenCase{"attrs:a.hex", {ScriptAction{ActionKind::Attrs, {}, 0, "a.hex", 1, {}}}},
        TokenCase{"title:t.txt", {ScriptAction{ActionKind::Title, {}, 0, "t.txt", 1, {}}}},
        TokenCase{"mouse:600,192",
                  {Mouse(Step{.kind = Step::Kind::Move, .x = 600, .y = 192}), Frames(1)}},
        TokenCase{"wheel:+1", {Mouse(Step{.kind = Step::Kind::Wheel, .notches = 1}), Frames(1)}},
        TokenCase{"wheel:-3", {Mouse(Step{.kind = Step::Kind::Wheel, .notches = -3}), Frames(1)}},
        TokenCase{"click:right",
                  {Mouse(Button(Step::Kind::Down, 1)), Frames(1), Mouse(Button(Step::Kind::Up, 1)),
                   Frames(1)}},
        TokenCase{"dblclick:left",
                  {Mouse(Button(Step::Kind::Down, 0)), Frames(1), Mouse(Button(Step::Kind::Up, 0)),
                   Frames(2), Mouse(Button(Step::Kind::Down, 0)), Frames(1),
                   Mouse(Button(Step::Kind::Up, 0)), Frames(1)}},
        TokenCase{"  # only a comment\n\t ", {}}),
    [](const testing::TestParamInfo<TokenCase>& info) {
      return zctest::CaseName(info.param.script);
    });

TEST(KeyScript, NumbersTokensAcrossLinesAndComments) {
  frontend::ParsedScript parsed = ParseKeyScript("Down # a comment Up\n  wait:2\nEnter");
  ASSERT_FALSE(parsed.error);
  ASSERT_EQ(parsed.actions.size(), 3u);
  EXPECT_EQ(parsed.actions[0].token, 1);
  EXPECT_EQ(parsed.actions[1].token, 2);
  EXPECT_EQ(parsed.actions[2], Press(HostKey::Enter, {}, 1, 3));
}

struct RefusalCase {
  const char* script;
  int token;
  const char* text;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.script));
}

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, NamesTheToken) {
  frontend::ParsedScript parsed = ParseKeyScript(GetParam().script);
  ASSERT_TRUE(parsed.error);
  EXPECT_TRUE(parsed.actions.empty());
  EXPECT_EQ(parsed.error->token, GetParam().token);
  EXPECT_EQ(parsed.error->text, GetParam().text);
  std::string message = parsed.error->Message();
  EXPECT_NE(message.find("token " + std::to_string(GetParam().token) + " ("), std::string::npos);
  EXPECT_EQ(message.find_first_of("\n\t"), std::string::npos) << "one line: " << message;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    testing::Values(
        RefusalCase{"Esc Escape Frobnicate", 3, "Frobnicate"}, RefusalCase{"F13", 1, "F13"},
        RefusalCase{"Alt-", 1, "Alt-"}, RefusalCase{"Enter wait:x", 2, "wait:x"},
        RefusalCase{"wait:-1", 1, "wait:-1"}, RefusalCase{"wait:99999999", 1, "wait:99999999"},
        RefusalCase{"hold:Down", 1, "hold:Down"}, RefusalCase{"hold:Nope:3", 1, "hold:Nope:3"},
        RefusalCase{"down:", 1, "down:"}, RefusalCase{"shot:", 1, "shot:"},
        RefusalCase{"Esc \"abc", 2, "\"abc"}, RefusalCase{"Esc \"ab\nc", 2, "\"ab\nc"},
        RefusalCase{"\"ab\"cd", 1, "\"ab\"cd"}, RefusalCase{"\"tab\there\"", 1, "\"tab\there\""},
        RefusalCase{"jump:3", 1, "jump:3"}, RefusalCase{"mouse:3", 1, "mouse:3"},
        RefusalCase{"mouse:-1,2", 1, "mouse:-1,2"}, RefusalCase{"wheel:x", 1, "wheel:x"},
        RefusalCase{"wheel:+200", 1, "wheel:+200"}, RefusalCase{"click:thumb", 1, "click:thumb"}),
    [](const testing::TestParamInfo<RefusalCase>& info) {
      return zctest::CaseName(info.param.script);
    });

}  // namespace
