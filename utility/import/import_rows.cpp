/*
 * Turns the rows of a CSV file into catalogue entries and words the faults found on the way. A
 * reader delivers the rows, its header row first, since that sets the width later rows are held
 * to. The layout built from the header then maps each row's cells to record fields. Faults travel
 * as BadRow, which carries the row number and whether reading can go on after it, and the
 * whole-file check relies on that to gather many faults into one message.
 */
#include "utility/import/import_rows.h"

#include <algorithm>
#include <charconv>

#include "catalog/level.h"
#include "state/field_text.h"
#include "text/blank_trim.h"
#include "utility/csv/csv_cell_rules.h"
#include "utility/csv/csv_columns.h"
#include "utility/csv/formula_guard.h"
#include "utility/csv/value_cell.h"
#include "utility/shown_text.h"

namespace kornix::utility {

namespace {

using catalog::Field;

// Columns are counted from 0 in the code and from 1 in messages: index 2 is "column 3".
std::string numbered(std::size_t column) { return "column " + std::to_string(column + 1); }

// An amount as a total reads it, in the fewest digits that give it back: 12, 0.5, 1000.
std::string amountText(double amount) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room and its error code needs no check.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, amount);
  return {text, written.ptr};
}

}  // namespace

std::string wrongWidthText(std::uint64_t fields, std::size_t headerColumns) {
  return std::to_string(fields) + " fields, but the header has " + std::to_string(headerColumns);
}

CsvLayout::CsvLayout(const std::vector<std::string>& header, int level, const catalog::LabelTable& labels,
                     UnplainValues unplainValues)
    : header_(header), unplainValues_(unplainValues) {
  const std::vector<Field> fields = fieldsOfLevel(level);
  const auto shown = [&header](std::size_t column) {
    return numbered(column) + " (" + quotedText(header[column]) + ")";
  };
  const auto taken = [this](Field field) {
    return std::ranges::any_of(columns_, [field](const Column& column) { return column.field == field; });
  };
  std::vector<std::string> names;
  for (std::size_t column = 0; column < header.size(); ++column) {
    names.push_back(cp437Cell(unguardedCell(header[column]), 1, numbered(column)));
  }
  // An export of a level with 3 fields has 5 columns here. The size is compared first, which also
  // guarantees that names[0] and names[1] exist.
  const bool exportShape = header.size() == fields.size() + 2 && isColumn(names[0], EntryColumn) &&
                           isColumn(names[1], StatusColumn);
  struct Unnamed {
    std::size_t column;
    bool ofAnotherLevel;  // the name is that of a field the level does not have
  };
  // Names that match no field of the level wait until the whole header has been read, because a
  // later column may name the very field that their place would give them.
  std::vector<Unnamed> unnamed;
  for (std::size_t column = 0; column < header.size(); ++column) {
    const std::string& name = names[column];
    // The column is skipped but still counts towards the width of every row.
    if (isColumn(name, EntryColumn)) continue;
    if (isColumn(name, StatusColumn)) {
      if (status_) throw BadRow(1, shown(column) + ": there is a STATUS column already");
      status_ = column;
      continue;
    }
    const std::optional<Field> field = fieldNamed(name, level, labels);
    if (!field || std::ranges::find(fields, *field) == fields.end()) {
      unnamed.push_back({column, field.has_value()});
      continue;
    }
    // Two columns for one field would let the later cell overwrite the earlier one in the record.
    if (taken(*field)) throw BadRow(1, shown(column) + ": that field has a column already");
    columns_.push_back({column, *field, shownText(header[column])});
  }
  // A name that stands for no field of the level, in an export's layout: the label of another catalogue.
  for (const auto& [column, ofAnotherLevel] : unnamed) {
    // In an export's layout columns 0 and 1 are ENTRY and STATUS and never get into this list, so
    // column - 2 cannot wrap: column 2 stands for fields[0].
    if (exportShape && !taken(fields[column - 2])) {
      columns_.push_back({column, fields[column - 2], shownText(header[column])});
    } else if (ofAnotherLevel) {
      throw BadRow(1, shown(column) + ": the catalogue's level " + std::string(catalog::levelName(level)) +
                          " has no such field");
    } else {
      throw BadRow(1, shown(column) + ": no field of this catalogue has that name");
    }
  }
}

std::string CsvLayout::columnName(std::size_t column) const {
  const auto named = std::ranges::find(columns_, column, &Column::index);
  if (named != columns_.end()) return named->name;
  if (column < header_.size() && !header_[column].empty()) return shownText(header_[column]);
  return numbered(column);
}

