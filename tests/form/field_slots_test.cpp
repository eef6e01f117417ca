/*
 * Checks the table that places the catalogue's fields on the three form pages and in the grid
 * behind them. The slots are compared with the record layout, since a slot of another width would
 * not match its stored field. Further tests look slots up by page, row and field, relate levels to
 * pages, and read or empty slots in a grid.
 */
#include "form/field_slots.h"

#include <gtest/gtest.h>

#include <set>

namespace kornix::form {
namespace {

TEST(FieldSlots, EverySlotIsAsWideAsItsRecordFieldAndHasAGridRowOfItsOwn) {
  std::set<int> gridRows;
  for (const FieldSlot& slot : allSlots()) {
    EXPECT_EQ(static_cast<std::size_t>(slot.width()), catalog::fieldLocation(slot.field).width) << slot.row;
    // The `second` of insert() is false for a row already in the set, so two slots with one grid
    // row fail here even if they are on different pages.
    EXPECT_TRUE(gridRows.insert(slot.gridRow()).second) << "grid row " << slot.gridRow() << " is shared";
    if (slot.page > 1) {
      EXPECT_EQ(slot.gridRow() % 2, 1) << "pages 2 and 3 use the odd grid rows";
    }
    EXPECT_LT(slot.lastColumn, state::FormGrid::Columns);
  }
  // The total agrees with the page counts in the next test: 6 + 9 + 6.
  EXPECT_EQ(allSlots().size(), 21u);
}

TEST(FieldSlots, PagesHoldTheirFieldsFromTheTopRowDown) {
  struct Case {
    int page;
    std::size_t count;
    catalog::Field first;
    catalog::Field last;
  };
  for (const Case& c : {Case{1, 6, catalog::Field::Title, catalog::Field::Value},
                        Case{2, 9, catalog::Field::Renamable2, catalog::Field::Renamable10},
                        Case{3, 6, catalog::Field::Studio, catalog::Field::Renamable11}}) {
    const auto slots = slotsOfPage(c.page);
    ASSERT_EQ(slots.size(), c.count) << c.page;
    EXPECT_EQ(slots.front().field, c.first) << c.page;
    EXPECT_EQ(slots.back().field, c.last) << c.page;
  }
  EXPECT_EQ(slotAt(2, 18).field, catalog::Field::Renamable7);
  EXPECT_EQ(slotOf(catalog::Field::Renamable11).gridRow(), 29);
  EXPECT_THROW(slotAt(1, 5), std::out_of_range);
}

TEST(FieldSlots, LevelsBringPagesTwoAndThreeAboveTwoAndFour) {
  struct Case {
    int level;
    bool page2;
    bool page3;
  };
  // Of the levels tried, 3 is the lowest with page 2 and 5 the lowest with page 3.
  for (const Case& c : {Case{0, false, false}, Case{1, false, false}, Case{3, true, false}, Case{4, true, false},
                        Case{5, true, true}, Case{7, true, true}}) {
    EXPECT_TRUE(levelHasPage(c.level, 1));
    EXPECT_EQ(levelHasPage(c.level, 2), c.page2) << c.level;
    EXPECT_EQ(levelHasPage(c.level, 3), c.page3) << c.level;
  }
}

TEST(FieldSlots, TheTextOfASlotSkipsEmptyCellsAndKeepsBlanks) {
  state::FormGrid grid;
  const FieldSlot& title = slotOf(catalog::Field::Title);
  // Columns 9 and 10 have no value, so the text closes up to "PQ". Once 9 holds a blank, that
  // blank counts as a character and 10 alone is skipped.
  grid.set(title.gridRow(), 8, 'P');
  grid.set(title.gridRow(), 11, 'Q');
  EXPECT_EQ(slotText(grid, title), "PQ");
  grid.set(title.gridRow(), 9, ' ');
  EXPECT_EQ(slotText(grid, title), "P Q");

  const FieldSlot& studio = slotOf(catalog::Field::Studio);
  grid.set(studio.gridRow(), studio.firstColumn, 'S');
  emptyPage(grid, 1);
  EXPECT_EQ(slotText(grid, title), "");
  EXPECT_EQ(slotText(grid, studio), "S") << "emptying page 1 leaves page 3";
}

}  // namespace
}  // namespace kornix::form
