/*
 * Sets LC_CTYPE from the environment and falls back to a UTF-8 locale when some glyph of the
 * screen cannot be encoded in it.
 */
#include "terminal/terminal_locale.h"

#include <langinfo.h>

#include <array>
#include <clocale>
#include <climits>
#include <cwchar>

#include "text/cp437.h"

namespace kornix::terminal {

namespace {

// UTF-8 locales that may be installed, the one every C library of today provides first.
constexpr std::array<const char*, 3> Utf8Locales{"C.UTF-8", "C.utf8", "en_US.UTF-8"};

bool hasSpelling(char32_t character) {
  char bytes[MB_LEN_MAX];
  // A fresh state for every character, so that a failed conversion leaves nothing behind for the
  // next.
  std::mbstate_t state{};
  return std::wcrtomb(bytes, static_cast<wchar_t>(character), &state) != static_cast<std::size_t>(-1);
}

}  // namespace

bool characterTypeShowsEveryGlyph() {
  for (int code = 1; code <= 255; ++code) {
    if (!hasSpelling(text::cp437ToUnicode(static_cast<std::uint8_t>(code)))) return false;
  }
  return true;
}

std::string takeTerminalCharacterType() {
  // If the environment names a locale that is not installed, the call changes nothing and the
  // check below judges the locale still in force.
  std::setlocale(LC_CTYPE, "");
  if (!characterTypeShowsEveryGlyph()) {
    for (const char* utf8 : Utf8Locales) {
      // A failed setlocale keeps the current locale, so trying the names in turn does no harm.
      if (std::setlocale(LC_CTYPE, utf8) != nullptr) break;
    }
  }
  return nl_langinfo(CODESET);
}

}  // namespace kornix::terminal
