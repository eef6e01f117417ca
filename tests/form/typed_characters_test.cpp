#include <gtest/gtest.h>

#include <string>

#include "catalog/catalog_record.h"
#include "form/form_catalog.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;

class TypedCharacters : public ::testing::Test {
 protected:
  WorkingDirectory directory;
};

std::string typed(int code) { return "{#" + std::to_string(code) + "}"; }

// ⌐ ¬ ½ ¼ ¡ « » ░ ▒ share their codes with F1 to F9: typed, they are characters like every other one.
TEST_F(TypedCharacters, EveryCodeFrom128To255IsStoredInANewEntry) {
  for (int code = 128; code <= 255; ++code) {
    forgetCatalogue();
    runKornix("1A" + typed(code) + "B{Enter}C{F5}{Esc}");
    const catalog::CatalogRecord record = readEntry(1);
    EXPECT_EQ(record.field(Field::Title), padded(std::string{'A', static_cast<char>(code), 'B'})) << code;
    EXPECT_EQ(record.field(Field::Stars), padded("C")) << code;
    EXPECT_EQ(record.status(), catalog::entrystatus::InUse) << code;
    EXPECT_EQ(readControl().entryCount, 1) << code;
  }
}

TEST_F(TypedCharacters, OnTheEditFormTheyChangeTheTitleAndNeitherDeleteNorLeave) {
  for (int code = 169; code <= 177; ++code) {
    writeControl(1, 1);
    writeEntry(1, 1, {{Field::Title, "OLD"}});
    runKornix("21{Enter}" + typed(code) + "{F5}");
    const catalog::CatalogRecord record = readEntry(1);
    EXPECT_EQ(record.field(Field::Title), padded(std::string{static_cast<char>(code), 'L', 'D'})) << code;
    EXPECT_EQ(record.status(), catalog::entrystatus::InUse) << code;
  }
}

// In insert mode a character above 168 ends insert mode and is dropped; only the function keys F5 to F8 and Esc
// are handled once more, so ¡ (the code of F5) does not save.
TEST_F(TypedCharacters, EndingInsertModeTheyAreDroppedWhereF5Saves) {
  struct Case {
    const char* ending;
    int saved;
  };
  for (const Case& c : {Case{"{#173}", 0}, Case{"¡", 0}, Case{"{#175}", 0}, Case{"{F5}", 1}}) {
    forgetCatalogue();
    const RunResult result = runKornix(std::string("1AB{Left}{Ins}") + c.ending);
    EXPECT_EQ(readControl().entryCount, c.saved) << c.ending;
    if (c.saved == 0) {
      EXPECT_EQ(result.waitingText(4, 8, 3), "AB\xB1") << c.ending << " typed nothing";
    }
  }
}

}  // namespace
}  // namespace kornix::testing
