// A fuzzed CSV that kornix-utility's import takes, into an empty catalogue of a level whose labels are at their
// defaults, blank, repeating one another or other columns' names (the first byte of the input says which; the
// rest is the CSV file), must come back out of its export under header names that are neither empty nor
// repeated, and that export must import into an empty catalogue of the level with its default labels, whose
// own export then holds the same rows. No cell of the export begins as a spreadsheet's formula does, but for a
// plain number.
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/control_file.h"
#include "platform/drive_map.h"
#include "fuzz_files.h"
#include "utility/csv/csv.h"
#include "utility/export/catalog_export.h"
#include "utility/import/catalog_import.h"
#include "utility/utility_error.h"

namespace {

using namespace kornix;
namespace fs = std::filesystem;

constexpr std::array<int, 4> Levels = {1, 3, 5, 0};
const platform::DriveMap Here;

using Labels = std::vector<std::pair<int, std::string>>;  // each text fits its label's width
const std::array<Labels, 4> LabelSchemes = {{
    {},
    {{1, "    "}, {2, " "}, {5, "  "}, {11, "    "}},
    {{1, "TIME"}, {2, "GUEST"}, {3, "guest"}, {4, "TITLE"}, {7, "ENTRY"}, {11, "VALUE"}},
    {{1, "TYPE"}, {3, "NOTE"}, {8, "REVIEW-2"}, {9, "REVIEW-1"}, {10, "LOCATION"}},
}};

void makeEmptyCatalogue(int level, const Labels& labels) {
  catalog::ControlFile control;
  control.open("VIDEOS.KXR");
  control.setLevel(level);
  for (const auto& [number, text] : labels) control.setLabel(number, text);
}

std::string upperCase(std::string text) {
  for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

// The CSV's rows but its header, whose names follow the labels.
std::string rowsAfterTheHeader(const fs::path& csv) {
  const fuzz::Bytes bytes = fuzz::readFile(csv);
  const std::string text(bytes.begin(), bytes.end());
  return text.substr(text.find("\r\n"));
}

// Whether a spreadsheet could take the cell for a formula: it begins with =, +, -, @, a tab or a carriage return
// and is not a plain number such as -5 or +12.50.
bool readAsFormula(const std::string& cell) {
  if (cell.empty() || std::string_view("=+-@\t\r").find(cell.front()) == std::string_view::npos) return false;
  if (cell.front() != '+' && cell.front() != '-') return true;
  const std::size_t point = cell.find('.');
  const std::string digits = cell.substr(1, point == std::string::npos ? std::string::npos : point - 1) +
                             (point == std::string::npos ? "" : cell.substr(point + 1));
  return digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fuzz::InEmptyScratchDirectory scratch;
  const int level = Levels[data[0] & 3];
  makeEmptyCatalogue(level, LabelSchemes[(data[0] >> 2) & 3]);
  fuzz::writeFile("IN.CSV", fuzz::Bytes(data + 1, data + size));
  utility::ImportResult imported;
  try {
    imported = utility::importCatalog(Here, "IN.CSV");
  } catch (const utility::UtilityError&) {
    return 0;
  }
  if (imported.entries == 0) return 0;  // a file of no rows creates no catalogue to export
  const fs::path exported = fs::absolute("OUT.CSV");
  fuzz::require(utility::exportCatalogToFile(Here, exported.string()) >= imported.entries);

  std::ifstream in(exported, std::ios::binary);
  utility::CsvReader reader(in);
  std::vector<std::string> header;
  fuzz::require(reader.next(header));
  std::set<std::string> names;
  for (const std::string& name : header) fuzz::require(!name.empty() && names.insert(upperCase(name)).second);
  for (std::vector<std::string> row; reader.next(row);) {
    for (const std::string& cell : row) fuzz::require(!readAsFormula(cell));
  }
  for (const std::string& name : header) fuzz::require(!readAsFormula(name));

  const fs::path first = fs::current_path();
  fs::create_directory("again");
  fs::current_path("again");
  makeEmptyCatalogue(level, {});
  const utility::ImportResult again = utility::importCatalog(Here, exported.string());
  const fs::path exportedAgain = fs::absolute("OUT.CSV");
  utility::exportCatalogToFile(Here, exportedAgain.string());
  fs::current_path(first);
  fuzz::require(again.entries == imported.entries);
  fuzz::require(rowsAfterTheHeader(exportedAgain) == rowsAfterTheHeader(exported));
  return 0;
}
