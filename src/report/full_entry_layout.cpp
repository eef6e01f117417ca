#include "report/full_entry_layout.h"

#include "console/format.h"

namespace kornix::report {

namespace {

using catalog::Field;

// Label n followed by ": " and the field, behind `indent` blanks.
std::string labelled(const ReportedEntry& entry, int indent, int n, Field field) {
  return std::string(static_cast<std::size_t>(indent), ' ') + entry.label(n) + ": " + entry.text(field);
}

// A label of fixed width: through its mask on the printer, as held in the file (which is the same width).
std::string fixedLabel(const ReportedEntry& entry, ReportForm form, std::string_view mask, int indent, int n) {
  if (form == ReportForm::Printer) return console::formatText(mask, entry.label(n));
  return std::string(static_cast<std::size_t>(indent), ' ') + entry.label(n) + ": ";
}

std::string catalogLine(const ReportedEntry& entry, ReportForm form) {
  const std::string number = console::plainNumber(entry.entryNumber);
  const std::string& value = entry.text(Field::Value);
  if (form == ReportForm::File) {
    return "  CATALOG #: " + entry.text(Field::CatalogNo) + "    ENTRY NUMBER: " + number + "    VALUE: $" + value;
  }
  std::string line = "  CATALOG #: " + entry.text(Field::CatalogNo) + "  ENTRY #: " + number;
  if (console::readNumber(value) > 0) line += "          VALUE: $" + value;
  return line;
}

void addPageOne(const ReportedEntry& entry, ReportForm form, std::vector<std::string>& lines) {
  lines.push_back(leadingText(entry, Field::Title, 38) + " - " + leadingText(entry, Field::Stars, 38));
  lines.emplace_back();
  lines.push_back("   DIRECTOR: " + entry.text(Field::Director) + (form == ReportForm::File ? std::string(16, ' ') : ""));
  lines.push_back(fixedLabel(entry, form, "       \\  \\: ", 7, 1) + entry.text(Field::Renamable1));
  lines.push_back(catalogLine(entry, form));
}

void addPageTwo(const ReportedEntry& entry, ReportForm form, std::vector<std::string>& lines) {
  const bool printer = form == ReportForm::Printer;
  lines.push_back(labelled(entry, 7, 5, Field::Renamable5) + (printer ? "         " : "       ") + entry.label(6) +
                  ": " + entry.text(Field::Renamable6) + (printer ? "    " : "      ") + entry.label(7) + ": " +
                  entry.text(Field::Renamable7));
  lines.push_back(labelled(entry, 1, 2, Field::Renamable2));
  lines.push_back(labelled(entry, 3, 3, Field::Renamable3));
  lines.push_back(fixedLabel(entry, form, "      \\   \\: ", 6, 4) + entry.text(Field::Renamable4));
  lines.push_back(labelled(entry, 3, 8, Field::Renamable8));
  lines.push_back(labelled(entry, 3, 9, Field::Renamable9));
  lines.push_back(labelled(entry, 3, 10, Field::Renamable10));
}

void addPageThree(const ReportedEntry& entry, ReportForm form, std::vector<std::string>& lines) {
  lines.push_back("     STUDIO: " + entry.text(Field::Studio));
  lines.push_back(" SOUNDTRACK: " + entry.text(Field::Soundtrack));
  lines.push_back(" SCREENPLAY: " + entry.text(Field::Screenplay));
  lines.push_back(fixedLabel(entry, form, "   \\      \\: ", 3, 11) + entry.text(Field::Renamable11));
  lines.push_back("    COMMENT: " + entry.text(Field::Comment));
  lines.push_back("       TIME: " + entry.text(Field::Time));
}

}  // namespace

std::vector<std::string> fullEntryLines(const ReportedEntry& entry, ReportForm form) {
  std::vector<std::string> lines;
  addPageOne(entry, form, lines);
  const LayoutLevel level = layoutLevel(entry.level);
  if (level != LayoutLevel::Collector) addPageTwo(entry, form, lines);
  if (level == LayoutLevel::Professional) addPageThree(entry, form, lines);
  lines.push_back(HyphenLine);
  return lines;
}

}  // namespace kornix::report
