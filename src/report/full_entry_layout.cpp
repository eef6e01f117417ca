#include "report/full_entry_layout.h"

#include "console/format.h"

namespace kornix::report {

namespace {

using catalog::Field;

// Label n followed by ": " and the field, behind `indent` blanks.
std::string labelled(const ReportedEntry& entry, int indent, int n, Field field) {
  return std::string(static_cast<std::size_t>(indent), ' ') + entry.label(n) + ": " + entry.text(field);
}

// The first characters of the field, padded with blanks when it is shorter.
std::string leading(const ReportedEntry& entry, Field field, std::size_t width) {
  std::string text = entry.text(field).substr(0, width);
  text.resize(width, ' ');
  return text;
}

void addPageOne(const ReportedEntry& entry, std::vector<std::string>& lines) {
  lines.push_back(leading(entry, Field::Title, 38) + " - " + leading(entry, Field::Stars, 38));
  lines.emplace_back();
  lines.push_back("   DIRECTOR: " + entry.text(Field::Director));
  lines.push_back(console::formatText("       \\  \\: ", entry.label(1)) + entry.text(Field::Renamable1));
  std::string catalogLine = "  CATALOG #: " + entry.text(Field::CatalogNo) + "  ENTRY #: " +
                            console::plainNumber(entry.entryNumber);
  const std::string& value = entry.text(Field::Value);
  if (console::readNumber(value) > 0) catalogLine += "          VALUE: $" + value;
  lines.push_back(std::move(catalogLine));
}

void addPageTwo(const ReportedEntry& entry, std::vector<std::string>& lines) {
  lines.push_back(labelled(entry, 7, 5, Field::Renamable5) + "         " + entry.label(6) + ": " +
                  entry.text(Field::Renamable6) + "    " + entry.label(7) + ": " + entry.text(Field::Renamable7));
  lines.push_back(labelled(entry, 1, 2, Field::Renamable2));
  lines.push_back(labelled(entry, 3, 3, Field::Renamable3));
  lines.push_back(console::formatText("      \\   \\: ", entry.label(4)) + entry.text(Field::Renamable4));
  lines.push_back(labelled(entry, 3, 8, Field::Renamable8));
  lines.push_back(labelled(entry, 3, 9, Field::Renamable9));
  lines.push_back(labelled(entry, 3, 10, Field::Renamable10));
}

void addPageThree(const ReportedEntry& entry, std::vector<std::string>& lines) {
  lines.push_back("     STUDIO: " + entry.text(Field::Studio));
  lines.push_back(" SOUNDTRACK: " + entry.text(Field::Soundtrack));
  lines.push_back(" SCREENPLAY: " + entry.text(Field::Screenplay));
  lines.push_back(console::formatText("   \\      \\: ", entry.label(11)) + entry.text(Field::Renamable11));
  lines.push_back("    COMMENT: " + entry.text(Field::Comment));
  lines.push_back("       TIME: " + entry.text(Field::Time));
}

}  // namespace

std::vector<std::string> fullEntryPrinterLines(const ReportedEntry& entry) {
  std::vector<std::string> lines;
  addPageOne(entry, lines);
  const LayoutLevel level = layoutLevel(entry.level);
  if (level != LayoutLevel::Collector) addPageTwo(entry, lines);
  if (level == LayoutLevel::Professional) addPageThree(entry, lines);
  lines.push_back(HyphenLine);
  return lines;
}

}  // namespace kornix::report
