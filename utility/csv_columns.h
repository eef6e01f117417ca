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

// A field's name in the header (code page 437): its fixed label, or for a renamable field the catalogue's
// label without trailing blanks.
std::string columnName(catalog::Field field, const catalog::LabelTable& labels);

// The field a header name (code page 437) stands for: the catalogue's own labels first, then the fixed labels,
// then the default labels of the renamable fields; letter case and blanks around the name do not matter.
std::optional<catalog::Field> fieldNamed(std::string_view name, const catalog::LabelTable& labels);

// Whether a header name is that of the entry number or status column.
bool isColumn(std::string_view name, std::string_view column);

}  // namespace kornix::utility