ImportedEntry CsvLayout::entryOf(const std::vector<std::string>& row, std::uint64_t rowNumber) const {
  // This comes before any cell is read, since the column indexes below are valid only for a row as
  // wide as the header.
  if (row.size() != header_.size()) throw BadRow(rowNumber, wrongWidthText(row.size(), header_.size()));
  ImportedEntry entry;
  for (const Column& column : columns_) {
    const std::string_view cell = unguardedCell(row[column.index]);
    // Trailing blanks go before the length is measured, so padding alone never makes a cell too
    // long. The text is in code page 437 by now, one byte a character, so its size is compared
    // directly with the field's width.
    const std::string text(text::withoutTrailingBlanks(cp437Cell(cell, rowNumber, column.name)));
    const std::size_t width = catalog::fieldLocation(column.field).width;
    if (text.size() > width) {
      throw BadRow(rowNumber, column.name + " has " + std::to_string(text.size()) + " characters, the field holds " +
                                  std::to_string(width));
    }
    entry.record.setField(column.field, text);
    // The amount is read back from the record, so the field has to be set first. The message
    // quotes the cell as the file has it, not the converted text.
    if (column.field == Field::Value && !isPlainNumberOrText(text)) {
      const std::string readAs = column.name + " is " + quotedText(cell) + ", which a total counts as " +
                                 amountText(state::valueOf(entry.record));
      if (unplainValues_ == UnplainValues::Refuse) {
        throw BadRow(rowNumber, readAs + " (write it as " + std::string(PlainNumberForm) + ")");
      }
      entry.warning = "row " + std::to_string(rowNumber) + ": " + readAs + "; imported as it is";
    }
  }
  if (status_) {
    // Blanks around the status are ignored, so " 9 " means deleted, but an empty cell is refused.
    // Only a file without the column leaves the entry's default, in use.
    const std::string status(text::withoutBlanksAround(row[*status_]));
    if (status == "2") {
      entry.status = catalog::entrystatus::InUse;
    } else if (status == "9") {
      entry.status = catalog::entrystatus::Deleted;
    } else {
      throw BadRow(rowNumber, "STATUS is " + quotedText(status) + "; it must be 2 (in use) or 9 (deleted)");
    }
  }
  return entry;
}

ImportReader::ImportReader(const std::string& path)
    : in_(path, std::ios::binary), reader_(in_, widestField(), MostHeaderColumns) {
  if (!in_) throw UtilityError("the file cannot be read");
}

std::vector<std::string> ImportReader::header() {
  std::vector<std::string> fields;
  if (!next(fields)) throw UtilityError("the file is empty: it has no header row");
  // To be called once, before any other row is read: a width of zero is how next() knows that it
  // is still reading the header.
  headerColumns_ = fields.size();
  reader_.limitFields(headerColumns_);
  return fields;
}

bool ImportReader::next(std::vector<std::string>& fields, const CsvLayout* layout) {
  try {
    while (reader_.next(fields)) {
      // Rows without fields are passed over, neither returned nor reported.
      if (!fields.empty()) return true;
    }
  } catch (const CsvError& error) {
    // An error with a field count is a row that is too wide, one with a field index is a cell that
    // is too long, and one with neither is text that cannot be split into rows. Nothing can be
    // read after the last kind, nor after a header that is too wide, as there is no width to hold
    // rows to.
    if (error.fields() && headerColumns_ == 0) {
      throw BadRow(error.row(), "the header has " + std::to_string(*error.fields()) + " columns; it may have at most " +
                                    std::to_string(MostHeaderColumns), false);
    }
    if (error.fields()) throw BadRow(error.row(), wrongWidthText(*error.fields(), headerColumns_));
    if (!error.field()) throw BadRow(error.row(), error.what(), false);
    const std::size_t column = *error.field();
    throw BadRow(error.row(), (layout ? layout->columnName(column) : numbered(column)) + " has " + error.what());
  }
  return false;
}

std::uint64_t checkRows(const std::string& path, int level, const catalog::LabelTable& labels,
                        UnplainValues unplainValues) {
  ImportReader reader(path);
  // A fault in the header leaves from here as a single BadRow, outside the listing below, because
  // no row can be judged without a layout.
  const CsvLayout layout(reader.header(), level, labels, unplainValues);
  std::vector<std::string> row;
  std::uint64_t entries = 0;
  std::vector<std::string> listed;
  std::uint64_t bad = 0;
  for (;;) {
    // The try block covers one row, so a bad row is noted and the loop goes on to the next. The
    // converted entry is dropped, and its warning with it: only faults matter here.
    try {
      if (!reader.next(row, &layout)) break;
      layout.entryOf(row, reader.row());
      ++entries;
    } catch (const BadRow& fault) {
      if (++bad <= BadRowsListed) listed.emplace_back(fault.what());
      if (!fault.readOn()) break;
    }
  }
  if (bad == 0) return entries;
  std::string message;
  for (const std::string& line : listed) message += (message.empty() ? "" : "\n") + line;
  // With 23 bad rows, 20 are listed and the last line reads "and 3 more bad rows".
  if (bad > listed.size()) message += "\nand " + std::to_string(bad - listed.size()) + " more bad rows";
  throw UtilityError(message);
}

std::string namingFile(const std::string& file, const std::string& message) {
  std::string named;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = message.find('\n', start);
    // On the last line end is npos, and substr cuts the oversized length down to what is left.
    // "row 3: a" and "row 5: b" on two lines become "in.csv, row 3: a" and "in.csv, row 5: b".
    named += shownText(file) + ", " + message.substr(start, end - start);
    if (end == std::string::npos) return named;
    named += '\n';
    start = end + 1;
  }
}

}  // namespace kornix::utility
