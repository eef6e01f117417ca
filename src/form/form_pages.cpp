/*
 * Draws the three pages of the entry form: frames, title row, hints and field contents.
 * drawFormPage sets the cursor, then draws the page unless it already stands on its own display
 * page; the pageDrawn flags in the form state record that. Frames are laid down first with fill
 * characters, and the contents from the grid are written over them. Colours are state of the
 * screen, so helpers that change them go back to normal colours, markerColours excepted.
 */
#include "form/form_pages.h"

#include <string>

#include "form/field_slots.h"
#include "form/form_legend.h"
#include "form/glyphs.h"
#include "text/format.h"

namespace kornix::form {

namespace {

using catalog::Field;

constexpr int TitleRowLength = 75;
constexpr int FormTitleColumn = 18;
constexpr int HintColumn = 50;
constexpr int CatalogNoTrailingBlanks = 25;
const std::string PageDownHint = " PgDn - NEXT PAGE     ";
const std::string PageUpHint = " PgUp - PREVIOUS PAGE ";

// The renamable field's number, 1 to 11, or 0 for a field with a fixed label.
int renamableNumber(Field field) {
  // Counts from Renamable1, which gives 1; this needs the renamable fields to be consecutive in
  // Field.
  const int n = static_cast<int>(field) - static_cast<int>(Field::Renamable1) + 1;
  return n >= 1 && n <= catalog::LabelTable::Count ? n : 0;
}

// The label written from column 1: a renamable field's label has its fixed width already (labels 1, 4 and 11
// thus read as through their masks of 4, 5 and 8 characters), followed by one blank.
std::string labelOf(const FieldSlot& slot, const catalog::LabelTable& labels) {
  if (const int n = renamableNumber(slot.field)) return labels.label(n) + " ";
  switch (slot.field) {
    case Field::Title: return "TITLE ";
    case Field::Stars: return "STAR(s) ";
    case Field::Director: return "DIRECTOR ";
    case Field::CatalogNo: return "CATALOG NO. ";
    case Field::Value: return "VALUE ";
    case Field::Studio: return "STUDIO ";
    case Field::Soundtrack: return "SOUNDTRACK ";
    case Field::Screenplay: return "SCREENPLAY ";
    case Field::Comment: return "COMMENT ";
    default: return "TIME ";
  }
}

std::string character(std::uint8_t code) { return std::string(1, static_cast<char>(code)); }

void markerColours(state::ProgramState& state) {
  state.screen().setColors(state.settings.markerColour, state.settings.background);
}

// The frame of one field: label, markers and the value area of fill characters.
void drawFieldLine(state::ProgramState& state, const FieldSlot& slot) {
  // Everything after the label follows the write position, so the label's length decides where the
  // value area starts: TITLE and its blank fill columns 1 to 6, the marker takes 7 and the cells
  // start at 8. paintPageValues uses firstColumn instead, so label and slot must agree.
  terminal::Screen& screen = state.screen();
  state.normalColours();
  screen.locate(slot.row, 1);
  screen.write(shownText(labelOf(slot, state.catalog.labels)));
  markerColours(state);
  screen.write(character(LeftMarker));
  state.normalColours();
  if (slot.field == Field::Value) screen.write("$");
  screen.write(std::string(static_cast<std::size_t>(slot.width()), static_cast<char>(FillCharacter)));
  markerColours(state);
  screen.write(character(RightMarker));
  state.normalColours();
  if (slot.field == Field::CatalogNo) screen.write(std::string(CatalogNoTrailingBlanks, ' '));
}

void drawTitleRow(state::ProgramState& state) {
  state.normalColours();
  clearToTitleRow(state);
  if (state.form.mode() != state::FormMode::CriteriaEntry) writeEntryNumber(state);
}

void writeHint(state::ProgramState& state, int row, const std::string& hint) {
  state.inverseColours();
  state.screen().locate(row, HintColumn);
  state.screen().write(hint);
  state.normalColours();
}

// Modes in which a newly drawn page 2 or 3 shows the contents of its fields: all but the search screen.
bool paintsValuesWhenDrawn(state::FormMode mode) {
  // The comparison relies on the result modes standing at or after SearchHit in FormMode.
  return mode == state::FormMode::NewEntry || mode == state::FormMode::EditEntry ||
         static_cast<int>(mode) >= static_cast<int>(state::FormMode::SearchHit);
}

// Shows the page's display page; true when the page is there already and need not be drawn.
bool showDisplayPage(state::ProgramState& state, int page) {
  // False forces a full redraw, since the one page holds whichever form page was drawn last.
  if (state.settings.singlePageMode) return false;
  state.screen().setPages(page, page);
  return state.form.pageDrawn(page);
}

void drawFieldLines(state::ProgramState& state, int page) {
  for (const FieldSlot& slot : slotsOfPage(page)) drawFieldLine(state, slot);
}

void drawFirstPage(state::ProgramState& state) {
  // Set before the early return, so going back to a page already drawn also resets the cursor.
  state.form.cursor = firstCellOf(1);
  if (showDisplayPage(state, 1)) return;
  drawTitleRow(state);
  writeLegend(state);
  state.form.setPageDrawn(1, true);
  drawFieldLines(state, 1);
  if (levelHasPage(state.catalog.level, 2)) writeHint(state, 17, PageDownHint);
}

void drawLaterPage(state::ProgramState& state, int page) {
  // Read at the start because the flag is set further down, and the test on repainting needs its
  // earlier value.
  const bool drawnBefore = state.form.pageDrawn(page);
  if (showDisplayPage(state, page)) return;
  drawTitleRow(state);
  drawFieldLines(state, page);
  // On a first visit in single-page mode the values are painted here; on a later one they are left
  // to paintPageHeader, which paints them in that mode.
  const bool repaintedByHeader = drawnBefore && state.settings.singlePageMode;
  if (!repaintedByHeader && paintsValuesWhenDrawn(state.form.mode())) paintPageValues(state, page);
  state.form.setPageDrawn(page, true);
  writeHint(state, 17, PageUpHint);
  if (page == 2 && levelHasPage(state.catalog.level, 3)) writeHint(state, 18, PageDownHint);
}

}  // namespace

void drawFormPage(state::ProgramState& state, int page) {
  if (page == 1) return drawFirstPage(state);
  state.form.cursor = firstCellOf(page);
  // Comes before drawLaterPage selects the display page, so the number goes to the page written to
  // until then.
  if (page == 2) writeEntryNumber(state);
  drawLaterPage(state, page);
}

// Erases nothing behind the text: after a field became shorter, its old characters stay unless
// fill characters were drawn first.
void paintPageValues(state::ProgramState& state, int page) {
  terminal::Screen& screen = state.screen();
  state.inverseColours();
  for (const FieldSlot& slot : slotsOfPage(page)) {
    screen.locate(slot.row, slot.firstColumn);
    screen.write(shownText(slotText(state.form.grid, slot)));
  }
  state.normalColours();
}

void paintPageHeader(state::ProgramState& state, int page) {
  terminal::Screen& screen = state.screen();
  state.normalColours();
  const auto firstPage = slotsOfPage(1);
  // Counts on TITLE, STAR(s) and DIRECTOR being the first slots of page 1. Their rows are reused
  // here, so the slots of the later pages must leave them free.
  const std::size_t lines = page == 2 ? 2 : 3;
  for (const FieldSlot& slot : firstPage.first(lines)) {
    screen.locate(slot.row, 1);
    screen.write(shownText(labelOf(slot, state.catalog.labels)) + character(LeftMarker) +
                 std::string(static_cast<std::size_t>(slot.width()), static_cast<char>(FillCharacter)) +
                 character(RightMarker));
    screen.locate(slot.row, slot.firstColumn);
    screen.write(shownText(slotText(state.form.grid, slot)));
  }
  if (state.settings.singlePageMode) paintPageValues(state, page);
}

void clearToTitleRow(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  screen.clear();
  // No position is set, so the pattern relies on clear leaving the write position at the top left.
  screen.write(std::string(TitleRowLength, static_cast<char>(HeaderBlock)));
  screen.locate(1, FormTitleColumn);
  screen.write(state.form.formTitle);
}

void writeEntryNumber(state::ProgramState& state) {
  state.screen().locate(1, 60);
  state.screen().write(text::formatNumber(" ENTRY: #########,", state.catalog.entryNumber));
}

void writeHeaderPattern(state::ProgramState& state) {
  state.screen().locate(1, 1);
  state.screen().write(std::string(6, static_cast<char>(HeaderBlock)));
}

}  // namespace kornix::form
