#pragma once

#include <string>

#include "catalog/catalog_record.h"
#include "catalog/label_table.h"
#include "state/form_state.h"

namespace kornix::report {

// What the layouts print of an entry: its texts (`FieldText`, sanitised and at full width), the catalogue's
// labels and level, and the entry's number.
struct ReportedEntry {
  const state::FieldTexts& texts;
  const catalog::LabelTable& labels;
  int level;
  catalog::EntryNumber entryNumber;

  const std::string& text(catalog::Field field) const { return texts[field]; }
  // Label of renamable field n, 1 to 11, as held (always its field's width).
  const std::string& label(int n) const { return labels.label(n); }
};

// Appends the first `width` characters of the entry's field, padded with blanks when it is shorter.
void appendLeading(std::string& line, const ReportedEntry& entry, catalog::Field field, std::size_t width);

// The three shapes a report takes by the catalogue's level: page 1 only, pages 1 and 2, all three pages.
enum class LayoutLevel { Collector, Advanced, Professional };
LayoutLevel layoutLevel(int level);

// The printer and the report file get the same layouts with a few differences each layout names.
enum class ReportForm { Printer, File };

// The hyphen line that closes an entry: 79 hyphens.
inline const std::string HyphenLine(79, '-');

}  // namespace kornix::report
