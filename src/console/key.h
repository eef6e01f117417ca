#pragma once

#include <cstdint>

namespace kornix::console {

// One keystroke as the program sees it, in the PC keyboard's terms: a character code (code page 437),
// or an extended key, which is code 0 followed by a scan code.
struct KeyStroke {
  std::uint8_t code = 0;  // character code; 0 for an extended key
  std::uint8_t scan = 0;  // scan code when the key is extended, otherwise 0

  static constexpr KeyStroke character(std::uint8_t c) { return {c, 0}; }
  static constexpr KeyStroke extended(std::uint8_t scanCode) { return {0, scanCode}; }

  constexpr bool isExtended() const { return code == 0; }
  constexpr bool is(std::uint8_t c) const { return code == c && !isExtended(); }
  constexpr bool isExtended(std::uint8_t scanCode) const { return isExtended() && scan == scanCode; }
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
// Once start-up has given the function keys their codes, F1 to F9 deliver 169 to 177
// and F10 delivers Esc followed by Enter.
inline constexpr std::uint8_t F1 = 169;
inline constexpr std::uint8_t F2 = 170;
inline constexpr std::uint8_t F3 = 171;
inline constexpr std::uint8_t F4 = 172;
inline constexpr std::uint8_t F5 = 173;
inline constexpr std::uint8_t F6 = 174;
inline constexpr std::uint8_t F7 = 175;
inline constexpr std::uint8_t F8 = 176;
inline constexpr std::uint8_t F9 = 177;
}  // namespace keycode

}  // namespace kornix::console
