/*
 * Takes the user from the entry number prompt to the form and handles the form's keys in edit
 * mode. runEditNumberPrompt() repeats until a number is accepted or Esc is pressed, and leaves the
 * accepted one in `catalog.entryNumber`, from which openEditForm() loads the entry. Both
 * openEditForm() and resumeEditForm() end in runEditKeys(), which turns form actions into the
 * Continuation that says what runs next. Browsing and deleting load the entry themselves before
 * they answer EditFormResumed, so resuming does not load it again.
 */
#include "form/edit_entries.h"

#include <array>
#include <string>

#include "catalog/catalog_record.h"
#include "form/entry_save.h"
#include "form/form_pages.h"
#include "form/form_session.h"
#include "form/glyphs.h"
#include "form/key_loop.h"
#include "form/working_copy.h"
#include "store/catalog_change.h"
#include "text/format.h"

namespace kornix::form {

using state::Continuation;

namespace {

constexpr int PromptRow = 6;
// The column just behind the prompt, which is 28 characters long and starts in column 1.
constexpr int NumberColumn = 29;
constexpr int MostTyped = 22;

// The number typed at the prompt as it stood after each character, so that Backspace can go back.
class TypedNumber {
 public:
  const std::string& text() const { return history_[position_]; }
  // Overwrites what an earlier back() left behind: after 1, 2, Backspace, 3 the slots hold an
  // empty text, 1 and 13. At the limit nothing changes and the answer is false.
  bool append(char character) {
    if (position_ == MostTyped) return false;
    history_[position_ + 1] = text() + character;
    ++position_;
    return true;
  }
  void back() {
    if (position_ > 0) --position_;
  }

