/*
 * Translates a keystroke into a form action by looking it up in a table of key, pages and mode.
 * actionFor turns the mode into a column with columnOf and the keystroke into a FormKey with
 * formKeyOf, then takes that column from the rule whose key and pages match. Nothing is stored
 * between calls and no action is carried out here. isKeyLoopAction tells whether the key loop
 * carries out the result itself or hands it on.
 */
#include "form/form_action.h"

#include <array>
#include <optional>

namespace kornix::form {

namespace {

using A = FormAction;
using state::FormMode;

// The keys the form tells apart.
enum class FormKey {
  Enter, Down, Up, Left, Backspace, Right, Tab, Ins, Del, PgDn, PgUp, Esc,
  // F1 to F9 have to stay consecutive and in this order, because formKeyOf reaches them by adding
  // to F1.
  F1, F2, F3, F4, F5, F6, F7, F8, F9,
  OtherExtended, Character,
};

FormKey formKeyOf(terminal::KeyStroke key) {
  namespace scan = terminal::scan;
  namespace code = terminal::keycode;
  // Extended keys are settled by scan code alone and return here, one without a case as
  // OtherExtended, which has no rule and so is ignored.
  if (key.isExtended()) {
    switch (key.scan) {
      case scan::Up: return FormKey::Up;
      case scan::Down: return FormKey::Down;
      case scan::Left: return FormKey::Left;
      case scan::Right: return FormKey::Right;
      case scan::PgUp: return FormKey::PgUp;
      case scan::PgDn: return FormKey::PgDn;
      case scan::Ins: return FormKey::Ins;
      case scan::Del: return FormKey::Del;
      default: return FormKey::OtherExtended;
    }
  }
  switch (key.code) {
    case code::Enter: return FormKey::Enter;
    case code::Backspace: return FormKey::Backspace;
    case code::Tab: return FormKey::Tab;
    case code::Esc: return FormKey::Esc;
    default: break;
  }
  for (int n = 1; n <= 9; ++n) {
    // For n = 3 this is F1 + 2, which is F3.
    if (key.isFunctionKey(n)) return static_cast<FormKey>(static_cast<int>(FormKey::F1) + n - 1);
  }
  // Whatever is left counts as typed, control codes without a case above included.
  return FormKey::Character;
}

// The modes of the key loop, in the order of the columns below.
constexpr std::array<FormMode, 6> LoopModes = {FormMode::NewEntry,  FormMode::EditEntry,       FormMode::CriteriaEntry,
                                               FormMode::SearchHit, FormMode::AlphabeticalHit, FormMode::DeletedHit};
using ByMode = std::array<FormAction, LoopModes.size()>;

// One value per entry of LoopModes: a seventh mode needs a further value here and in searchOnly,
// or the missing one becomes Ignore, the enumerator with value zero.
constexpr ByMode inEveryMode(FormAction action) { return {action, action, action, action, action, action}; }
// Search and result keys: nothing in `NewEntry` and `EditEntry`.
constexpr ByMode searchOnly(FormAction criteria, FormAction results) {
  return {A::Ignore, A::Ignore, criteria, results, results, results};
}

enum class Pages { First, Second, Later };  // page 1; page 2; pages 2 and 3

// The actions stand in the order of LoopModes, so reordering that array means reordering each
// rule.
struct KeyRule {
  FormKey key;
  Pages pages;
  ByMode actions;
};

// Columns: NewEntry, EditEntry, CriteriaEntry, SearchHit, AlphabeticalHit, DeletedHit. A key with no rule for the
// page is ignored (so PgUp on page 1 and PgDn on page 3).
constexpr KeyRule Rules[] = {
    // Page 1.
    {FormKey::Enter, Pages::First, inEveryMode(A::NextField)},
    {FormKey::Down, Pages::First, inEveryMode(A::NextField)},
    {FormKey::Up, Pages::First, inEveryMode(A::PreviousField)},
    {FormKey::Left, Pages::First, inEveryMode(A::CursorLeft)},
    {FormKey::Backspace, Pages::First, inEveryMode(A::CursorLeft)},
    {FormKey::Right, Pages::First, inEveryMode(A::CursorRight)},
    {FormKey::Tab, Pages::First, inEveryMode(A::FiveRight)},
    {FormKey::Ins, Pages::First, inEveryMode(A::InsertMode)},
    {FormKey::Del, Pages::First, inEveryMode(A::DeleteCharacter)},
    {FormKey::PgDn, Pages::First, inEveryMode(A::PageDown)},
    {FormKey::Esc, Pages::First, inEveryMode(A::Leave)},
    {FormKey::F1, Pages::First,
     {A::ResetSearch, A::PreviousEntry, A::ShowSearchHelp, A::SearchAgain, A::SearchAgain, A::SearchAgain}},
    {FormKey::F2, Pages::First, {A::Ignore, A::NextEntry, A::ToggleOutputMode, A::SearchBackwards, A::Ignore, A::Ignore}},
    {FormKey::F3, Pages::First, {A::Copy, A::PrintShownEntry, A::ListRange, A::PrintShownEntry, A::Ignore, A::Ignore}},
    {FormKey::F4, Pages::First, {A::Ignore, A::DeleteOrUndelete, A::AlphabeticalListing, A::Ignore, A::Ignore, A::Ignore}},
    {FormKey::F5, Pages::First, {A::Save, A::Save, A::Ignore, A::Save, A::Save, A::Save}},
    {FormKey::F6, Pages::First, searchOnly(A::NormalSearch, A::Ignore)},
    {FormKey::F7, Pages::First, searchOnly(A::DeletedSearch, A::Ignore)},
    {FormKey::F8, Pages::First, searchOnly(A::NonIndexedSearch, A::Ignore)},
    {FormKey::F9, Pages::First, {A::Ignore, A::ChooseAnother, A::ResetSearch, A::ResetSearch, A::ResetSearch, A::ResetSearch}},
    {FormKey::Character, Pages::First, inEveryMode(A::TypeCharacter)},
    // Pages 2 and 3.
    {FormKey::Enter, Pages::Later, inEveryMode(A::NextField)},
    {FormKey::Down, Pages::Later, inEveryMode(A::NextField)},
    {FormKey::Up, Pages::Later, inEveryMode(A::PreviousField)},
    {FormKey::Left, Pages::Later, inEveryMode(A::CursorLeft)},
    {FormKey::Backspace, Pages::Later, inEveryMode(A::CursorLeft)},
    {FormKey::Right, Pages::Later, inEveryMode(A::CursorRight)},
    {FormKey::Tab, Pages::Later, inEveryMode(A::FiveRight)},
    {FormKey::Ins, Pages::Later, inEveryMode(A::InsertMode)},
    {FormKey::Del, Pages::Later, inEveryMode(A::DeleteCharacter)},
    {FormKey::PgDn, Pages::Second, inEveryMode(A::PageDown)},
    {FormKey::PgUp, Pages::Later, inEveryMode(A::PageUp)},
    {FormKey::Esc, Pages::Later, inEveryMode(A::Leave)},
    {FormKey::F1, Pages::Later, searchOnly(A::Ignore, A::SearchAgain)},
    {FormKey::F5, Pages::Later, {A::Save, A::Save, A::Ignore, A::Save, A::Save, A::Save}},
    {FormKey::F6, Pages::Later, searchOnly(A::NormalSearch, A::Ignore)},
    {FormKey::F7, Pages::Later, searchOnly(A::DeletedSearch, A::Ignore)},
    {FormKey::F8, Pages::Later, searchOnly(A::NonIndexedSearch, A::Ignore)},
    {FormKey::F9, Pages::Later, searchOnly(A::Ignore, A::EndListing)},
    {FormKey::Character, Pages::Later, inEveryMode(A::TypeCharacter)},
};

// Second lies within Later, so a key with rules for both would match twice on page 2; PgDn alone
// uses Second and has no Later rule.
bool covers(Pages pages, int page) {
  switch (pages) {
    case Pages::First: return page == 1;
    case Pages::Second: return page == 2;
    case Pages::Later: return page == 2 || page == 3;
  }
  return false;
}

// Gives no column for a mode outside LoopModes, which actionFor turns into Ignore whatever the
// key.
std::optional<std::size_t> columnOf(FormMode mode) {
  for (std::size_t column = 0; column < LoopModes.size(); ++column) {
    if (LoopModes[column] == mode) return column;
  }
  return std::nullopt;
}

}  // namespace

// Ignore counts as the loop's own, so a key without effect does not end it. A new action falls to
// the default and goes to the caller until it is listed here.
bool isKeyLoopAction(FormAction action) {
  switch (action) {
    case A::Ignore:
    case A::NextField:
    case A::PreviousField:
    case A::CursorLeft:
    case A::CursorRight:
    case A::FiveRight:
    case A::InsertMode:
    case A::DeleteCharacter:
    case A::PageDown:
    case A::PageUp:
    case A::TypeCharacter: return true;
    default: return false;
  }
}

FormAction actionFor(FormMode mode, int page, terminal::KeyStroke key) {
  const auto column = columnOf(mode);
  if (!column) return A::Ignore;
  const FormKey formKey = formKeyOf(key);
  // At most one rule fits a key and page, so the order of the table does not matter. SearchHit is
  // column 3: F2 on page 1 gives SearchBackwards there, while on page 2 no F2 rule exists and the
  // result is Ignore.
  for (const KeyRule& rule : Rules) {
    if (rule.key == formKey && covers(rule.pages, page)) return rule.actions[*column];
  }
  return A::Ignore;
}

}  // namespace kornix::form
