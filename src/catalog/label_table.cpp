/*
 * Holds the fixed widths and default texts of the renamable fields and fits each label to its
 * width. Field numbers start at 1 and pass through indexOf, which throws for others before an
 * array is touched.
 */
#include "catalog/label_table.h"

#include <stdexcept>

namespace kornix::catalog {
namespace {

struct LabelSpec {
  std::size_t width;
  std::string_view defaultLabel;
};

constexpr std::array<LabelSpec, LabelTable::Count> Labels{{
    {4, "NOTE"},
    {10, "CO-STAR(s)"},
    {8, "PRODUCER"},
    {5, "OTHER"},
    {4, "TYPE"},
    {4, "YEAR"},
    {6, "RATING"},
    {8, "REVIEW-1"},
    {8, "REVIEW-2"},
    {8, "REVIEW-3"},
    {8, "LOCATION"},
}};

std::size_t indexOf(int field) {
  if (field < 1 || field > LabelTable::Count) {
    throw std::out_of_range("no renamable field " + std::to_string(field));
  }
  return static_cast<std::size_t>(field - 1);
}

}  // namespace

LabelTable::LabelTable() {
  for (int field = 1; field <= Count; ++field) setLabel(field, defaultLabel(field));
}

std::size_t LabelTable::width(int field) { return Labels[indexOf(field)].width; }

std::string_view LabelTable::defaultLabel(int field) { return Labels[indexOf(field)].defaultLabel; }

const std::string& LabelTable::label(int field) const { return labels_[indexOf(field)]; }

void LabelTable::setLabel(int field, std::string_view text) {
  std::string& label = labels_[indexOf(field)];
  // Cutting comes before padding: for field 1, width 4, "REMARK" becomes "REMA" and "CO" gets two
  // blanks. An empty text gives a label of blanks, not the default.
  label.assign(text.substr(0, width(field)));
  label.resize(width(field), ' ');
}

}  // namespace kornix::catalog
