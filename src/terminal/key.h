#pragma once

#include <cstdint>

namespace kornix::terminal {

// One keystroke as the program sees it, in the PC keyboard's terms, and what it is: a typed character (its
// code page 437 code), an extended key (code 0 followed by a scan code), or a function key. Once start-up has
// given the function keys their codes, F1 to F9 deliver the codes 169 to 177, which are also the codes of the
// characters ⌐ ¬ ½ ¼ ¡ « » ░ ▒; the key keeps its scan code beside the code, so a typed ½ stays a character and F3
// stays a key, though both deliver 171.
struct KeyStroke {
  std::uint8_t code = 0;  // character code; 0 for an extended key
  std::uint8_t scan = 0;  // scan code of an extended or function key; 0 for a typed character

  static constexpr KeyStroke character(std::uint8_t c) { return {c, 0}; }
  static constexpr KeyStroke extended(std::uint8_t scanCode) { return {0, scanCode}; }
  // F1 to F9 delivering their codes.
  static constexpr KeyStroke functionKeyWithCode(int n);

  constexpr bool isExtended() const { return code == 0; }
  // A typed character of this code (never a function key that delivers the same code).
  constexpr bool is(std::uint8_t c) const { return code == c && scan == 0 && !isExtended(); }
  constexpr bool isExtended(std::uint8_t scanCode) const { return isExtended() && scan == scanCode; }
  // Function key n (1 to 9) delivering its code, as the screens test for it.
  constexpr bool isFunctionKey(int n) const;
  friend constexpr bool operator==(KeyStroke, KeyStroke) = default;
};

// Scan codes of the extended keys.
namespace scan {
inline constexpr std::uint8_t F1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t F10 = 68;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
constexpr std::uint8_t functionKey(int n) { return static_cast<std::uint8_t>(F1 + n - 1); }
}  // namespace scan

// Character codes the program tests for.
namespace keycode {
inline constexpr std::uint8_t Bell = 7;
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t Esc = 27;
}  // namespace keycode

// The code function key n (1 to 9) delivers once start-up has given the function keys their codes; F10
// delivers Esc followed by Enter.
constexpr std::uint8_t functionKeyCode(int n) { return static_cast<std::uint8_t>(168 + n); }

constexpr KeyStroke KeyStroke::functionKeyWithCode(int n) { return {functionKeyCode(n), scan::functionKey(n)}; }
constexpr bool KeyStroke::isFunctionKey(int n) const {
  return n >= 1 && n <= 9 && scan == scan::functionKey(n) && code == functionKeyCode(n);
}

}  // namespace kornix::terminal
