/*
 * Checks a table of field labels: its default texts, the fixed width each label is cut or padded
 * to, and the field numbers it refuses.
 */
#include "catalog/label_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kornix::catalog {
namespace {

TEST(LabelTable, StartsWithTheDefaultLabelsAtTheirWidths) {
  const LabelTable labels;
  // Fields count from 1 and arrays from 0, hence field - 1 below.
  const char* expected[] = {"NOTE",     "CO-STAR(s)", "PRODUCER", "OTHER",    "TYPE",    "YEAR",
                            "RATING",   "REVIEW-1",   "REVIEW-2", "REVIEW-3", "LOCATION"};
  const std::size_t widths[] = {4, 10, 8, 5, 4, 4, 6, 8, 8, 8, 8};
  for (int field = 1; field <= LabelTable::Count; ++field) {
    SCOPED_TRACE(field);
    EXPECT_EQ(labels.label(field), expected[field - 1]);
    EXPECT_EQ(LabelTable::width(field), widths[field - 1]);
  }
}

TEST(LabelTable, KeepsEveryLabelAtItsFieldsWidth) {
  LabelTable labels;
  // Field 3 is 8 wide, so CREW gains four blanks; field 4 is 5 wide, so ELSEWHERE loses its last
  // four letters.
  labels.setLabel(3, "CREW");
  labels.setLabel(4, "ELSEWHERE");
  EXPECT_EQ(labels.label(3), "CREW    ");
  EXPECT_EQ(labels.label(4), "ELSEW");
}

TEST(LabelTable, HasNoFieldOutsideOneToEleven) {
  const LabelTable labels;
  EXPECT_THROW(labels.label(0), std::out_of_range);
  EXPECT_THROW(labels.label(12), std::out_of_range);
}

}  // namespace
}  // namespace kornix::catalog
