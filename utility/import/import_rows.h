#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_record.h"
#include "catalog/label_table.h"
#include "utility/csv/csv.h"

namespace kornix::utility {

// One row of an import file as the entry it becomes.
struct ImportedEntry {
  catalog::CatalogRecord record;
  int status = catalog::entrystatus::InUse;
  std::string warning;  // "row 3: VALUE is ...", for a VALUE that a total reads otherwise than it looks
};

// What an import does with a VALUE cell whose number is not plain ("12,50", "$9"), which the entry form lets a
// user type but a total reads otherwise than it looks (12, 0): takes it as it is with a warning, or refuses it.
enum class UnplainValues { Warn, Refuse };

// The columns of an import file as its header names them, for a catalogue of the given level and labels. A
// name is taken as fieldNamed takes it. In a header of an export's shape for the level (ENTRY, STATUS, then as
// many columns as the level has fields), a name that stands for no field (a label of the catalogue the file
// was exported from) is the field at that place of the export, unless another column names that field.
class CsvLayout {
 public:
  // Raises BadRow for row 1.
  CsvLayout(const std::vector<std::string>& header, int level, const catalog::LabelTable& labels,
            UnplainValues unplainValues = UnplainValues::Warn);

  // The entry a row gives, each cell taken as the formula guard has it (formula_guard.h). Raises BadRow: a row
  // of the wrong width, a field too long for its width, a cell the cell rules refuse (csv_cell_rules.h), a bad
  // status, and with UnplainValues::Refuse a VALUE whose number is not plain.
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
  UnplainValues unplainValues_;
  std::optional<std::size_t> status_;
  std::vector<Column> columns_;
};

// The most columns an import file's header may have.
inline constexpr std::size_t MostHeaderColumns = 256;

// Reads an import file's rows one at a time: cells no longer than the widest field, rows no wider than the
// header, so that no row costs more memory than the catalogue's fields.
class ImportReader {
 public:
  // Raises UtilityError when the file cannot be read.
  explicit ImportReader(const std::string& path);

  // The header row, of at most MostHeaderColumns columns. Raises BadRow; UtilityError for a file without one.
  std::vector<std::string> header();
  // The next row that is not empty; false at the end. A fault of the file's text raises BadRow: one that
  // can read on for a cell too long (named as `layout` names its column) or a row wider than the header, one
  // that cannot otherwise.
  bool next(std::vector<std::string>& fields, const CsvLayout* layout = nullptr);
  std::uint64_t row() const { return reader_.row(); }

 private:
  std::ifstream in_;
  CsvReader reader_;
  std::size_t headerColumns_ = 0;
};

// "5 fields, but the header has 8": a row of the wrong width.
std::string wrongWidthText(std::uint64_t fields, std::size_t headerColumns);

// The most bad rows an import's refusal lists one by one; the others are counted.
inline constexpr std::size_t BadRowsListed = 20;

// Checks every row of the file against its header and answers how many entries it holds. A file with bad rows
// raises UtilityError listing them, a line each (the first BadRowsListed, then how many more); the listing ends
// at a fault after which the text cannot be read as rows.
std::uint64_t checkRows(const std::string& path, int level, const catalog::LabelTable& labels,
                        UnplainValues unplainValues = UnplainValues::Warn);

// A message about the file `file`, each of its lines naming the file: "in.csv, row 3: why".
std::string namingFile(const std::string& file, const std::string& message);

}  // namespace kornix::utility
