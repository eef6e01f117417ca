/*
 * Decides which columns a catalogue's CSV has, what the header calls them, and which field a
 * header name stands for. The level gives the list of fields, and the names are built from that
 * list, a catalogue's own label being used only where it stays unique. Lookup tries those same
 * names first, so a header made here leads back to the same fields, and only then turns to wider
 * matches.
 */
#include "utility/csv/csv_columns.h"

#include <algorithm>
#include <array>
#include <utility>

#include "catalog/level.h"
#include "index/index_keys.h"
#include "text/blank_trim.h"

namespace kornix::utility {

namespace {

using catalog::Field;

constexpr std::array<std::pair<Field, std::string_view>, 10> FixedLabels = {{
    {Field::Title, index::memberName(1)},
    {Field::Stars, index::memberName(2)},
    {Field::Director, index::memberName(3)},
    {Field::CatalogNo, "CATALOG NO."},
    {Field::Value, "VALUE"},
    {Field::Studio, "STUDIO"},
    {Field::Soundtrack, "SOUNDTRACK"},
    {Field::Screenplay, "SCREENPLAY"},
    {Field::Comment, "COMMENT"},
    {Field::Time, "TIME"},
}};

std::optional<int> renamableNumber(Field field) {
  // Relies on the renamable fields standing one after another in Field: Renamable1 gives 1, and a
  // field before it gives 0 or less, which the range test turns down.
  const int n = static_cast<int>(field) - static_cast<int>(Field::Renamable1) + 1;
  if (n >= 1 && n <= catalog::LabelTable::Count) return n;
  return std::nullopt;
}

std::string_view fixedLabel(Field field) {
  for (const auto& [fixed, name] : FixedLabels) {
    if (fixed == field) return name;
  }
  return {};
}

// Only the letters a to z change; accented letters of code page 437 must match exactly.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(text::withoutBlanksAround(a), text::withoutBlanksAround(b),
                            [](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

std::vector<Field> fieldsOfLevel(int level) {
  std::vector<Field> fields = {Field::Title, Field::Stars, Field::Director, Field::CatalogNo, Field::Renamable1,
                               Field::Value};
  if (catalog::usesSecondFile(level)) {
    for (int n = 2; n <= 10; ++n) fields.push_back(catalog::renamableField(n));
  }
  if (catalog::usesThirdFile(level)) {
    fields.insert(fields.end(), {Field::Studio, Field::Soundtrack, Field::Screenplay, Field::Comment, Field::Time,
                                 Field::Renamable11});
  }
  return fields;
}

std::vector<FieldColumn> fieldColumns(int level, const catalog::LabelTable& labels) {
  const std::vector<Field> fields = fieldsOfLevel(level);
  // Default labels are reserved before any column is named, so that no label can take a name a
  // later column may have to fall back on.
  std::vector<std::string_view> otherNames = {EntryColumn, StatusColumn};
  for (const Field field : fields) {
    if (const auto n = renamableNumber(field)) {
      otherNames.push_back(catalog::LabelTable::defaultLabel(*n));
    } else {
      otherNames.push_back(fixedLabel(field));
    }
  }
  std::vector<FieldColumn> columns;
  const auto taken = [&](std::string_view name) {
    return std::ranges::any_of(otherNames, [name](std::string_view other) { return sameName(name, other); }) ||
           std::ranges::any_of(columns, [name](const FieldColumn& column) { return sameName(name, column.name); });
  };
  for (const Field field : fields) {
    const auto n = renamableNumber(field);
    if (!n) {
      columns.push_back({field, std::string(fixedLabel(field))});
      continue;
    }
    const std::string_view defaultName = catalog::LabelTable::defaultLabel(*n);
    const std::string_view label = text::withoutBlanksAround(labels.label(*n));
    // A field's own default label is among the reserved names, so it is let through before `taken`
    // is asked. When two fields share another label, the first gets it and the second goes under
    // its default.
    const bool usable = !label.empty() && (sameName(label, defaultName) || !taken(label));
    columns.push_back({field, std::string(usable ? label : defaultName)});
  }
  return columns;
}

std::optional<Field> fieldNamed(std::string_view name, int level, const catalog::LabelTable& labels) {
  // Without this a blank name would match a renamable field whose label is blank.
  if (text::withoutBlanksAround(name).empty()) return std::nullopt;
  for (const FieldColumn& column : fieldColumns(level, labels)) {
    if (sameName(name, column.name)) return column.field;
  }
  // From here on the order settles clashes, and of two equal labels the lower number wins. These
  // loops do not look at the level, so the field found may be one the level does not have.
  for (int n = 1; n <= catalog::LabelTable::Count; ++n) {
    if (sameName(name, labels.label(n))) return catalog::renamableField(n);
  }
  for (const auto& [field, fixed] : FixedLabels) {
    if (sameName(name, fixed)) return field;
  }
  for (int n = 1; n <= catalog::LabelTable::Count; ++n) {
    if (sameName(name, catalog::LabelTable::defaultLabel(n))) return catalog::renamableField(n);
  }
  return std::nullopt;
}

bool isColumn(std::string_view name, std::string_view column) { return sameName(name, column); }

}  // namespace kornix::utility
