/*
 * Writes the function-key legend of page 1: writeLegend picks a list by mode, then writes each
 * text at its own column in inverse colours and goes back to normal colours. A mode no branch
 * names gets the new-entry legend. The gaps between the texts are not written, so whatever stood
 * there remains unless it is blanked first.
 */
#include "form/form_legend.h"

#include <string>
#include <vector>

namespace kornix::form {

namespace {

constexpr int LegendRow = 25;

struct LegendText {
  int column;
  const char* text;
};

const std::vector<LegendText> EditLegend = {
    {1, " F1/2 - BWD/FWD "}, {18, " F4 - DELETE "}, {32, " F5 - SAVE "}, {58, " F9 - NEW "}, {69, " F10 - MENU "}};
const std::vector<LegendText> ResultLegend = {
    {1, " F1 - SEARCH AGAIN "}, {27, " F5 - SAVE CHANGES "}, {49, " F9 - END SEARCH "}, {69, " F10 - EXIT "}};
const std::vector<LegendText> SearchLegend = {{1, " F1 - HELP "},
                                              {15, " F2 - MONITOR    "},
                                              {35, " F3/4 ALL "},
                                              {48, " F6/7/8 - START "},
                                              {68, " F10 - EXIT "}};
const std::vector<LegendText> NewEntryLegend = {
    {1, " F3 - COPY LAST ENTRY "}, {41, " F5 - SAVE "}, {67, " F10 - MENU "}};

constexpr int ResultLegendBlanks = 65;

}  // namespace

void writeLegend(state::ProgramState& state) {
  using state::FormMode;
  terminal::Screen& screen = state.screen();
  const FormMode mode = state.form.mode();
  const std::vector<LegendText>* texts = &NewEntryLegend;
  if (mode == FormMode::EditEntry) {
    texts = &EditLegend;
  } else if (state.form.inResultMode()) {
    // With the search legend on the row, columns 20 to 26 would keep part of its F2 text, since
    // the new F1 text ends at 19 and F5 begins at 27. Normal colours leave the gaps plain.
    state.normalColours();
    screen.locate(LegendRow, 1);
    screen.write(std::string(ResultLegendBlanks, ' '));
    texts = &ResultLegend;
  } else if (mode == FormMode::SearchSetup || mode == FormMode::CriteriaEntry) {
    texts = &SearchLegend;
  }
  state.inverseColours();
  for (const LegendText& legend : *texts) {
    screen.locate(LegendRow, legend.column);
    screen.write(legend.text);
  }
  state.normalColours();
}

}  // namespace kornix::form
