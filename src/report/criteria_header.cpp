/*
 * Builds the opening lines of a search report from three tables, one for each page of fields,
 * whose order is the order of the lines. criteriaHeaderLines begins with the title, adds the
 * tables that the level calls for and closes with the empty lines. addLines makes one line from
 * each table row, and caption supplies the part before the criterion's text. Nothing is kept
 * between calls.
 */
#include "report/criteria_header.h"

#include "text/format.h"

namespace kornix::report {

namespace {

using catalog::Field;

// The criterion behind its caption, which ends in ": " at columns 17 and 18 with the default labels.
struct HeaderLine {
  Field field;
  const char* caption;   // a fixed caption, or nullptr for a label
  int indent;            // blanks before the label
  const char* mask;      // the printer's mask for a label of fixed width, or nullptr
};

// Blanks, label and ": " together fill 18 columns, as the fixed captions do: the mask of
// Renamable1 has 12 blanks, 4 places for the label and 2 for ": ".
constexpr HeaderLine PageOne[] = {
    {Field::Title, "           TITLE: ", 0, nullptr},
    {Field::Stars, "         STAR(s): ", 0, nullptr},
    {Field::Director, "        DIRECTOR: ", 0, nullptr},
    {Field::CatalogNo, "  CATALOG NUMBER: ", 0, nullptr},
    {Field::Renamable1, nullptr, 12, "            \\  \\: "},
    {Field::Value, "           VALUE: ", 0, nullptr},
};
constexpr HeaderLine PageTwo[] = {
    {Field::Renamable2, nullptr, 6, nullptr},  {Field::Renamable3, nullptr, 8, nullptr},
    {Field::Renamable4, nullptr, 11, "           \\   \\: "},
    {Field::Renamable5, nullptr, 12, nullptr}, {Field::Renamable6, nullptr, 12, nullptr},
    {Field::Renamable7, nullptr, 10, nullptr}, {Field::Renamable8, nullptr, 8, nullptr},
    {Field::Renamable9, nullptr, 8, nullptr},  {Field::Renamable10, nullptr, 8, nullptr},
};
constexpr HeaderLine PageThree[] = {
    {Field::Studio, "          STUDIO: ", 0, nullptr},
    {Field::Soundtrack, "      SOUNDTRACK: ", 0, nullptr},
    {Field::Screenplay, "      SCREENPLAY: ", 0, nullptr},
    {Field::Comment, "         COMMENT: ", 0, nullptr},
    {Field::Time, "            TIME: ", 0, nullptr},
    {Field::Renamable11, nullptr, 8, "        \\      \\: "},
};

// Counts from Renamable1 as 1, which holds only while the renamable fields follow one another in
// Field.
int renamableNumber(Field field) { return static_cast<int>(field) - static_cast<int>(Field::Renamable1) + 1; }

std::string caption(const HeaderLine& line, const catalog::LabelTable& labels, ReportForm form) {
  // Tested first, because a field with a fixed caption, such as Title, has no label number to look
  // up.
  if (line.caption) return line.caption;
  const std::string& label = labels.label(renamableNumber(line.field));
  if (line.mask && form == ReportForm::Printer) return text::formatText(line.mask, label);
  return std::string(static_cast<std::size_t>(line.indent), ' ') + label + ": ";
}

template <std::size_t N>
void addLines(const HeaderLine (&table)[N], const state::SearchCriteria& criteria, const catalog::LabelTable& labels,
              ReportForm form, std::vector<std::string>& lines) {
  for (const HeaderLine& line : table) lines.push_back(caption(line, labels, form) + criteria[line.field].text);
}

}  // namespace

std::vector<std::string> criteriaHeaderLines(const state::SearchCriteria& criteria, const catalog::LabelTable& labels,
                                             int level, ReportForm form) {
  std::vector<std::string> lines{"LISTING OF VIDEOS THAT MATCH THE FOLLOWING:", form == ReportForm::File ? " " : ""};
  addLines(PageOne, criteria, labels, form, lines);
  const LayoutLevel shape = layoutLevel(level);
  // The two tests are independent, so Professional gets both further tables: 2 + 6 + 9 + 6 lines
  // and the 4 empty ones make 27.
  if (shape != LayoutLevel::Collector) addLines(PageTwo, criteria, labels, form, lines);
  if (shape == LayoutLevel::Professional) addLines(PageThree, criteria, labels, form, lines);
  lines.insert(lines.end(), 4, std::string());
  return lines;
}

}  // namespace kornix::report
