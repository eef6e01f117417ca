#include "utility/catalog_export.h"

#include <array>
#include <vector>

#include "console/cp437.h"
#include "utility/csv.h"
#include "utility/csv_columns.h"
#include "utility/durable_file.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

// Each code page 437 byte in UTF-8, carriage return and line feed as themselves.
class CellEncoding {
 public:
  CellEncoding() {
    for (int code = 0; code < 256; ++code) {
      const auto byte = static_cast<char>(code);
      utf8_[static_cast<std::size_t>(code)] =
          code == '\r' || code == '\n' ? std::string(1, byte) : console::cp437ToUtf8(std::string_view(&byte, 1));
    }
  }
  const std::string& operator[](unsigned char code) const { return utf8_[code]; }

 private:
  std::array<std::string, 256> utf8_;
};

const CellEncoding& cellEncoding() {
  static const CellEncoding encoding;
  return encoding;
}

std::string_view storedText(const catalog::CatalogRecord& record, catalog::Field field) {
  const catalog::FieldLocation& location = catalog::fieldLocation(field);
  const auto bytes = record.part(location.part).bytes().subspan(location.offset, location.width);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

void appendCellOfField(std::string& cell, std::string_view stored) {
  const std::size_t end = stored.find_last_not_of(std::string_view(" \0", 2));
  if (end == std::string_view::npos) return;
  const CellEncoding& encoding = cellEncoding();
  for (const char c : stored.substr(0, end + 1)) cell += encoding[static_cast<unsigned char>(c)];
}

std::string cellOfField(std::string_view stored) {
  std::string cell;
  appendCellOfField(cell, stored);
  return cell;
}

std::uint32_t exportCatalog(OpenCatalog& catalog, std::ostream& out) {
  const std::vector<FieldColumn> columns = fieldColumns(catalog.level, catalog.labels);
  std::vector<std::string> header = {std::string(EntryColumn), std::string(StatusColumn)};
  for (const FieldColumn& column : columns) header.push_back(console::cp437ToUtf8(column.name));
  writeCsvRecord(out, header);

  std::uint32_t exported = 0;
  onFile(catalog.where.names.dataFile, [&] {
    const std::uint32_t records = catalog.data.recordCount();
    catalog::CatalogRecord record;
    std::string row;
    std::string cell;
    for (std::uint32_t entry = 1; entry <= records; ++entry) {
      catalog.data.readInto(entry, record);
      const int status = record.status();
      if (status != catalog::entrystatus::InUse && status != catalog::entrystatus::Deleted) continue;
      row.clear();
      row += std::to_string(entry);
      row += status == catalog::entrystatus::InUse ? ",2" : ",9";
      for (const FieldColumn& column : columns) {
        cell.clear();
        appendCellOfField(cell, storedText(record, column.field));
        row.push_back(',');
        appendCsvField(row, cell);
      }
      row += "\r\n";
      out.write(row.data(), static_cast<std::streamsize>(row.size()));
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
  openCatalog(catalog, drives, WhenMissing::Refuse);
  const std::string path = onFile(file, [&] { return drives.resolve(file, console::NameSpelling::System); });
  std::uint32_t exported = 0;
  onFile(file, [&] { writeFileDurably(path, [&](std::ostream& out) { exported = exportCatalog(catalog, out); }); });
  return exported;
}

}  // namespace kornix::utility
