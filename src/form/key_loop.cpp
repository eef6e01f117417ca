/*
 * Turns key strokes into cursor moves, field edits and page changes until an action turns up that
 * belongs to the caller. Each round places the cursor, waits for a key and maps it by mode and
 * page through `actionFor`; insert mode is an inner loop whose ending key may be mapped in turn.
 * Cursor and page live in the shared form state, so a later call goes on where this one stopped.
 * An edit is worked out by `editField` and then applied here to the screen, the bell and the
 * cursor.
 */
#include "form/key_loop.h"

#include <optional>
#include <vector>

#include "form/field_editing.h"
#include "form/field_slots.h"
#include "form/form_pages.h"
#include "form/glyphs.h"

namespace kornix::form {

namespace {

namespace keycode = terminal::keycode;
using terminal::KeyStroke;

constexpr int SearchPromptColumn = 48;
constexpr int SearchPromptWidth = 30;
// Characters from 31 to 168 go into the field in insert mode; every other key ends it.
constexpr std::uint8_t FirstInserted = 31;
constexpr std::uint8_t LastInserted = 168;

class KeyLoop {
 public:
  explicit KeyLoop(state::ProgramState& state) : state_(state), form_(state.form) {}

  FormAction run() {
    for (;;) {
      placeCursor();
      const KeyStroke key = state_.console.waitKey();
      FormAction action = actionFor(form_.mode(), form_.formPage, key);
      // The ending key of insert mode can give an action of the caller's, so this has to come
      // before the check that returns.
      if (action == FormAction::InsertMode) action = afterInsertMode(insertMode());
      if (!isKeyLoopAction(action)) return action;
      carryOut(action, key);
    }
  }

 private:
  // The row alone picks the field, so the cursor must stand on a field's row of the current page.
  const FieldSlot& slot() const { return slotAt(form_.formPage, form_.cursor.row); }

  void placeCursor() {
    terminal::Screen& screen = state_.screen();
    if (form_.formPage == 1) {
      state_.normalColours();
      screen.locate(form_.cursor.row, form_.cursor.column);
      screen.setCursorVisible(true);
      screen.setCursorShape(4, 7);
    } else {
      screen.locate(form_.cursor.row, form_.cursor.column);
    }
  }

  void carryOut(FormAction action, KeyStroke key) {
    switch (action) {
      case FormAction::NextField: return moveToField(+1);
      case FormAction::PreviousField: return moveToField(-1);
      case FormAction::CursorLeft: edit(FieldKey::Left); return;
      case FormAction::CursorRight: edit(FieldKey::Right); return;
      case FormAction::FiveRight: edit(FieldKey::FiveRight); return;
      case FormAction::TypeCharacter: edit(FieldKey::Type, key.code); return;
      case FormAction::DeleteCharacter:
        if (edit(FieldKey::Delete).outcome == FieldEdit::Outcome::Ignored) writeHeaderPattern(state_);
        return;
      case FormAction::PageDown: return pageDown();
      case FormAction::PageUp: return pageUp();
      default: return;
    }
  }

  // The next or previous field of the page, round from the last to the first and back; the cursor on its
  // first cell.
  void moveToField(int step) {
    const auto slots = slotsOfPage(form_.formPage);
    const auto count = static_cast<int>(slots.size());
    // The search below has no other end than a match, so the cursor's row must be that of a field
    // of this page.
    int index = 0;
    while (slots[static_cast<std::size_t>(index)].row != form_.cursor.row) ++index;
    // Adding `count` keeps the index from going negative: with 5 fields, a step back from the
    // first gives (0 - 1 + 5) % 5 = 4, the last.
    const FieldSlot& next = slots[static_cast<std::size_t>((index + step + count) % count)];
    form_.cursor = {next.row, next.firstColumn};
  }

