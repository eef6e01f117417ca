/*
 * Helpers that turn what a scripted run leaves behind, files and screen dumps, into lines, sheets,
 * rows and entry numbers that tests can compare.
 */
#include "search/search_scenario.h"

#include <fstream>
#include <iterator>

#include "text/cp437.h"

namespace kornix::testing {

namespace {

// Gives one part more than there are separators, empty ones included; an empty text gives one
// empty part.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size()) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

}  // namespace

state::Platform withPrinterFile() {
  state::Platform platform;
  platform.printerDestination = "PRN.TXT";
  return platform;
}

std::string fileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Drops only the empty part after a final CR LF, so an empty line before it still counts.
std::vector<std::string> crLfLines(const std::string& text) {
  std::vector<std::string> lines = split(text, "\r\n");
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> sheets(const std::string& printed) { return split(printed, "\f"); }

// Rows count from 1, and a missing row throws. In CP437 one byte is one column, so substr offsets
// are columns less one; the padding restores trailing blanks.
std::string dumpRow(const std::string& dump, int n) {
  const std::vector<std::string> rows = split(dump, "\n");
  std::string row = text::utf8ToCp437(rows.at(static_cast<std::size_t>(n - 1)));
  row.resize(80, ' ');
  return row;
}

// Stops at the first dump that shows no entry instead of skipping it, so later dumps are ignored.
std::vector<int> shownEntries(const std::vector<std::string>& dumps) {
  std::vector<int> entries;
  for (const std::string& dump : dumps) {
    if (dump.find("Push ESC, F1, or any other") != std::string::npos) break;
    if (dump.find("NO OTHER MATCHES FOUND") != std::string::npos) break;
    const std::string row = dumpRow(dump, 1);
    if (row.substr(59, 8) != " ENTRY: " || row.substr(67, 10).find_first_not_of(' ') == std::string::npos) break;
    entries.push_back(std::stoi(row.substr(67, 10)));
  }
  return entries;
}

}  // namespace kornix::testing
