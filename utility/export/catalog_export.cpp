/*
 * Writes the catalogue as CSV or as a web page, to a stream or to a file. The functions that take
 * a drive map open the catalogue themselves, and exportAs picks the format. In CSV each field is
 * trimmed and converted to UTF-8, guarded against being read as a formula, and appended to a row
 * that goes out in one write.
 */
#include "utility/export/catalog_export.h"

#include <array>
#include <vector>

#include "text/cp437.h"
#include "utility/csv/csv.h"
#include "utility/csv/csv_columns.h"
#include "utility/csv/formula_guard.h"
#include "utility/export/durable_file.h"
#include "utility/export/exported_entries.h"
#include "utility/html/html_export.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

// Each code page 437 byte in UTF-8, carriage return and line feed as themselves.
class CellEncoding {
 public:
  CellEncoding() {
    for (int code = 0; code < 256; ++code) {
      const auto byte = static_cast<char>(code);
      const std::string utf8 =
          code == '\r' || code == '\n' ? std::string(1, byte) : text::cp437ToUtf8(std::string_view(&byte, 1));
      Utf8& entry = utf8_[static_cast<std::size_t>(code)];
      // copy takes no more than the three bytes of the array and answers how many it took, which
      // append relies on: 0x82 (é) needs two bytes, 0xC4 (a box line) three.
      entry.length = static_cast<std::uint8_t>(utf8.copy(entry.bytes.data(), entry.bytes.size()));
    }
  }
  void append(std::string& text, unsigned char code) const {
    const Utf8& entry = utf8_[code];
    text.append(entry.bytes.data(), entry.length);
  }

 private:
  struct Utf8 {
    std::array<char, 3> bytes{};  // every character of the page lies in the Basic Multilingual Plane
    std::uint8_t length = 0;
  };
  std::array<Utf8, 256> utf8_;
};

const CellEncoding& cellEncoding() {
  // Built at the first call and shared afterwards, so the 256 conversions are done once and not
  // for each cell.
  static const CellEncoding encoding;
  return encoding;
}

}  // namespace

void appendCellOfField(std::string& cell, std::string_view stored) {
  // Trims the end only: "A B" followed by a blank and a zero byte shrinks from 5 to 3 and keeps
  // its inner blank. A field of nothing but padding appends nothing.
  std::size_t length = stored.size();
  while (length > 0 && (stored[length - 1] == ' ' || stored[length - 1] == '\0')) --length;
  const CellEncoding& encoding = cellEncoding();
  for (std::size_t i = 0; i < length; ++i) {
    const auto code = static_cast<unsigned char>(stored[i]);
    // 0x7F is left out on purpose, since code page 437 has a printable character there; it goes
    // through the table like the codes below 0x20.
    if (code >= 0x20 && code < 0x7F) {
      cell.push_back(static_cast<char>(code));  // ASCII stands for itself
    } else {
      encoding.append(cell, code);
    }
  }
}

std::string cellOfField(std::string_view stored) {
  std::string cell;
  appendCellOfField(cell, stored);
  return cell;
}

std::uint32_t exportCatalog(OpenCatalog& catalog, std::ostream& out) {
  const std::vector<FieldColumn> columns = fieldColumns(catalog.level, catalog.labels);
  std::vector<std::string> header = {std::string(EntryColumn), std::string(StatusColumn)};
  // Labels can be renamed by the user, so the header needs the formula guard as much as the data
  // does.
  for (const FieldColumn& column : columns) header.push_back(guardedCell(text::cp437ToUtf8(column.name)));
  writeCsvRecord(out, header);

  std::uint32_t exported = 0;
  std::string row;
  std::string cell;
  forEachEntry(catalog, [&](catalog::EntryNumber entry, const catalog::CatalogRecord& record) {
    // row and cell are reused to keep their memory from entry to entry, so each must be cleared
    // before it is filled.
    row.clear();
    row += std::to_string(entry);
    row += record.status() == catalog::entrystatus::InUse ? ",2" : ",9";
    for (const FieldColumn& column : columns) {
      cell.clear();
      appendCellOfField(cell, storedText(record, column.field));
      // The guard goes in before appendCsvField, so the apostrophe becomes part of the cell's
      // value and does not land in front of a quoted field.
      if (needsFormulaGuard(cell)) cell.insert(cell.begin(), '\'');
      row.push_back(',');
      appendCsvField(row, cell);
    }
    row += "\r\n";
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
    ++exported;
  });
  return exported;
}

namespace {

std::uint32_t exportAs(ExportFormat format, OpenCatalog& catalog, std::ostream& out) {
  return format == ExportFormat::Html ? exportHtml(catalog, out) : exportCatalog(catalog, out);
}

}  // namespace

std::uint32_t exportCatalog(const platform::DriveMap& drives, std::ostream& out, ExportFormat format) {
  OpenCatalog catalog;
  openCatalog(catalog, drives, WhenMissing::Refuse);
  return exportAs(format, catalog, out);
}

std::uint32_t exportCatalogToFile(const platform::DriveMap& drives, const std::string& file, ExportFormat format) {
  OpenCatalog catalog;
  // Opened before the target file is touched, so a missing catalogue leaves an existing export as
  // it was.
  openCatalog(catalog, drives, WhenMissing::Refuse);
  const std::string path = onFile(file, [&] { return drives.resolve(file, platform::NameSpelling::System); });
  std::uint32_t exported = 0;
  onFile(file, [&] {
    // The writer callback returns nothing, so the count comes out through the captured variable.
    writeFileDurably(path, [&](std::ostream& out) { exported = exportAs(format, catalog, out); });
  });
  return exported;
}

}  // namespace kornix::utility
