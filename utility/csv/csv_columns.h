#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_record.h"
#include "catalog/label_table.h"

namespace kornix::utility {

// The columns of a catalogue's CSV: the entry number, its status, then every field of its level in the order
// of the form's pages.
inline constexpr std::string_view EntryColumn = "ENTRY";
inline constexpr std::string_view StatusColumn = "STATUS";

// The fields of a stored level: TITLE, STAR(s), DIRECTOR, CATALOG NO., renamable field 1 and VALUE; from
// level ADVANCED renamable fields 2 to 10; at PROFESSIONAL STUDIO, SOUNDTRACK, SCREENPLAY, COMMENT, TIME and
// renamable field 11.
std::vector<catalog::Field> fieldsOfLevel(int level);

// A column of the CSV that holds a field, under its name in the header (code page 437).
struct FieldColumn {
  catalog::Field field;
  std::string name;
};

// The field columns of a catalogue's CSV, in the order of fieldsOfLevel, under names that are never empty and
// never repeated, so that the file reads back into the same fields: a fixed field under its label; a renamable
// field under the catalogue's label (blanks around it dropped) where that is a usable name, else under its
// default label. A label is not usable when it is blank, when it repeats (letter case aside) the name of a
// column before it, or when it is the name of another column of the level: ENTRY, STATUS, a fixed label or
// another renamable field's default label.
std::vector<FieldColumn> fieldColumns(int level, const catalog::LabelTable& labels);

// The field a header name (code page 437) stands for in a catalogue of that level and labels: the names its
// export gives first, then its labels, the fixed labels and the default labels of the renamable fields; letter
// case and blanks around the name do not matter.
std::optional<catalog::Field> fieldNamed(std::string_view name, int level, const catalog::LabelTable& labels);

// Whether a header name is that of the entry number or status column.
bool isColumn(std::string_view name, std::string_view column);

}  // namespace kornix::utility
