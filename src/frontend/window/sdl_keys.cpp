// The scancode table, in the order of the PC keyboard's rows.
#include "frontend/window/sdl_keys.h"

namespace frontend {
namespace {

using platform::HostKey;

struct KeyPair {
  SDL_Scancode scancode;
  HostKey key;
};

constexpr KeyPair kKeys[] = {
    {SDL_SCANCODE_ESCAPE, HostKey::Escape},
    {SDL_SCANCODE_1, HostKey::Digit1},
    {SDL_SCANCODE_2, HostKey::Digit2},
    {SDL_SCANCODE_3, HostKey::Digit3},
    {SDL_SCANCODE_4, HostKey::Digit4},
    {SDL_SCANCODE_5, HostKey::Digit5},
    {SDL_SCANCODE_6, HostKey::Digit6},
    {SDL_SCANCODE_7, HostKey::Digit7},
    {SDL_SCANCODE_8, HostKey::Digit8},
    {SDL_SCANCODE_9, HostKey::Digit9},
    {SDL_SCANCODE_0, HostKey::Digit0},
    {SDL_SCANCODE_MINUS, HostKey::Minus},
    {SDL_SCANCODE_EQUALS, HostKey::Equals},
    {SDL_SCANCODE_BACKSPACE, HostKey::Backspace},
    {SDL_SCANCODE_TAB, HostKey::Tab},
    {SDL_SCANCODE_Q, HostKey::Q},
    {SDL_SCANCODE_W, HostKey::W},
    {SDL_SCANCODE_E, HostKey::E},
    {SDL_SCANCODE_R, HostKey::R},
    {SDL_SCANCODE_T, HostKey::T},
    {SDL_SCANCODE_Y, HostKey::Y},
    {SDL_SCANCODE_U, HostKey::U},
    {SDL_SCANCODE_I, HostKey::I},
    {SDL_SCANCODE_O, HostKey::O},
    {SDL_SCANCODE_P, HostKey::P},
    {SDL_SCANCODE_LEFTBRACKET, HostKey::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, HostKey::RightBracket},
    {SDL_SCANCODE_RETURN, HostKey::Enter},
    {SDL_SCANCODE_LCTRL, HostKey::LeftCtrl},
    {SDL_SCANCODE_A, HostKey::A},
    {SDL_SCANCODE_S, HostKey::S},
    {SDL_SCANCODE_D, HostKey::D},
    {SDL_SCANCODE_F, HostKey::F},
    {SDL_SCANCODE_G, HostKey::G},
    {SDL_SCANCODE_H, HostKey::H},
    {SDL_SCANCODE_J, HostKey::J},
    {SDL_SCANCODE_K, HostKey::K},
    {SDL_SCANCODE_L, HostKey::L},
    {SDL_SCANCODE_SEMICOLON, HostKey::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, HostKey::Apostrophe},
    {SDL_SCANCODE_GRAVE, HostKey::Grave},
    {SDL_SCANCODE_LSHIFT, HostKey::LeftShift},
    {SDL_SCANCODE_BACKSLASH, HostKey::Backslash},
    {SDL_SCANCODE_NONUSBACKSLASH, HostKey::Backslash},
    {SDL_SCANCODE_Z, HostKey::Z},
    {SDL_SCANCODE_X, HostKey::X},
    {SDL_SCANCODE_C, HostKey::C},
    {SDL_SCANCODE_V, HostKey::V},
    {SDL_SCANCODE_B, HostKey::B},
    {SDL_SCANCODE_N, HostKey::N},
    {SDL_SCANCODE_M, HostKey::M},
    {SDL_SCANCODE_COMMA, HostKey::Comma},
    {SDL_SCANCODE_PERIOD, HostKey::Period},
    {SDL_SCANCODE_SLASH, HostKey::Slash},
    {SDL_SCANCODE_RSHIFT, HostKey::RightShift},
    {SDL_SCANCODE_LALT, HostKey::LeftAlt},
    {SDL_SCANCODE_SPACE, HostKey::Space},
    {SDL_SCANCODE_CAPSLOCK, HostKey::CapsLock},
    {SDL_SCANCODE_F1, HostKey::F1},
    {SDL_SCANCODE_F2, HostKey::F2},
    {SDL_SCANCODE_F3, HostKey::F3},
    {SDL_SCANCODE_F4, HostKey::F4},
    {SDL_SCANCODE_F5, HostKey::F5},
    {SDL_SCANCODE_F6, HostKey::F6},
    {SDL_SCANCODE_F7, HostKey::F7},
    {SDL_SCANCODE_F8, HostKey::F8},
    {SDL_SCANCODE_F9, HostKey::F9},
    {SDL_SCANCODE_F10, HostKey::F10},
    {SDL_SCANCODE_F11, HostKey::F11},
    {SDL_SCANCODE_F12, HostKey::F12},
    {SDL_SCANCODE_NUMLOCKCLEAR, HostKey::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, HostKey::ScrollLock},
    {SDL_SCANCODE_KP_7, HostKey::Keypad7},
    {SDL_SCANCODE_KP_8, HostKey::Keypad8},
    {SDL_SCANCODE_KP_9, HostKey::Keypad9},
    {SDL_SCANCODE_KP_MINUS, HostKey::KeypadMinus},
    {SDL_SCANCODE_KP_4, HostKey::Keypad4},
    {SDL_SCANCODE_KP_5, HostKey::Keypad5},
    {SDL_SCANCODE_KP_6, HostKey::Keypad6},
    {SDL_SCANCODE_KP_PLUS, HostKey::KeypadPlus},
    {SDL_SCANCODE_KP_1, HostKey::Keypad1},
    {SDL_SCANCODE_KP_2, HostKey::Keypad2},
    {SDL_SCANCODE_KP_3, HostKey::Keypad3},
    {SDL_SCANCODE_KP_0, HostKey::Keypad0},
    {SDL_SCANCODE_KP_PERIOD, HostKey::KeypadPeriod},
    {SDL_SCANCODE_KP_ENTER, HostKey::KeypadEnter},
    {SDL_SCANCODE_KP_DIVIDE, HostKey::KeypadSlash},
    {SDL_SCANCODE_KP_MULTIPLY, HostKey::KeypadMultiply},
    {SDL_SCANCODE_RCTRL, HostKey::RightCtrl},
    {SDL_SCANCODE_RALT, HostKey::RightAlt},
    {SDL_SCANCODE_INSERT, HostKey::Insert},
    {SDL_SCANCODE_DELETE, HostKey::Delete},
    {SDL_SCANCODE_HOME, HostKey::Home},
    {SDL_SCANCODE_END, HostKey::End},
    {SDL_SCANCODE_PAGEUP, HostKey::PageUp},
    {SDL_SCANCODE_PAGEDOWN, HostKey::PageDown},
    {SDL_SCANCODE_UP, HostKey::Up},
    {SDL_SCANCODE_DOWN, HostKey::Down},
    {SDL_SCANCODE_LEFT, HostKey::Left},
    {SDL_SCANCODE_RIGHT, HostKey::Right},
    {SDL_SCANCODE_PRINTSCREEN, HostKey::PrintScreen},
    {SDL_SCANCODE_PAUSE, HostKey::Pause},
};

}  // namespace

platform::HostKey HostKeyFromScancode(SDL_Scancode scancode) {
  for (const KeyPair& pair : kKeys)
    if (pair.scancode == scancode) return pair.key;
  return HostKey::None;
}

}  // namespace frontend
