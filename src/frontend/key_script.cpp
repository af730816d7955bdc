// Key-script parsing: splitting into tokens (quotes keep white space inside
// a token, '#' starts a comment), then one action or a refusal per token.
#include "frontend/key_script.h"

#include <cctype>
#include <cstdio>

#include "frontend/key_names.h"

namespace frontend {
namespace {

using platform::HostKey;

struct RawToken {
  std::string text;
  int number = 0;
};

bool IsSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits the script into tokens. A quoted part may hold white space; \" and
// \\ inside it stand for a quote and a backslash.
std::optional<ScriptError> SplitTokens(std::string_view script, std::vector<RawToken>& tokens) {
  std::size_t i = 0;
  while (i < script.size()) {
    if (IsSpace(script[i])) {
      ++i;
      continue;
    }
    if (script[i] == '#') {
      while (i < script.size() && script[i] != '\n') ++i;
      continue;
    }
    RawToken token;
    token.number = static_cast<int>(tokens.size()) + 1;
    while (i < script.size() && !IsSpace(script[i])) {
      if (script[i] != '"') {
        token.text.push_back(script[i++]);
        continue;
      }
      token.text.push_back(script[i++]);
      bool closed = false;
      while (i < script.size()) {
        char c = script[i++];
        token.text.push_back(c);
        if (c == '\\' && i < script.size()) {
          token.text.push_back(script[i++]);
        } else if (c == '"') {
          closed = true;
          break;
        }
      }
      if (!closed) return ScriptError{token.number, token.text, "unclosed quote"};
    }
    tokens.push_back(std::move(token));
  }
  return std::nullopt;
}

// The text between the quotes of a quoted token, escapes resolved; nullopt
// when `text` is not exactly one quoted string.
std::optional<std::string> Unquote(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    char c = text[i];
    if (c == '"') return std::nullopt;  // a quote in the middle: two strings
    if (c == '\\' && i + 2 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\'))
      c = text[++i];
    out.push_back(c);
  }
  return out;
}

std::optional<KeyChord> ParseChord(std::string_view text) {
  struct Prefix {
    std::string_view name;
    HostKey key;
  };
  constexpr Prefix kPrefixes[] = {
      {"alt-", HostKey::LeftAlt}, {"ctrl-", HostKey::LeftCtrl}, {"shift-", HostKey::LeftShift}};
  KeyChord chord;
  for (bool found = true; found;) {
    found = false;
    for (const Prefix& prefix : kPrefixes) {
      if (text.size() > prefix.name.size() &&
          Lower(text.substr(0, prefix.name.size())) == prefix.name) {
        chord.modifiers.push_back(prefix.key);
        text.remove_prefix(prefix.name.size());
        found = true;
      }
    }
  }
  std::optional<HostKey> key = KeyFromName(text);
  if (!key) return std::nullopt;
  chord.key = *key;
  return chord;
}

std::optional<int64_t> ParseFrames(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > kMaxScriptFrames) return std::nullopt;
  return value;
}

// A capture's file name: the rest of the token, unquoted if it is quoted.
std::optional<std::string> ParsePath(std::string_view text) {
  if (!text.empty() && text.front() == '"') {
    std::optional<std::string> path = Unquote(text);
    if (!path || path->empty()) return std::nullopt;
    return path;
  }
  if (text.empty() || text.find('"') != std::string_view::npos) return std::nullopt;
  return std::string(text);
}

// A whole number from `low` to `high`, with an optional sign.
std::optional<int> ParseNumber(std::string_view text, int low, int high) {
  if (text.empty() || text.size() > 7) return std::nullopt;
  std::size_t at = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    at = 1;
  }
  if (at == text.size()) return std::nullopt;
  int value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  if (negative) value = -value;
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<uint8_t> ParseButton(std::string_view text) {
  const std::string name = Lower(text);
  if (name == "left") return 0;
  if (name == "right") return 1;
  if (name == "middle") return 2;
  return std::nullopt;
}

// mouse:X,Y, click:BUTTON, dblclick:BUTTON and wheel:N as their steps.
template <typename Add>
std::optional<std::string> ParseMouseToken(const std::string& head, std::string_view rest,
                                           Add& add) {
  auto step = [&](MouseStep value) { add(ActionKind::Mouse).mouse = value; };
  auto frame = [&] { add(ActionKind::Wait).frames = 1; };
  if (head == "mouse") {
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return "mouse needs X,Y";
    const std::optional<int> x = ParseNumber(rest.substr(0, comma), 0, 4095);
    const std::optional<int> y = ParseNumber(rest.substr(comma + 1), 0, 4095);
    if (!x || !y) return "mouse needs X,Y from 0 to 4095";
    step(MouseStep{.kind = MouseStep::Kind::Move, .x = *x, .y = *y});
    frame();
    return std::nullopt;
  }
  if (head == "wheel") {
    const std::optional<int> notches = ParseNumber(rest, -127, 127);
    if (!notches) return "wheel needs notches from -127 to +127";
    step(MouseStep{.kind = MouseStep::Kind::Wheel, .notches = *notches});
    frame();
    return std::nullopt;
  }
  const std::optional<uint8_t> button = ParseButton(rest);
  if (!button) return "needs left, right or middle";
  const int clicks = head == "dblclick" ? 2 : 1;
  for (int i = 0; i < clicks; ++i) {
    if (i > 0) add(ActionKind::Wait).frames = 2;
    step(MouseStep{.kind = MouseStep::Kind::Down, .button = *button});
    frame();
    step(MouseStep{.kind = MouseStep::Kind::Up, .button = *button});
  }
  frame();
  return std::nullopt;
}

// Appends the actions of one token, or gives the reason it is refused.
std::optional<std::string> ParseToken(const RawToken& token, std::vector<ScriptAction>& actions) {
  std::string_view text = token.text;
  auto add = [&](ActionKind kind) -> ScriptAction& {
    actions.push_back(ScriptAction{kind, {}, 0, {}, token.number, {}});
    return actions.back();
  };

  if (text.front() == '"') {
    std::optional<std::string> typed = Unquote(text);
    if (!typed) return "text must be one quoted string";
    for (char c : *typed) {
      std::optional<TypedKey> key = KeyForCharacter(c);
      if (!key) return "cannot type that character";
      ScriptAction& press = add(ActionKind::Press);
      press.chord.key = key->key;
      if (key->shift) press.chord.modifiers.push_back(HostKey::LeftShift);
      press.frames = 1;
    }
    return std::nullopt;
  }

  std::size_t colon = text.find(':');
  std::string head = Lower(text.substr(0, colon));
  std::string_view rest = colon == std::string_view::npos ? "" : text.substr(colon + 1);

  if (colon == std::string_view::npos) {
    if (head == "idle") {
      add(ActionKind::Idle);
      return std::nullopt;
    }
    std::optional<KeyChord> chord = ParseChord(text);
    if (!chord) return "unknown key or token";
    ScriptAction& press = add(ActionKind::Press);
    press.chord = *chord;
    press.frames = 1;
    return std::nullopt;
  }

  if (head == "wait") {
    std::optional<int64_t> frames = ParseFrames(rest);
    if (!frames)
      return "wait needs a number of frames from 0 to " + std::to_string(kMaxScriptFrames);
    add(ActionKind::Wait).frames = *frames;
    return std::nullopt;
  }
  if (head == "hold") {
    std::size_t last = rest.rfind(':');
    if (last == std::string_view::npos) return "hold needs KEY:FRAMES";
    std::optional<KeyChord> chord = ParseChord(rest.substr(0, last));
    if (!chord) return "unknown key";
    std::optional<int64_t> frames = ParseFrames(rest.substr(last + 1));
    if (!frames)
      return "hold needs a number of frames from 0 to " + std::to_string(kMaxScriptFrames);
    ScriptAction& hold = add(ActionKind::Press);
    hold.chord = *chord;
    hold.frames = *frames;
    return std::nullopt;
  }
  if (head == "down" || head == "up") {
    std::optional<KeyChord> chord = ParseChord(rest);
    if (!chord) return "unknown key";
    add(head == "down" ? ActionKind::Down : ActionKind::Up).chord = *chord;
    return std::nullopt;
  }
  if (head == "mouse" || head == "click" || head == "dblclick" || head == "wheel")
    return ParseMouseToken(head, rest, add);
  if (head == "shot" || head == "dump" || head == "attrs" || head == "title") {
    std::optional<std::string> path = ParsePath(rest);
    if (!path) return "needs a file name";
    ActionKind kind = head == "shot"    ? ActionKind::Shot
                      : head == "dump"  ? ActionKind::Dump
                      : head == "title" ? ActionKind::Title
                                        : ActionKind::Attrs;
    add(kind).path = *path;
    return std::nullopt;
  }
  return "unknown token";
}

}  // namespace

// The token as written, with control characters shown as escapes so that
// the message stays on one line.
std::string ScriptError::Message() const {
  std::string shown;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      shown += escape;
    } else {
      shown.push_back(c);
    }
  }
  return "key script token " + std::to_string(token) + " (" + shown + "): " + reason;
}

ParsedScript ParseKeyScript(std::string_view script) {
  ParsedScript parsed;
  std::vector<RawToken> tokens;
  parsed.error = SplitTokens(script, tokens);
  if (parsed.error) return parsed;
  for (const RawToken& token : tokens) {
    if (std::optional<std::string> reason = ParseToken(token, parsed.actions)) {
      parsed.error = ScriptError{token.number, token.text, *reason};
      parsed.actions.clear();
      return parsed;
    }
  }
  return parsed;
}

}  // namespace frontend
