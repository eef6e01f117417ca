/*
 * Runs the same texts through three trimming helpers to show where they differ: blanks at the end,
 * blanks and NULs at the end, blanks at both ends. The last test shows that the result is a view
 * into the text given, not a copy.
 */
#include "text/blank_trim.h"

#include <gtest/gtest.h>

#include <string>

namespace kornix::text {
namespace {

using namespace std::string_literals;

struct TrimCase {
  std::string text;
  std::string trailingBlanks;
  std::string trailingPadding;
  std::string blanksAround;
};

TEST(BlankTrim, DropsThePaddingAsEachHelperSays) {
  // The s suffix keeps the NULs, at which a plain literal would end. A tab is not a blank and
  // stays.
  const TrimCase cases[] = {
      {"", "", "", ""},
      {"    ", "", "", ""},
      {"ALIEN", "ALIEN", "ALIEN", "ALIEN"},
      {"ALIEN   ", "ALIEN", "ALIEN", "ALIEN"},
      {"  THE THING  ", "  THE THING", "  THE THING", "THE THING"},
      // A NUL ends the padding of a stored field only where it is padding too.
      {"ZULU \0\0 \0"s, "ZULU \0\0 \0"s, "ZULU", "ZULU \0\0 \0"s},
      {"\0\0\0"s, "\0\0\0"s, "", "\0\0\0"s},
      {"A\0B  "s, "A\0B"s, "A\0B"s, "A\0B"s},
      {"\tTAB\t ", "\tTAB\t", "\tTAB\t", "\tTAB\t"},
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(withoutTrailingBlanks(c.text), c.trailingBlanks) << '"' << c.text << '"';
    EXPECT_EQ(withoutTrailingPadding(c.text), c.trailingPadding) << '"' << c.text << '"';
    EXPECT_EQ(withoutBlanksAround(c.text), c.blanksAround) << '"' << c.text << '"';
  }
}

TEST(BlankTrim, TheTextKeptIsAPartOfTheOneGiven) {
  const std::string stored = "  VIDEOS.DAT    ";
  // The view needs `stored` to outlive it; it skips two blanks and spans the ten characters of
  // VIDEOS.DAT.
  const std::string_view kept = withoutBlanksAround(stored);
  EXPECT_EQ(kept.data(), stored.data() + 2);
  EXPECT_EQ(kept.size(), 10u);
}

}  // namespace
}  // namespace kornix::text
