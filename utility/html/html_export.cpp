#include "utility/html/html_export.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "text/cp437.h"
#include "kornix_version.h"
#include "state/field_text.h"
#include "utility/csv/csv_columns.h"
#include "utility/export/catalog_export.h"
#include "utility/export/exported_entries.h"
#include "utility/html/html_page_assets.h"
#include "utility/html/html_summary.h"
#include "utility/html/html_text.h"
#include "utility/transfer_messages.h"

namespace kornix::utility {

namespace {

using catalog::Field;

// A column of the table: the field it shows (none for the entry number), its heading (UTF-8), whether its
// cells sort as numbers where they read as numbers, and its width.
struct PageColumn {
  std::optional<Field> field;
  std::string heading;
  bool numeric = false;
  std::size_t width = 0;  // in characters
};

constexpr std::size_t WidestColumn = 28;

Field yearField() { return catalog::renamableField(6); }

bool sortsAsNumber(Field field) { return field == Field::Value || field == Field::Time || field == yearField(); }

std::vector<PageColumn> pageColumns(const std::vector<FieldColumn>& fields) {
  std::vector<PageColumn> columns = {{std::nullopt, std::string(EntryColumn), true, 8}};
  for (const FieldColumn& column : fields) {
    PageColumn page{column.field, text::cp437ToUtf8(column.name), sortsAsNumber(column.field), 0};
    // A heading takes its bold letters and the sort arrow beside them.
    page.width = std::max(column.name.size() + 3, std::min(catalog::fieldLocation(column.field).width, WidestColumn));
    columns.push_back(std::move(page));
  }
  return columns;
}

std::string headingOf(const std::vector<FieldColumn>& fields, Field field) {
  const auto found = std::ranges::find(fields, field, &FieldColumn::field);
  return found == fields.end() ? "" : text::cp437ToUtf8(found->name);
}

std::string trimmedCell(std::string_view stored) {
  std::string cell = cellOfField(stored);
  cell.erase(0, cell.find_first_not_of(" \r\n"));
  cell.erase(cell.find_last_not_of(" \r\n") + 1);
  return cell;
}

// The head, the summary, the search box and the table's headings.
std::string pageStart(const OpenCatalog& catalog, const std::vector<PageColumn>& columns,
                      const CollectionSummary& summary) {
  const std::string name = htmlText(text::cp437ToUtf8(catalog.where.names.dataFile));
  const std::string totals = entriesText(summary.entries(), std::to_string(summary.entries())) + ", total value " +
                             moneyText(summary.totalValue());
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      // Nothing is fetched from anywhere: the page holds all it shows.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "script-src 'unsafe-inline'\">\n"
      "<meta name=\"generator\" content=\"kornix-utility " + std::string(KornixVersion) + "\">\n"
      "<title>" + name + ": film and video tape catalog</title>\n<style>" + std::string(PageStyle) +
      "</style>\n"
      // Said before the table is read, so that the browser leaves the rows to the script instead of laying them out.
      "<script>document.documentElement.className = 'js';</script>\n</head>\n<body>\n<header>\n<h1>" + name +
      "</h1>\n<p class=\"lead\">" + htmlText(totals) + "</p>\n</header>\n";
  if (const std::string figures = summary.figures(); !figures.empty()) {
    page += "<section class=\"summary\" aria-label=\"Summary\">\n" + figures + "</section>\n";
  }
  page +=
      "<form class=\"search\" role=\"search\" hidden>\n<label for=\"filter\">Search every field</label>\n"
      "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\">\n</form>\n"
      "<p id=\"shown\" class=\"shown\" role=\"status\">" + htmlText(totals) + "</p>\n"
      "<div class=\"table-wrap\">\n<table id=\"entries\">\n<caption>The entries of " + name + "</caption>\n<colgroup>";
  for (const PageColumn& column : columns) page += "<col style=\"width:" + std::to_string(column.width + 2) + "ch\">";
  page += "</colgroup>\n<thead>\n<tr>";
  for (std::size_t c = 0; c < columns.size(); ++c) {
    page += "<th scope=\"col\"";
    if (columns[c].numeric) page += " data-type=\"number\"";
    if (c == 0) page += " aria-sort=\"ascending\"";  // the rows come in entry order
    page += '>';
    page += htmlText(columns[c].heading);
    page += "</th>";
  }
  return page + "</tr>\n</thead>\n<tbody>\n";
}

std::string pageEnd() {
  return "</tbody>\n</table>\n</div>\n<p id=\"more\" class=\"more\" hidden></p>\n<script>" + std::string(PageScript) +
         "</script>\n</body>\n</html>\n";
}

void appendNumber(std::string& text, double value) {
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, written.ptr);
}

}  // namespace

std::uint32_t exportHtml(OpenCatalog& catalog, std::ostream& out) {
  const std::vector<FieldColumn> fields = fieldColumns(catalog.level, catalog.labels);
  const std::vector<PageColumn> columns = pageColumns(fields);

  // The summary stands above the table, so a first reading gathers it and a second one writes the rows.
  CollectionSummary summary(headingOf(fields, Field::Director), headingOf(fields, yearField()));
  const bool hasYear = !headingOf(fields, yearField()).empty();
  forEachEntry(catalog, [&](catalog::EntryNumber, const catalog::CatalogRecord& record) {
    if (record.status() != catalog::entrystatus::InUse) return;
    summary.add(trimmedCell(storedText(record, Field::Title)), trimmedCell(storedText(record, Field::Director)),
                hasYear ? trimmedCell(storedText(record, yearField())) : "", state::valueOf(record));
  });

  const std::string start = pageStart(catalog, columns, summary);
  out.write(start.data(), static_cast<std::streamsize>(start.size()));
  std::uint32_t written = 0;
  std::string row;
  std::string cell;
  forEachEntry(catalog, [&](catalog::EntryNumber entry, const catalog::CatalogRecord& record) {
    if (record.status() != catalog::entrystatus::InUse) return;
    row = "<tr";
    if (const double value = state::valueOf(record); value != 0) {
      row += " data-value=\"";
      appendNumber(row, value);
      row += '"';
    }
    // A line break after each cell keeps the cells apart in the row's text, which the page's search reads.
    row += "><td>" + std::to_string(entry) + "</td>\n";
    for (std::size_t c = 1; c < columns.size(); ++c) {
      cell.clear();
      appendCellOfField(cell, storedText(record, *columns[c].field));
      row += *columns[c].field == Field::Value ? "<td class=\"n\">" : "<td>";
      appendHtmlText(row, cell);
      row += "</td>\n";
    }
    row += "</tr>\n";
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
    ++written;
  });
  const std::string end = pageEnd();
  out.write(end.data(), static_cast<std::streamsize>(end.size()));
  return written;
}

bool namesWebPage(std::string_view file) {
  const std::size_t dot = file.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string extension(file.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == "htm" || extension == "html";
}

}  // namespace kornix::utility