  FieldEdit edit(FieldKey key, std::uint8_t character = 0) {
    const FieldSlot& field = slot();
    terminal::Screen& screen = state_.screen();
    std::vector<terminal::Cell> shown;
    for (int column = field.firstColumn; column <= field.lastColumn; ++column) {
      shown.push_back(screen.cell(screen.writtenPage(), field.row, column));
    }
    // Set before `screen.attribute()` is read below, so that the edit works with the attribute of
    // the normal colours.
    state_.normalColours();
    const FieldEdit result =
        editField(form_.grid, field, form_.cursor.column, key, character, {shown, screen.attribute()});
    for (const CellWrite& write : result.writes) {
      screen.locate(field.row, write.column);
      screen.write(std::string(1, static_cast<char>(write.glyph)));
    }
    for (int bell = 0; bell < result.bells; ++bell) state_.console.bell();
    // The new column may lie past the field's last cell; `insertMode` stops on that.
    form_.cursor.column = result.column;
    return result;
  }

  // Insert mode until a key ends it or the cursor passes the last cell; returns the ending key.
  std::optional<KeyStroke> insertMode() {
    std::optional<KeyStroke> ending;
    // With the cursor already past the last cell no notice is drawn and no key is read, so there
    // is no ending key either.
    if (form_.cursor.column <= slot().lastColumn) {
      terminal::Screen& screen = state_.screen();
      state_.inverseColours();
      screen.locate(1, 1);
      screen.write(" INS ");
      state_.normalColours();
      while (form_.cursor.column <= slot().lastColumn) {
        screen.locate(form_.cursor.row, form_.cursor.column);
        const KeyStroke key = state_.console.waitKey();
        // Both limits are inserted: 31 and 168 go into the field, 30 and 169 end the mode without
        // changing it.
        if (key.code < FirstInserted || key.code > LastInserted) {
          ending = key;
          break;
        }
        edit(FieldKey::Insert, key.code);
      }
    }
    // Takes the " INS " notice off the title row, whichever way the mode ended.
    writeHeaderPattern(state_);
    return ending;
  }

  // On page 1 the key that ended insert mode is handled at once when it is F5, F6, F7, F8 or Esc; any other
  // ending key, and every ending key on pages 2 and 3, is dropped.
  FormAction afterInsertMode(std::optional<KeyStroke> ending) {
    if (!ending || form_.formPage != 1) return FormAction::Ignore;
    const bool handledAgain = ending->is(keycode::Esc) || ending->isFunctionKey(5) || ending->isFunctionKey(6) ||
                              ending->isFunctionKey(7) || ending->isFunctionKey(8);
    return handledAgain ? actionFor(form_.mode(), 1, *ending) : FormAction::Ignore;
  }

  void pageDown() {
    const int next = form_.formPage + 1;
    // Checked before anything changes: without a further page the key leaves page and cursor as
    // they are.
    if (!levelHasPage(state_.catalog.level, next)) return;
    form_.formPage = next;
    drawFormPage(state_, next);
    paintPageHeader(state_, next);
    state_.normalColours();
  }

  // Page 2 leads to page 1 and any other page to page 2. In single page mode the target has to be
  // drawn again; otherwise it still stands on its own display page and is only switched to.
  void pageUp() {
    const bool singlePage = state_.settings.singlePageMode;
    terminal::Screen& screen = state_.screen();
    if (form_.formPage == 2) {
      form_.cursor = firstCellOf(1);
      form_.formPage = 1;
      if (singlePage) {
        drawFormPage(state_, 1);
      } else {
        screen.setPages(1, 1);
      }
      for (int row : {14, 15}) {
        screen.locate(row, SearchPromptColumn);
        // Thirty blanks from column 48 clear columns 48 to 77.
        screen.write(std::string(SearchPromptWidth, ' '));
      }
      // A redrawn page 1 lacks its values, while one kept on its own display page still shows
      // them.
      if (singlePage) paintPageValues(state_, 1);
    } else {
      form_.cursor = firstCellOf(2);
      form_.formPage = 2;
      if (singlePage) {
        drawFormPage(state_, 2);
        paintPageHeader(state_, 2);
      } else {
        screen.setPages(2, 2);
      }
    }
    state_.normalColours();
  }

  state::ProgramState& state_;
  state::FormState& form_;
};

}  // namespace

FormAction runKeyLoop(state::ProgramState& state) { return KeyLoop(state).run(); }

}  // namespace kornix::form
