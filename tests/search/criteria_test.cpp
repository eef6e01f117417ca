/*
 * Checks how search criteria are read from the form and how a stored entry is tested against them.
 * Text typed into a grid passes through collectCriteria, which decides what is active at a given
 * level; EntryTest then judges an entry one record part at a time. The level goes to both steps
 * and must be the same in each. Everything happens in memory, with a new grid for each test or
 * table row.
 */
#include "search/criteria.h"

#include <gtest/gtest.h>

#include "form/field_slots.h"

namespace kornix::search {
namespace {

using catalog::Field;
using catalog::RecordPart;

// Types the text into the field's cells from its first column on; a '_' leaves its cell empty.
void type(state::FormGrid& grid, Field field, std::string_view text) {
  // The slot supplies the field's row and first column, so the tests need no screen positions. A
  // skipped cell still takes up its column: in "__LA_NG" the L lands in the third.
  const form::FieldSlot& slot = form::slotOf(field);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') grid.set(slot.gridRow(), slot.firstColumn + static_cast<int>(i), static_cast<std::uint8_t>(text[i]));
  }
}

TEST(CollectCriteria, ACriterionIsActiveUnlessEmptyOrBeginningWithABlank) {
  state::FormGrid grid;
  type(grid, Field::Title, "NIGHT");
  type(grid, Field::Stars, " NIGHT");
  type(grid, Field::Director, "__LA_NG");  // empty cells add nothing
  type(grid, Field::CatalogNo, "VT ");
  // Blanks are kept as typed, both in front and behind; only empty cells drop out. Director
  // therefore begins with L and is active although its first two cells are empty.
  const state::SearchCriteria criteria = collectCriteria(grid, 1);
  EXPECT_EQ(criteria[Field::Title].text, "NIGHT");
  EXPECT_TRUE(criteria[Field::Title].active);
  EXPECT_EQ(criteria[Field::Stars].text, " NIGHT");
  EXPECT_FALSE(criteria[Field::Stars].active);
  EXPECT_EQ(criteria[Field::Director].text, "LANG");
  EXPECT_TRUE(criteria[Field::Director].active);
  EXPECT_EQ(criteria[Field::CatalogNo].text, "VT ");
  EXPECT_FALSE(criteria[Field::Renamable1].active);
}

TEST(CollectCriteria, ReadsTheLaterPagesOnlyAtTheirLevelsAndStopsAfterDirectorWhenAsked) {
  state::FormGrid grid;
  type(grid, Field::Director, "LANG");
  type(grid, Field::CatalogNo, "VT");
  type(grid, Field::Renamable6, "98");
  type(grid, Field::Studio, "UFA");
  struct LevelCase {
    int level;
    bool upToDirector;
    bool catalogNo, year, studio;
  };
  // Level 4 reads the same pages as level 3, and STUDIO joins only at 5. The last case shows that
  // stopping after DIRECTOR outweighs the level: even the catalogue number, on the first page,
  // stays inactive.
  for (const LevelCase c : {LevelCase{1, false, true, false, false}, LevelCase{3, false, true, true, false},
                            LevelCase{4, false, true, true, false}, LevelCase{5, false, true, true, true},
                            LevelCase{5, true, false, false, false}}) {
    const auto criteria = collectCriteria(grid, c.level, c.upToDirector);
    EXPECT_TRUE(criteria[Field::Director].active) << c.level;
    EXPECT_EQ(criteria[Field::CatalogNo].active, c.catalogNo) << c.level;
    EXPECT_EQ(criteria[Field::Renamable6].active, c.year) << c.level;
    EXPECT_EQ(criteria[Field::Studio].active, c.studio) << c.level;
  }
}

TEST(SearchValue, IgnoresBlanksAnywhereAndReadsNothingAsZero) {
  EXPECT_FLOAT_EQ(searchValue("20"), 20.f);
  // The blank inside the number is dropped too, so "1 2.5" reads as 12.5 and not as 1.
  EXPECT_FLOAT_EQ(searchValue(" 1 2.5 "), 12.5f);
  EXPECT_FLOAT_EQ(searchValue("-3"), -3.f);
  EXPECT_FLOAT_EQ(searchValue("1E2"), 100.f);
  EXPECT_FLOAT_EQ(searchValue("ABC"), 0.f);
  EXPECT_FLOAT_EQ(searchValue(std::string(8, '\0')), 0.f);
}

// An entry with the fields given, stored as the files hold them (padded with blanks).
catalog::CatalogRecord entry(std::initializer_list<std::pair<Field, std::string>> fields) {
  catalog::CatalogRecord record;
  for (const auto& [field, text] : fields) record.setField(field, text);
  return record;
}

// An entry matches only if each of its three parts passes; the first failure settles it. The loop
// also visits parts the level does not use, so a part without criteria has to pass.
bool matches(const state::SearchCriteria& criteria, int level, const catalog::CatalogRecord& record) {
  const EntryTest test(criteria, level);
  for (const RecordPart part : {RecordPart::Dat, RecordPart::Da2, RecordPart::Da3}) {
    if (!test.passes(part, record.part(part).bytes())) return false;
  }
  return true;
}

// One row of the table below: the text typed into the field, the text stored in the same field,
// and whether the entry should be found.
struct MatchCase {
  const char* criterion;
  Field field;
  const char* stored;
  bool matches;
};

TEST(EntryTest, TextCriteriaAreFoundAnywhereCaseAndBlanksAsTypedValueIsALowerBound) {
  // VALUE is compared as a number: 35.50 passes a criterion of 20, while 19.99 and an empty field,
  // read as 0, do not. ABC is active because it begins with a letter, but reads as 0, so an empty
  // VALUE passes and -1 fails. In the other fields the criterion must occur as typed: 98 is found
  // in 1998 but not in 89.
  const MatchCase cases[] = {
      {"NIGHT", Field::Title, "NIGHT TRAIN", true},
      {"NIGHT", Field::Title, "THE LAST NIGHT", true},
      {"NIGHT", Field::Title, "Night Shift", false},
      {"NIGHT ", Field::Title, "NIGHT TRAIN", true},
      {"NIGHT ", Field::Title, "NIGHT", true},  // the stored field is padded with blanks
      {"NIGHT ", Field::Title, "NIGHTFALL", false},
      {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", Field::Title, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", true},
      {"20", Field::Value, "20", true},
      {"20", Field::Value, "20.00", true},
      {"20", Field::Value, "35.50", true},
      {"20", Field::Value, "19.99", false},
      {"20", Field::Value, "", false},
      {"ABC", Field::Value, "", true},  // no readable number is 0, and so is an empty VALUE
      {"ABC", Field::Value, "-1", false},
      {"98", Field::Renamable6, "1998", true},
      {"98", Field::Renamable6, "98", true},
      {"98", Field::Renamable6, "89", false},
      {"UFA", Field::Studio, "UFA BERLIN", true},
      {"A-1", Field::Renamable11, "A-12", true},
  };
  for (const MatchCase& c : cases) {
    // A new grid for each row, since a criterion left over from the row before would have to match
    // as well.
    state::FormGrid grid;
    type(grid, c.field, c.criterion);
    // Level 5 is needed because the rows include fields of the later pages, such as STUDIO, which
    // lower levels do not read.
    const auto criteria = collectCriteria(grid, 5);
    EXPECT_EQ(matches(criteria, 5, entry({{c.field, c.stored}})), c.matches) << c.criterion << " in " << c.stored;
  }
}

TEST(EntryTest, AllCriteriaMustHoldAndOnlyActiveOnesCount) {
  state::FormGrid grid;
  type(grid, Field::Title, "NIGHT");
  type(grid, Field::Director, "LANG");
  type(grid, Field::Stars, " IGNORED");
  const auto criteria = collectCriteria(grid, 1);
  const EntryTest test(criteria, 1);
  EXPECT_TRUE(test.anyActive());
  // TITLE and DIRECTOR both lie in the DAT part, so DA2 has nothing to test and a search need not
  // look at it for these criteria.
  EXPECT_TRUE(test.tests(RecordPart::Dat));
  EXPECT_FALSE(test.tests(RecordPart::Da2));
  // The stored entry has no STARS text, so it could not match if " IGNORED" counted. The two
  // entries after it each miss one active criterion and fail.
  EXPECT_TRUE(matches(criteria, 1, entry({{Field::Title, "NIGHT TRAIN"}, {Field::Director, "FRITZ LANG"}})));
  EXPECT_FALSE(matches(criteria, 1, entry({{Field::Title, "NIGHT TRAIN"}, {Field::Director, "CAROL REED"}})));
  EXPECT_FALSE(matches(criteria, 1, entry({{Field::Title, "METROPOLIS"}, {Field::Director, "FRITZ LANG"}})));
}

TEST(EntryTest, AnEmptyFormHasNothingToLookFor) {
  const state::FormGrid grid;
  const EntryTest test(collectCriteria(grid, 5), 5);
  EXPECT_FALSE(test.anyActive());
}

TEST(EntryTest, CriteriaOfPagesTheLevelLacksAreNotTested) {
  state::FormGrid grid;
  type(grid, Field::Studio, "UFA");
  type(grid, Field::Renamable2, "BRIGITTE");
  // Both fields are filled in, but neither belongs to level 1, so the search has no criterion at
  // all. Level 3 adds the DA2 field, while STUDIO, in DA3, still stays out.
  EXPECT_FALSE(EntryTest(collectCriteria(grid, 1), 1).anyActive());
  const EntryTest advanced(collectCriteria(grid, 3), 3);
  EXPECT_TRUE(advanced.tests(RecordPart::Da2));
  EXPECT_FALSE(advanced.tests(RecordPart::Da3));
}

}  // namespace
}  // namespace kornix::search
