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

// The screens that take F1 to F9 take the keys only: the characters of the same codes do nothing there.
TEST_F(TypedCharacters, AreNoCommandsOfTheMainMenuOrTheLevelDialog) {
  directory.write("KORNIX.KXF", settingsBytes(7, 0));
  writeControl(1, 0);
  const auto foreground = [&] { return recordInteger(directory.read("KORNIX.KXF"), 22, 1, 0); };
  RunResult result = runKornix("{#169}");  // ⌐, the code of F1: the colour toggle
  EXPECT_EQ(foreground(), 7);
  result = runKornix("{#174}");  // «, the code of F6: single page mode
  EXPECT_NE(result.waitingText(1, 2, 1), "\xB0");
  EXPECT_EQ(result.waitingText(5, 28, 22), " <1> Make New Entries ");
  runKornix("{F1}");
  EXPECT_EQ(foreground(), 15) << "the key itself still toggles";

  for (const char* typed : {"{#169}", "{#171}", "{#173}", "½"}) {
    result = runKornix(std::string("6") + typed);
    EXPECT_EQ(readControl().level, 1) << typed;
    EXPECT_EQ(result.waitingText(5, 28, 22), " <1> Make New Entries ") << typed << ": back at the menu, as any key";
  }
  runKornix("6{F3}");
  EXPECT_EQ(readControl().level, 3);
}

}  // namespace
}  // namespace kornix::testing
