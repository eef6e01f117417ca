#include "terminal/key_sequences.h"

#include <array>
#include <charconv>
#include <vector>

namespace kornix::terminal {

namespace {

// The keys that terminals send sequences for.
enum class Base {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Home,
  Up,
  PgUp,
  Left,
  Right,
  End,
  Down,
  PgDn,
  Ins,
  Del
};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The PC's scan codes of a key: plain, with Shift, with Ctrl, with Alt.
struct PcCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<PcCodes, 22> CodesOf{{
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},   {63, 88, 98, 108},
    {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},  {67, 92, 102, 112},  {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
    // Shift with a cursor key gives the cursor key.
    {scan::Home, scan::Home, 119, 151}, {scan::Up, scan::Up, 141, 152},     {scan::PgUp, scan::PgUp, 132, 153},
    {scan::Left, scan::Left, 115, 155}, {scan::Right, scan::Right, 116, 157}, {scan::End, scan::End, 117, 159},
    {scan::Down, scan::Down, 145, 160}, {scan::PgDn, scan::PgDn, 118, 161}, {scan::Ins, scan::Ins, 146, 162},
    {scan::Del, scan::Del, 147, 163},
}};

constexpr std::uint8_t BackTab = 15;  // Shift+Tab

// Ctrl wins over Alt, Alt over Shift, as a PC keyboard with several held gives one code.
KeyStroke pcKey(Base base, Modifiers held) {
  const PcCodes& codes = CodesOf[static_cast<std::size_t>(base)];
  if (held.ctrl) return KeyStroke::extended(codes.ctrl);
  if (held.alt) return KeyStroke::extended(codes.alt);
  return KeyStroke::extended(held.shift ? codes.shift : codes.plain);
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8 (taken as Alt).
std::optional<Modifiers> modifiersOf(int parameter) {
  if (parameter < 1 || parameter > 16) return std::nullopt;
  const int bits = parameter - 1;
  return Modifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

// The VT220 key numbers of `ESC [ n ~`, as xterm, rxvt, PuTTY, screen, tmux and the Linux console send them.
std::optional<Base> vt220Key(int number) {
  switch (number) {
    case 1: case 7: return Base::Home;  // 1 is Find on a VT220, Home under screen, tmux and PuTTY; 7 rxvt's
    case 2: return Base::Ins;
    case 3: return Base::Del;
    case 4: case 8: return Base::End;   // 4 is Select on a VT220
    case 5: return Base::PgUp;
    case 6: return Base::PgDn;
    case 11: case 12: case 13: case 14: case 15: return static_cast<Base>(number - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<Base>(number - 17 + 5);
    case 23: return Base::F11;
    case 24: return Base::F12;
    default: return std::nullopt;
  }
}

// The keys of a final letter: the cursor keys, Home and End, F1 to F4 (`ESC O P`, `ESC [ 1 ; 2 P`).
std::optional<Base> letterKey(char final) {
  switch (final) {
    case 'A': return Base::Up;
    case 'B': return Base::Down;
    case 'C': return Base::Right;
    case 'D': return Base::Left;
    case 'H': return Base::Home;
    case 'F': return Base::End;
    case 'P': return Base::F1;
    case 'Q': return Base::F2;
    case 'R': return Base::F3;
    case 'S': return Base::F4;
    default: return std::nullopt;
  }
}

// rxvt's cursor keys with Shift (`ESC [ a`) or Ctrl (`ESC O a`).
std::optional<Base> rxvtArrow(char final) {
  switch (final) {
    case 'a': return Base::Up;
    case 'b': return Base::Down;
    case 'c': return Base::Right;
    case 'd': return Base::Left;
    default: return std::nullopt;
  }
}

// The keypad in its application mode (`ESC O p` is 0 ... `ESC O y` 9, `ESC O M` Enter) types what it shows.
std::optional<KeyStroke> applicationKeypad(char final) {
  constexpr std::string_view Letters = "jklmnopqrstuvwxyX";
  constexpr std::string_view Typed = "*+,-./0123456789=";
  if (final == 'M') return KeyStroke::character(keycode::Enter);
  const auto at = Letters.find(final);
  if (at == std::string_view::npos) return std::nullopt;
  return KeyStroke::character(static_cast<std::uint8_t>(Typed[at]));
}

// Numbers separated by ';', an empty one missing; nothing for any other parameter byte (a private marker).
std::optional<std::vector<std::optional<int>>> parametersOf(std::string_view text) {
  std::vector<std::optional<int>> numbers;
  if (text.empty()) return numbers;
  for (;;) {
    const auto end = text.find(';');
    const std::string_view one = text.substr(0, end);
    if (one.empty()) {
      numbers.emplace_back();
    } else {
      int value = 0;
      const auto [rest, error] = std::from_chars(one.data(), one.data() + one.size(), value);
      if (error != std::errc{} || rest != one.data() + one.size()) return std::nullopt;
      numbers.emplace_back(value);
    }
    if (end == std::string_view::npos) return numbers;
    text.remove_prefix(end + 1);
  }
}

std::optional<KeyStroke> withModifiers(std::optional<Base> base, std::optional<Modifiers> held, bool altFirst) {
  if (!base || !held) return std::nullopt;
  held->alt = held->alt || altFirst;
  return pcKey(*base, *held);
}

// `ESC [` parameters final.
std::optional<KeyStroke> csiKey(std::string_view parameterText, char final, bool altFirst) {
  const auto parameters = parametersOf(parameterText);
  if (!parameters || parameters->size() > 2) return std::nullopt;
  const auto at = [&](std::size_t i, int missing) {
    return i < parameters->size() && (*parameters)[i] ? *(*parameters)[i] : missing;
  };
  switch (final) {
    case '~': return withModifiers(vt220Key(at(0, 0)), modifiersOf(at(1, 1)), altFirst);
    case '$': return withModifiers(vt220Key(at(0, 0)), Modifiers{true, false, false}, altFirst);   // rxvt
    case '^': return withModifiers(vt220Key(at(0, 0)), Modifiers{false, false, true}, altFirst);   // rxvt
    case '@': return withModifiers(vt220Key(at(0, 0)), Modifiers{true, false, true}, altFirst);    // rxvt
    case 'Z': return parameters->empty() ? std::optional(KeyStroke::extended(BackTab)) : std::nullopt;
    default: break;
  }
  if (parameters->empty()) {
    if (const auto arrow = rxvtArrow(final)) return withModifiers(arrow, Modifiers{true, false, false}, altFirst);
    // `ESC [ P` ... `ESC [ S` are no keys; xterm sends F1 to F4 with a modifier only as `ESC [ 1 ; m P`.
    if (final >= 'P' && final <= 'S') return std::nullopt;
    return withModifiers(letterKey(final), Modifiers{}, altFirst);
  }
  if (at(0, 1) != 1) return std::nullopt;
  return withModifiers(letterKey(final), modifiersOf(at(1, 1)), altFirst);
}

// `ESC O` [modifier] final.
std::optional<KeyStroke> ss3Key(std::string_view parameterText, char final, bool altFirst) {
  const auto parameters = parametersOf(parameterText);
  if (!parameters || parameters->size() > 1) return std::nullopt;
  const int modifier = parameters->empty() || !parameters->front() ? 1 : *parameters->front();
  if (modifier == 1 && !altFirst) {
    if (const auto typed = applicationKeypad(final)) return typed;
  }
  if (modifier == 1) {
    if (const auto arrow = rxvtArrow(final)) return withModifiers(arrow, Modifiers{false, false, true}, altFirst);
  }
  return withModifiers(letterKey(final), modifiersOf(modifier), altFirst);
}

// The Linux console's F1 to F5: `ESC [ [ A` to `ESC [ [ E`.
std::optional<KeyStroke> linuxConsoleKey(char final, bool altFirst) {
  if (final < 'A' || final > 'E') return std::nullopt;
  return withModifiers(static_cast<Base>(final - 'A'), Modifiers{}, altFirst);
}

}  // namespace

std::optional<KeyStroke> keyOfSequence(std::string_view sequence, bool altFirst) {
  if (sequence.size() < 3 || sequence[0] != '\x1b') return std::nullopt;
  const char introducer = sequence[1];
  const char final = sequence.back();
  const std::string_view middle = sequence.substr(2, sequence.size() - 3);
  if (introducer == 'O') return ss3Key(middle, final, altFirst);
  if (introducer != '[') return std::nullopt;
  if (middle == "[") return linuxConsoleKey(final, altFirst);
  return csiKey(middle, final, altFirst);
}

}  // namespace kornix::terminal