 private:
  // Slot n holds the text after n characters; slot 0 stays empty, hence the one extra slot.
  std::array<std::string, MostTyped + 1> history_;
  std::size_t position_ = 0;
};

void drawPrompt(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  screen.clear();
  // The clear has wiped the screen, so no form page may count as drawn any longer.
  state.form.clearPagesDrawn();
  state.form.formTitle = " EDIT / CHANGE SCREEN ";
  state.inverseColours();
  screen.locate(25, 63);
  screen.write(" F10 - MAIN MENU ");
  state.normalColours();
  screen.locate(PromptRow, 1);
  screen.write("ENTER ENTRY NUMBER TO EDIT: ");
}

enum class PromptEnd { Entered, Left };

// Reads the typed number until Enter or Esc.
PromptEnd readTypedNumber(state::ProgramState& state, TypedNumber& typed) {
  terminal::Screen& screen = state.screen();
  for (;;) {
    const terminal::KeyStroke key = state.console.waitKey();
    if (key.is(terminal::keycode::Enter)) return PromptEnd::Entered;
    if (key.is(terminal::keycode::Esc)) return PromptEnd::Left;
    if (key.is(terminal::keycode::Backspace) || key.isExtended(terminal::scan::Left)) {
      typed.back();
      // As wide as the longest typed number, so that no character of a longer one is left on the screen.
      screen.locate(PromptRow, NumberColumn);
      screen.write(std::string(MostTyped, ' '));
      // Back to the start after the blanking; the cursor then ends behind the rewritten text,
      // where the next character is echoed.
      screen.locate(PromptRow, NumberColumn);
      screen.write(shownText(typed.text()));
      continue;
    }
    // Left was handled above; other extended keys are ignored without a bell, since their codes
    // are not characters to append.
    if (key.isExtended()) continue;
    if (!typed.append(static_cast<char>(key.code))) {
      state.console.bell();
      continue;
    }
    // Each character shows as its digit value: a digit as itself, anything else as 0.
    screen.write(text::formatNumber("#", text::readNumber(std::string(1, static_cast<char>(key.code)))));
  }
}

void refuseNumber(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  screen.locate(8, 1);
  screen.writeLines({"This number enter is greater than the", ""});
  screen.writeLine(text::formatNumber("number of entries so far (#####).", state.catalog.entryCount));
  screen.write("Push any key to start over... ");
  // Only waits: the caller's loop then clears the screen and starts with an empty number.
  state.console.waitKey();
}

// F1 and F2: the entry before or after the shown one, within 1 and `EntryCount`.
Continuation browse(state::ProgramState& state, int step) {
  state::Catalog& catalog = state.catalog;
  state.form.clearPagesDrawn();
  // Stepping back from 1 stays at 1 rather than reaching 0. Stepping on is limited by the next
  // line: with 50 entries, F2 on entry 50 gives 51, which is cut back to 50.
  catalog.entryNumber = step < 0 && catalog.entryNumber <= 1 ? 1 : catalog.entryNumber + step;
  if (catalog.entryNumber > catalog.entryCount) catalog.entryNumber = catalog.entryCount;
  loadEntry(state, catalog.entryNumber);
  state.console.discardKey();
  return Continuation::EditFormResumed;
}

// F4: the DAT status word toggled between deleted and not; nothing typed is written, the indexes keep the keys.
Continuation deleteOrUndelete(state::ProgramState& state) {
  const catalog::EntryNumber entry = state.catalog.entryNumber;
  // Opened before the status word is touched and marked done before the entry is loaded again, so
  // the form shows the state after the toggle.
  store::CatalogChange change(state.catalog, state.indexes, state.platform.drives);
  state.catalog.dataFiles.toggleDeleted(entry);
  change.done();
  loadEntry(state, state.catalog.entryNumber);
  state.console.discardKey();
  return Continuation::EditFormResumed;
}

Continuation runEditKeys(state::ProgramState& state) {
  for (;;) {
    switch (runKeyLoop(state)) {
      case FormAction::Leave: return leaveForm(state);
      case FormAction::Save:
        // Any outcome but Saved, whether the save was refused or an index failed, starts over
        // instead of going back to the number prompt.
        return saveEntry(state) == SaveOutcome::Saved ? Continuation::EditEntry : Continuation::StartOver;
      case FormAction::PreviousEntry: return browse(state, -1);
      case FormAction::NextEntry: return browse(state, +1);
      case FormAction::DeleteOrUndelete: return deleteOrUndelete(state);
      case FormAction::ChooseAnother: return Continuation::EditEntry;
      // Printing leaves the entry and the form in place, so the key loop is simply entered again.
      case FormAction::PrintShownEntry: printShownEntry(state); break;
      default: break;
    }
  }
}

}  // namespace

Continuation runEditNumberPrompt(state::ProgramState& state) {
  for (;;) {
    drawPrompt(state);
    TypedNumber typed;
    if (readTypedNumber(state, typed) == PromptEnd::Left) {
      emptyAllSlots(state.form.grid);
      return Continuation::ReloadToMenu;
    }
    const double number = text::readNumber(typed.text());
    terminal::Screen& screen = state.screen();
    screen.locate(PromptRow, NumberColumn);
    screen.write(text::formatNumber("#####", number));
    // Tested on the number as typed, before it is converted: with 50 entries 50.4 is refused, and
    // a huge number never reaches the conversion.
    if (number > state.catalog.entryCount) {
      refuseNumber(state);
      continue;
    }
    // Zero, negative numbers and fractions below 1 bring the prompt back without a message.
    if (number < 1) continue;
    screen.locate(25, 63);
    screen.write(std::string(6, ' '));
    state.catalog.entryNumber = catalog::recordNumberOf(static_cast<float>(number));
    // Saving depends on this mode: under EditEntry the record is rewritten from the loaded one and
    // its old index keys can be removed, while NewEntry would add a record.
    state.form.setMode(state::FormMode::EditEntry);
    return Continuation::EditForm;
  }
}

Continuation openEditForm(state::ProgramState& state) {
  state.normalColours();
  drawFormPage(state, 1);
  state.form.formPage = 1;
  // Loaded after the page is drawn and before resumeForm(), which shows the form on the loaded
  // entry.
  loadEntry(state, state.catalog.entryNumber);
  resumeForm(state);
  return runEditKeys(state);
}

Continuation resumeEditForm(state::ProgramState& state) {
  resumeForm(state);
  return runEditKeys(state);
}

}  // namespace kornix::form
