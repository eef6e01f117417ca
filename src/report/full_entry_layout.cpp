/*
 * Lays out one entry in full and hands it to a sink line by line. forEachFullEntryLine runs the
 * page functions that the level calls for, and these fill the single line buffer that EntryLines
 * owns. Asking for the next line sends the one before it, so a page function may go on appending
 * to a line until it asks for another. fullEntryLines collects the same lines into a vector.
 */
#include "report/full_entry_layout.h"

#include "text/format.h"

namespace kornix::report {

namespace {

using catalog::Field;

// Only the starting capacity of the buffer; a longer line still fits, at the cost of an
// allocation.
constexpr std::size_t LongestLine = 80;

// The lines of the entry as they are made, in one string: each goes to the sink when the next one begins and
// the last when the entry is done.
class EntryLines {
 public:
  // Keeps a reference to the sink, which must therefore outlive this object.
  explicit EntryLines(const LineSink& sink) : sink_(sink) { line_.reserve(LongestLine); }

  // A new line of the entry, beginning with `start`.
  std::string& next(std::string_view start = {}) {
    // The finished line has to go out before assign() overwrites the buffer. Each reference that
    // next() returned earlier names this same buffer, so it must not be used for the old line any
    // more.
    done();
    open_ = true;
    return line_.assign(start);
  }
  void done() {
    // Sends nothing before the first line or when called twice in a row; an empty line that was
    // begun is still sent.
    if (open_) sink_(line_);
    open_ = false;
  }

 private:
  const LineSink& sink_;
  std::string line_;
  bool open_ = false;
};

// `indent` blanks, label n, ": " and the field.
void appendLabelled(std::string& line, const ReportedEntry& entry, int indent, int n, Field field) {
  line.append(static_cast<std::size_t>(indent), ' ');
  line += entry.label(n);
  line += ": ";
  line += entry.text(field);
}

// A label of fixed width: through its mask on the printer, as held in the file (which is the same width).
void appendFixedLabel(std::string& line, const ReportedEntry& entry, ReportForm form, std::string_view mask,
                      int indent, int n) {
  if (form == ReportForm::Printer) {
    line += text::formatText(mask, entry.label(n));
    // The mask already holds the blanks before the label and the ": " after it, so the steps below
    // would add them twice.
    return;
  }
  line.append(static_cast<std::size_t>(indent), ' ');
  line += entry.label(n);
  line += ": ";
}

void addCatalogLine(const ReportedEntry& entry, ReportForm form, EntryLines& lines) {
  std::string& line = lines.next("  CATALOG #: ");
  line += entry.text(Field::CatalogNo);
  const std::string& value = entry.text(Field::Value);
  if (form == ReportForm::File) {
    line += "    ENTRY NUMBER: ";
    line += text::plainNumber(entry.entryNumber);
    line += "    VALUE: $";
    line += value;
    return;
  }
  line += "  ENTRY #: ";
  line += text::plainNumber(entry.entryNumber);
  // On the printer the value appears only when it reads as a number above 0.
  if (text::readNumber(value) > 0) {
    line += "          VALUE: $";
    line += value;
  }
}

void addPageOne(const ReportedEntry& entry, ReportForm form, EntryLines& lines) {
  // Two names of 38 characters and " - " make 79, the width of the hyphen line.
  std::string& names = lines.next();
  appendLeading(names, entry, Field::Title, 38);
  names += " - ";
  appendLeading(names, entry, Field::Stars, 38);
  lines.next();
  std::string& director = lines.next("   DIRECTOR: ");
  director += entry.text(Field::Director);
  if (form == ReportForm::File) director.append(16, ' ');
  std::string& note = lines.next();
  appendFixedLabel(note, entry, form, "       \\  \\: ", 7, 1);
  note += entry.text(Field::Renamable1);
  addCatalogLine(entry, form, lines);
}

// The blanks before each label bring its field to column 14, as on the other pages: label 2 has 1
// blank, 10 characters and ": ", label 3 has 3, 8 and 2.
void addPageTwo(const ReportedEntry& entry, ReportForm form, EntryLines& lines) {
  const bool printer = form == ReportForm::Printer;
  std::string& kinds = lines.next();
  appendLabelled(kinds, entry, 7, 5, Field::Renamable5);
  // The blanks differ by form but add up to 13 in both, 9 + 4 or 7 + 6, so only field 6 shifts, by
  // two columns, and field 7 stays in place.
  appendLabelled(kinds, entry, printer ? 9 : 7, 6, Field::Renamable6);
  appendLabelled(kinds, entry, printer ? 4 : 6, 7, Field::Renamable7);
  appendLabelled(lines.next(), entry, 1, 2, Field::Renamable2);
  appendLabelled(lines.next(), entry, 3, 3, Field::Renamable3);
  std::string& other = lines.next();
  appendFixedLabel(other, entry, form, "      \\   \\: ", 6, 4);
  other += entry.text(Field::Renamable4);
  // Label and field are both taken from the same number, which keeps them paired.
  for (const int review : {8, 9, 10}) appendLabelled(lines.next(), entry, 3, review, catalog::renamableField(review));
}

void addPageThree(const ReportedEntry& entry, ReportForm form, EntryLines& lines) {
  lines.next("     STUDIO: ") += entry.text(Field::Studio);
  lines.next(" SOUNDTRACK: ") += entry.text(Field::Soundtrack);
  lines.next(" SCREENPLAY: ") += entry.text(Field::Screenplay);
  std::string& location = lines.next();
  appendFixedLabel(location, entry, form, "   \\      \\: ", 3, 11);
  location += entry.text(Field::Renamable11);
  lines.next("    COMMENT: ") += entry.text(Field::Comment);
  lines.next("       TIME: ") += entry.text(Field::Time);
}

}  // namespace

void forEachFullEntryLine(const ReportedEntry& entry, ReportForm form, const LineSink& sink) {
  EntryLines lines(sink);
  addPageOne(entry, form, lines);
  const LayoutLevel level = layoutLevel(entry.level);
  if (level != LayoutLevel::Collector) addPageTwo(entry, form, lines);
  if (level == LayoutLevel::Professional) addPageThree(entry, form, lines);
  lines.next(HyphenLine);
  // The hyphen line has no successor to push it out, so it is sent here; EntryLines does not send
  // it when destroyed.
  lines.done();
}

std::vector<std::string> fullEntryLines(const ReportedEntry& entry, ReportForm form) {
  // Pages of 5, 7 and 6 lines and the hyphen line.
  constexpr std::size_t MostLines = 19;
  std::vector<std::string> lines;
  lines.reserve(MostLines);
  // Each line is copied, since the buffer behind the view is reused for the next one.
  forEachFullEntryLine(entry, form, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

}  // namespace kornix::report
