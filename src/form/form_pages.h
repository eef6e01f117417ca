#pragma once

#include "state/program_state.h"

namespace kornix::form {

// `DrawFormPage`: shows page 1, 2 or 3 of the form and puts the edit cursor on the page's first cell. Without
// `SinglePageMode` each page lives on its own display page and is drawn there only while its `PageDrawn` is
// clear; in `SinglePageMode` every page is drawn afresh on the one page.
void drawFormPage(state::ProgramState& state, int page);

// `PaintPageValues`: the contents of the page's fields in inverse colours, each from its first column; an empty
// cell writes nothing, so the fill characters stay visible at the end of a field.
void paintPageValues(state::ProgramState& state, int page);

// `PaintPageHeader`: TITLE and STAR(s) at the top of page 2, and DIRECTOR as well on page 3, with their contents
// in normal colours; in `SinglePageMode` the page's own values too.
void paintPageHeader(state::ProgramState& state, int page);

// Clears the page written to and writes its title row: the pattern of code 178 and `FormTitle`.
void clearToTitleRow(state::ProgramState& state);

// " ENTRY: " and `EntryNumber` at row 1, column 60 of the page written to.
void writeEntryNumber(state::ProgramState& state);

// The pattern of the title row at row 1, columns 1 to 6, which takes " INS " away.
void writeHeaderPattern(state::ProgramState& state);

}  // namespace kornix::form
