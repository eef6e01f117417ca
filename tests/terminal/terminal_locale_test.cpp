/*
 * Checks which character type the process ends up with for a given environment. Each test sets
 * LC_ALL or the C locale itself, then asks whether the glyphs can be shown. The locale belongs to
 * the whole process, so the fixture resets it after each test.
 */
#include "terminal/terminal_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace kornix::terminal {
namespace {

// Sets the environment a user starts kornix in, and puts the test process's character type back afterwards.
class TerminalLocale : public testing::Test {
 protected:
  void TearDown() override {
    unsetenv("LC_ALL");
    std::setlocale(LC_CTYPE, "C");
  }
  // The 1 overwrites the value left by the previous turn of a loop.
  static void startIn(const char* locale) { setenv("LC_ALL", locale, 1); }
};

TEST_F(TerminalLocale, ALocaleWithoutTheBoxCharactersGivesWayToUtf8) {
  for (const char* locale : {"C", "POSIX", "en_US.ISO-8859-1", "no_such_locale"}) {
    startIn(locale);
    EXPECT_EQ(takeTerminalCharacterType(), "UTF-8") << locale;
    EXPECT_TRUE(characterTypeShowsEveryGlyph()) << locale;
  }
}

TEST_F(TerminalLocale, AUtf8LocaleIsKept) {
  startIn("C.UTF-8");
  EXPECT_EQ(takeTerminalCharacterType(), "UTF-8");
  // A null name only queries, so the locale is not changed here.
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
}

TEST_F(TerminalLocale, TheCLocaleCannotShowTheScreen) {
  std::setlocale(LC_CTYPE, "C");
  EXPECT_FALSE(characterTypeShowsEveryGlyph());
}

}  // namespace
}  // namespace kornix::terminal
