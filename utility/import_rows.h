#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_record.h"
#include "catalog/label_table.h"
#include "utility/csv.h"

namespace kornix::utility {

// One row of an import file as the entry it becomes.
struct ImportedEntry {
  catalog::CatalogRecord record;
  int status = catalog::entrystatus::InUse;
};

// The columns of an import file as its header names them, for a catalogue of the given level and labels. A
// name is taken as fieldNamed takes it. In a header of an export's shape for the level (ENTRY, STATUS, then as
// many columns as the level has fields), a name that stands for no field (a label of the catalogue the file
// was exported from) is the field at that place of the export, unless another column names that field.
class CsvLayout {
 public:
  // Raises BadRow for row 1.
  CsvLayout(const std::vector<std::string>& header, int level, const catalog::LabelTable& labels);

  // The entry a row gives. Raises BadRow: a row of the wrong width, a field too long for its width, a cell
  // the cell rules refuse (csv_cell_rules.h), a VALUE that is not a plain number, a bad status.
  ImportedEntry entryOf(const std::vector<std::string>& row, std::uint64_t rowNumber) const;

  // The name of a column, as its faults are told: its header text, or "column 3" for a column no field uses.
  std::string columnName(std::size_t column) const;

 private:
  struct Column {
    std::size_t index;
    catalog::Field field;
    std::string name;
  };
  std::vector<std::string> header_;
  std::optional<std::size_t> status_;
  std::vector<Column> columns_;
};

// Reads an import file's rows one at a time (cells no longer than the widest field).
class ImportReader {
 public:
  // Raises UtilityError when the file cannot be read.
  explicit ImportReader(const std::string& path);

  // The header row. Raises BadRow; UtilityError for a file without one.
  std::vector<std::string> header();
  // The next row that is not empty; false at the end. A fault of the file's text raises BadRow: one that
  // can read on for a cell too long (named as `layout` names its column), one that cannot otherwise.
  bool next(std::vector<std::string>& fields, const CsvLayout* layout = nullptr);
  std::uint64_t row() const { return reader_.row(); }

 private:
  std::ifstream in_;
  CsvReader reader_;
};

// The most bad rows an import's refusal lists one by one; the others are counted.
inline constexpr std::size_t BadRowsListed = 20;

// Checks every row of the file against its header and answers how many entries it holds. A file with bad rows
// raises UtilityError listing them, a line each (the first BadRowsListed, then how many more); the listing ends
// at a fault after which the text cannot be read as rows.
std::uint64_t checkRows(const std::string& path, int level, const catalog::LabelTable& labels);

// A message about the file `file`, each of its lines naming the file: "in.csv, row 3: why".
std::string namingFile(const std::string& file, const std::string& message);

}  // namespace kornix::utility
