/*
 * Checks how one stored data file name yields the names of the files beside it, and which stored
 * names are turned down. Accepted names run as a parameterised table compared field by field;
 * names without a usable dot must raise IllegalFunctionCall, and names with separators, ".." or
 * control characters BadFileName.
 */
#include "catalog/catalog_names.h"

#include <gtest/gtest.h>

#include "platform/platform_error.h"
#include "support/raised_code.h"

namespace kornix::catalog {
namespace {

// The label becomes the end of the test's name, so it has to be unique and made of letters, digits
// or underscores only.
struct NamesCase {
  std::string label;
  std::string stored;
  CatalogNames expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NamesCase; failures then show the label instead of raw bytes.
void PrintTo(const NamesCase& names, std::ostream* out) { *out << names.label; }

class DerivedNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(DerivedNames, FollowTheDataFileName) {
  const CatalogNames names = deriveCatalogNames(GetParam().stored);
  const CatalogNames& expected = GetParam().expected;
  EXPECT_EQ(names.dataFile, expected.dataFile);
  EXPECT_EQ(names.secondFile, expected.secondFile);
  EXPECT_EQ(names.thirdFile, expected.thirdFile);
  EXPECT_EQ(names.controlFile, expected.controlFile);
  EXPECT_EQ(names.journalFile, expected.journalFile);
  EXPECT_EQ(names.baseName, expected.baseName);
  EXPECT_EQ(names.replacedByDefault, expected.replacedByDefault);
}

const CatalogNames Video{"VIDEO.DAT", "VIDEO.DA2", "VIDEO.DA3", "VIDEO.KXR", "VIDEO.KXJ", "VIDEO", false};
const CatalogNames VideoByDefault{"VIDEO.DAT", "VIDEO.DA2", "VIDEO.DA3", "VIDEO.KXR", "VIDEO.KXJ", "VIDEO", true};

// The new extension overwrites the three characters after the first dot and leaves the rest: in
// "AB.C.DAT" it replaces "C.D", which gives "AB.DA2AT", while "TAPES.X" grows to "TAPES.DA2". A
// code above 128 before the dot swaps the whole name for VIDEO.DAT and sets replacedByDefault; 128
// itself passes.
INSTANTIATE_TEST_SUITE_P(
    Names, DerivedNames,
    ::testing::Values(
        NamesCase{"Plain", "VIDEO.DAT", Video},
        NamesCase{"TrailingBlanksOfTheStoredName", "VIDEO.DAT     ", Video},
        NamesCase{"DriveLetterAndSevenLetters", "B:FILMSAB.DAT ",
                  {"B:FILMSAB.DAT", "B:FILMSAB.DA2", "B:FILMSAB.DA3", "B:FILMSAB.KXR", "B:FILMSAB.KXJ", "B:FILMSAB", false}},
        NamesCase{"CodeAbove128BeforeTheDot", "VID\x82O.DAT", VideoByDefault},
        NamesCase{"Code128IsUsable", "VID\x80O.DAT",
                  {"VID\x80O.DAT", "VID\x80O.DA2", "VID\x80O.DA3", "VID\x80O.KXR", "VID\x80O.KXJ", "VID\x80O", false}},
        NamesCase{"CodeAbove128AfterTheDotIsNotLookedAt", "VIDEO.D\x82T",
                  {"VIDEO.D\x82T", "VIDEO.DA2", "VIDEO.DA3", "VIDEO.KXR", "VIDEO.KXJ", "VIDEO", false}},
        NamesCase{"FirstDotCounts", "AB.C.DAT", {"AB.C.DAT", "AB.DA2AT", "AB.DA3AT", "AB.KXRAT", "AB.KXJAT", "AB", false}},
        NamesCase{"ShortExtensionIsOverwritten", "TAPES.X", {"TAPES.X", "TAPES.DA2", "TAPES.DA3", "TAPES.KXR", "TAPES.KXJ",
                                                             "TAPES", false}},
        NamesCase{"DotInTheLastStoredPosition", "ABCDEFGHIJKLM.",
                  {"ABCDEFGHIJKLM.", "ABCDEFGHIJKLM.DA2", "ABCDEFGHIJKLM.DA3", "ABCDEFGHIJKLM.KXR", "ABCDEFGHIJKLM.KXJ", "ABCDEFGHIJKLM",
                   false}}),
    [](const auto& tested) { return tested.param.label; });

class NameWithoutDot : public ::testing::TestWithParam<std::string> {};

TEST_P(NameWithoutDot, FailsAsIllegalFunctionCall) {
  EXPECT_EQ(kornix::testing::raisedCode([this] { deriveCatalogNames(GetParam()); }),
            platform::errorcode::IllegalFunctionCall)
      << "derived names from \"" << GetParam() << "\"";
}

// The dot counts only within the first 14 characters: here it is the 15th after "ABCDEFGHIJKLMN",
// whereas "ABCDEFGHIJKLM." above has it 14th and is accepted.
INSTANTIATE_TEST_SUITE_P(Names, NameWithoutDot, ::testing::Values("VIDEODAT", "", "ABCDEFGHIJKLMN.DAT"));

// Names a settings file may hold that would reach beyond the catalogue's directory or put bytes into a file name
// no one could type: refused as a bad file name, with the name shown with its control characters escaped.
TEST(NamesOutsideTheCatalogue, AreRefusedAsABadFileName) {
  struct Case {
    std::string stored;
    std::string shown;   // as the error names it; empty: accepted
    // A fragment to be found in the error's reason, not its full text; null marks a name that must
    // be accepted.
    const char* reason;
  };
  for (const Case& c : {
           Case{"C:..\\.bashrc", "C:..\\.bashrc", "\\ or /"},
           Case{"\\proc\\Q.DAT", "\\proc\\Q.DAT", "\\ or /"},
           Case{"B:..\\x.DAT", "B:..\\x.DAT", "\\ or /"},
           Case{"A/B.DAT", "A/B.DAT", "\\ or /"},
           Case{"C:...DAT", "C:...DAT", "\"..\""},
           Case{"V\x1b]0;X.DAT", "V\\x1B]0;X.DAT", "control character (code 27)"},
           Case{"BEL\a.DAT", "BEL\\x07.DAT", "code 7"},
           Case{"LINE\n.DAT", "LINE\\x0A.DAT", "code 10"},
           Case{"DEL\x7f.DAT", "DEL\\x7F.DAT", "code 127"},
           Case{"B:FILMS.DAT", "", nullptr},
           Case{"MY-LIST.DAT", "", nullptr},
       }) {
    // The check on its own must agree with deriveCatalogNames, which is run on the same name
    // below.
    EXPECT_EQ(outsideTheCatalogue(c.stored).has_value(), c.reason != nullptr) << c.stored;
    try {
      deriveCatalogNames(c.stored);
      EXPECT_EQ(c.reason, nullptr) << c.stored << " was accepted";
    } catch (const platform::PlatformError& error) {
      // Has to be an ASSERT: it leaves the test before the null reason of an accepted name could
      // reach find().
      ASSERT_NE(c.reason, nullptr) << c.stored;
      EXPECT_EQ(error.code(), platform::errorcode::BadFileName);
      EXPECT_EQ(error.file(), c.shown);
      EXPECT_NE(error.reason().find(c.reason), std::string::npos) << error.reason();
    }
  }
}

}  // namespace
}  // namespace kornix::catalog
