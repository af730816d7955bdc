// The headless front end's key script: white-space separated tokens that
// press keys, let frames pass and take captures, against virtual time.
//
//   Esc  Alt-F2  "text"  hold:Down:30  down:KEY  up:KEY  wait:N  idle
//   shot:FILE.png  dump:FILE  attrs:FILE  title:FILE   # comment to the end of the line
//   mouse:X,Y  click:BUTTON  dblclick:BUTTON  wheel:+N  wheel:-N
//
// The mouse tokens: mouse:X,Y moves the pointer to (X, Y) of the mouse
// driver's virtual screen (text modes: 8 units a cell, so cell column c,
// row r counted from 0 is at 8c, 8r; graphics modes: pixels); click:left
// (right, middle) presses the button and lets it go one frame later;
// dblclick does that twice, two frames apart; wheel turns the wheel by N
// notches, + toward the user (down the page). Each goes on one frame later.
//
// Parsing turns the text into a list of actions; HeadlessHost plays them.
// A script with any token that does not parse is refused as a whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_key.h"

namespace frontend {

// A key with the modifiers held around it (pressed in order, released in
// reverse order after the key).
struct KeyChord {
  platform::HostKey key = platform::HostKey::None;
  std::vector<platform::HostKey> modifiers;
  friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

enum class ActionKind {
  Press,  // chord down, up after `frames` frames, go on after them (key tokens: 1 frame)
  Down,   // chord down (modifiers first), go on at once
  Up,     // chord up (key first), go on at once
  Wait,   // let `frames` frames pass
  Idle,   // wait until the program blocks on an empty keyboard
  Shot,   // PNG of the display to `path`
  Dump,   // text screen as UTF-8 to `path`
  Attrs,  // attributes as hex to `path`
  Title,  // the title the program gave its window (host services), as UTF-8, to `path`
  Mouse,  // a mouse step (`mouse`), go on at once
};

// One thing the mouse does.
struct MouseStep {
  enum class Kind : uint8_t { Move, Down, Up, Wheel };
  Kind kind = Kind::Move;
  int x = 0;  // Move: the position
  int y = 0;
  uint8_t button = 0;  // Down, Up: 0 left, 1 right, 2 middle
  int notches = 0;     // Wheel
  friend bool operator==(const MouseStep&, const MouseStep&) = default;
};

struct ScriptAction {
  ActionKind kind = ActionKind::Wait;
  KeyChord chord;
  int64_t frames = 0;
  std::string path;
  int token = 0;  // 1-based number of the token it came from
  MouseStep mouse;
  friend bool operator==(const ScriptAction&, const ScriptAction&) = default;
};

struct ScriptError {
  int token = 0;     // 1-based token number
  std::string text;  // the token as written
  std::string reason;
  std::string Message() const;
};

struct ParsedScript {
  std::vector<ScriptAction> actions;
  std::optional<ScriptError> error;
};

// The longest hold or wait a script may ask for, in frames (about 40 hours).
constexpr int64_t kMaxScriptFrames = 10'000'000;

ParsedScript ParseKeyScript(std::string_view script);

}  // namespace frontend
