/*
 * Writes the catalogue as CSV: a header row, then one row for each entry in use or marked deleted,
 * in entry order. Both the stream and the file variants open the catalogue and end in the same
 * loop, which turns each stored field into a UTF-8 cell and counts the rows.
 */
#include "utility/catalog_export.h"

#include <algorithm>
#include <vector>

#include "console/cp437.h"
#include "utility/csv.h"
#include "utility/csv_columns.h"
#include "utility/durable_file.h"
#include "utility/utility_error.h"

namespace kornix::utility {

std::string cellOfField(std::string_view stored) {
  // Blanks and zero bytes are both padding. The length 2 is needed because the literal would
  // otherwise end at its zero byte. A field of padding alone gives an empty cell.
  const std::size_t end = stored.find_last_not_of(std::string_view(" \0", 2));
  const std::string_view kept = end == std::string_view::npos ? std::string_view{} : stored.substr(0, end + 1);
  std::string cell;
  std::size_t start = 0;
  while (start < kept.size()) {
    // Line breaks are copied as they are and only the text between them is converted. "A\r\nB"
    // goes through as A, CR, an empty piece, LF, B.
    const std::size_t lineBreak = std::min(kept.find_first_of("\r\n", start), kept.size());
    cell += console::cp437ToUtf8(kept.substr(start, lineBreak - start));
    if (lineBreak < kept.size()) cell.push_back(kept[lineBreak]);
    start = lineBreak + 1;
  }
  return cell;
}

std::uint32_t exportCatalog(OpenCatalog& catalog, std::ostream& out) {
  // The same list serves the header and every row, which keeps the columns in step.
  const std::vector<catalog::Field> fields = fieldsOfLevel(catalog.level);
  std::vector<std::string> row = {std::string(EntryColumn), std::string(StatusColumn)};
  for (const catalog::Field field : fields) row.push_back(console::cp437ToUtf8(columnName(field, catalog.labels)));
  writeCsvRecord(out, row);

  std::uint32_t exported = 0;
  onFile(catalog.where.names.dataFile, [&] {
    const std::uint32_t records = catalog.data.recordCount();
    for (std::uint32_t entry = 1; entry <= records; ++entry) {
      const catalog::CatalogRecord record = catalog.data.read(entry);
      const int status = record.status();
      // Emptied entries are skipped but the others keep their numbers, so the count returned can
      // be lower than the last number written.
      if (status != catalog::entrystatus::InUse && status != catalog::entrystatus::Deleted) continue;
      row.clear();
      row.push_back(std::to_string(entry));
      row.push_back(std::to_string(status));
      for (const catalog::Field field : fields) row.push_back(cellOfField(record.field(field)));
      writeCsvRecord(out, row);
      ++exported;
    }
  });
  return exported;
}

std::uint32_t exportCatalog(const console::DriveMap& drives, std::ostream& out) {
  OpenCatalog catalog;
  openCatalog(catalog, drives, WhenMissing::Refuse);
  return exportCatalog(catalog, out);
}

std::uint32_t exportCatalogToFile(const console::DriveMap& drives, const std::string& file) {
  OpenCatalog catalog;
  // Opened before the target is touched, so a missing catalogue leaves an existing file alone.
  openCatalog(catalog, drives, WhenMissing::Refuse);
  const std::string path = onFile(file, [&] { return drives.resolve(file, console::NameSpelling::System); });
  std::uint32_t exported = 0;
  onFile(file, [&] { writeFileDurably(path, [&](std::ostream& out) { exported = exportCatalog(catalog, out); }); });
  return exported;
}

}  // namespace kornix::utility
