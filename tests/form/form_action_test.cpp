/*
 * Pins down which action a key stroke means in the form, given the mode and the page from 1 to 3.
 * Function keys depend on both, while editing and cursor keys mean the same throughout the key
 * loop and page keys depend on the page alone. The tests call actionFor directly, mixing explicit
 * tables with loops over modes and pages so that ignored keys are covered too. The last test
 * checks isKeyLoopAction, which tells the actions the key loop handles itself from those it hands
 * over.
 */
#include "form/form_action.h"

#include <gtest/gtest.h>

#include <vector>

namespace kornix::form {
namespace {

using A = FormAction;
using terminal::KeyStroke;
using state::FormMode;
namespace code = terminal::keycode;
namespace scan = terminal::scan;

// The three kinds of key stroke must stay distinct, since a character can carry the same code as a
// function key and still mean something else.
constexpr KeyStroke F(int n) { return KeyStroke::functionKeyWithCode(n); }
constexpr KeyStroke Ext(std::uint8_t s) { return KeyStroke::extended(s); }
constexpr KeyStroke Char(std::uint8_t c) { return KeyStroke::character(c); }

// The modes in which the form reads keys. SearchSetup and IndexChoice are left out because they
// ignore keys, which has a test of its own.
const std::vector<FormMode> LoopModes = {FormMode::NewEntry,  FormMode::EditEntry,       FormMode::CriteriaEntry,
                                         FormMode::SearchHit, FormMode::AlphabeticalHit, FormMode::DeletedHit};

struct Case {
  FormMode mode;
  int page;
  KeyStroke key;
  FormAction action;
};

// The same key changes its meaning with mode and page: F9 resets the search on page 1 of an
// alphabetical hit but ends the listing on page 3 of a deleted hit, and F2 searches backwards only
// from a search hit, not from an alphabetical one.
TEST(FormKeys, FunctionKeysByModeAndPage) {
  const std::vector<Case> cases = {
      // Page 1.
      {FormMode::NewEntry, 1, F(1), A::ResetSearch},
      {FormMode::NewEntry, 1, F(3), A::Copy},
      {FormMode::NewEntry, 1, F(5), A::Save},
      {FormMode::EditEntry, 1, F(1), A::PreviousEntry},
      {FormMode::EditEntry, 1, F(2), A::NextEntry},
      {FormMode::EditEntry, 1, F(3), A::PrintShownEntry},
      {FormMode::EditEntry, 1, F(4), A::DeleteOrUndelete},
      {FormMode::EditEntry, 1, F(9), A::ChooseAnother},
      {FormMode::CriteriaEntry, 1, F(1), A::ShowSearchHelp},
      {FormMode::CriteriaEntry, 1, F(2), A::ToggleOutputMode},
      {FormMode::CriteriaEntry, 1, F(3), A::ListRange},
      {FormMode::CriteriaEntry, 1, F(4), A::AlphabeticalListing},
      {FormMode::CriteriaEntry, 1, F(6), A::NormalSearch},
      {FormMode::CriteriaEntry, 1, F(7), A::DeletedSearch},
      {FormMode::CriteriaEntry, 1, F(8), A::NonIndexedSearch},
      {FormMode::CriteriaEntry, 1, F(9), A::ResetSearch},
      {FormMode::SearchHit, 1, F(1), A::SearchAgain},
      {FormMode::SearchHit, 1, F(2), A::SearchBackwards},
      {FormMode::SearchHit, 1, F(3), A::PrintShownEntry},
      {FormMode::AlphabeticalHit, 1, F(2), A::Ignore},
      {FormMode::DeletedHit, 1, F(3), A::Ignore},
      {FormMode::DeletedHit, 1, F(5), A::Save},
      {FormMode::AlphabeticalHit, 1, F(9), A::ResetSearch},
      // Pages 2 and 3.
      {FormMode::CriteriaEntry, 2, F(6), A::NormalSearch},
      {FormMode::CriteriaEntry, 3, F(7), A::DeletedSearch},
      {FormMode::CriteriaEntry, 3, F(8), A::NonIndexedSearch},
      {FormMode::SearchHit, 2, F(1), A::SearchAgain},
      {FormMode::DeletedHit, 3, F(9), A::EndListing},
      {FormMode::AlphabeticalHit, 2, F(5), A::Save},
      {FormMode::EditEntry, 3, F(5), A::Save},
  };
  for (const Case& c : cases) {
    // The code is converted to int so that a failure prints a number; a byte would be streamed as
    // a character.
    EXPECT_EQ(actionFor(c.mode, c.page, c.key), c.action)
        << "mode " << static_cast<int>(c.mode) << " page " << c.page << " key " << int{c.key.code};
  }
}

TEST(FormKeys, InNewEntryOnlyF1F3F5MeanSomethingOnPageOneAndOnlyF5Later) {
  // F1, F3 and F5 are missing from the list because they have actions on page 1. On pages 2 and 3
  // the loop covers F1 to F9, and only F5 may do anything.
  for (int n : {2, 4, 6, 7, 8, 9}) EXPECT_EQ(actionFor(FormMode::NewEntry, 1, F(n)), A::Ignore) << "F" << n;
  for (int page : {2, 3}) {
    for (int n = 1; n <= 9; ++n) {
      EXPECT_EQ(actionFor(FormMode::NewEntry, page, F(n)), n == 5 ? A::Save : A::Ignore) << page << " F" << n;
    }
  }
}

TEST(FormKeys, CriteriaEntryNeverSavesAndItsLaterPagesOnlyStartSearches) {
  for (int page = 1; page <= 3; ++page) EXPECT_EQ(actionFor(FormMode::CriteriaEntry, page, F(5)), A::Ignore);
  for (int page : {2, 3}) {
    // F6, F7 and F8 are left out because they start searches on these pages as well; F5 is checked
    // for all three pages above.
    for (int n : {1, 2, 3, 4, 9}) EXPECT_EQ(actionFor(FormMode::CriteriaEntry, page, F(n)), A::Ignore) << "F" << n;
  }
}

TEST(FormKeys, EditingAndMovingKeysAreTheSameInEveryModeAndPage) {
  // Several keys share an action, such as Enter with Down and Backspace with Left, so Backspace
  // only moves the cursor in the form. Codes 1 and 200 show that control characters and codes
  // above 127 count as typing. The last entry is a function key given by its scan code as an
  // extended key, which is ignored, unlike the strokes made by F.
  const std::vector<std::pair<KeyStroke, FormAction>> keys = {
      {Char(code::Enter), A::NextField},     {Ext(scan::Down), A::NextField},      {Ext(scan::Up), A::PreviousField},
      {Ext(scan::Left), A::CursorLeft},      {Char(code::Backspace), A::CursorLeft}, {Ext(scan::Right), A::CursorRight},
      {Char(code::Tab), A::FiveRight},       {Ext(scan::Ins), A::InsertMode},      {Ext(scan::Del), A::DeleteCharacter},
      {Char(code::Esc), A::Leave},           {Char('x'), A::TypeCharacter},        {Char(1), A::TypeCharacter},
      {Char(200), A::TypeCharacter},         {Ext(scan::Home), A::Ignore},         {Ext(scan::functionKey(1)), A::Ignore},
  };
  for (const FormMode mode : LoopModes) {
    for (int page = 1; page <= 3; ++page) {
      for (const auto& [key, action] : keys) {
        EXPECT_EQ(actionFor(mode, page, key), action) << static_cast<int>(mode) << " " << page << " " << int{key.code};
      }
    }
  }
}

// ⌐ ¬ ½ ¼ ¡ « » ░ ▒ deliver the codes of F1 to F9 and are typed like any other character.
TEST(FormKeys, CharactersOfTheFunctionKeysCodesAreTypedInEveryModeAndPage) {
  for (const FormMode mode : LoopModes) {
    for (int page = 1; page <= 3; ++page) {
      for (int n = 1; n <= 9; ++n) {
        // Carries the code of function key n but is built as a character, so only the kind of the
        // stroke can tell the two apart.
        const KeyStroke typed = Char(terminal::functionKeyCode(n));
        EXPECT_EQ(actionFor(mode, page, typed), A::TypeCharacter) << static_cast<int>(mode) << " " << page << " " << n;
      }
    }
  }
}

TEST(FormKeys, PageKeysLeadOnlyWhereThereIsAPage) {
  for (const FormMode mode : LoopModes) {
    EXPECT_EQ(actionFor(mode, 1, Ext(scan::PgDn)), A::PageDown);
    EXPECT_EQ(actionFor(mode, 2, Ext(scan::PgDn)), A::PageDown);
    // Page 3 is the last and page 1 the first, so paging beyond them is ignored and does not wrap
    // round.
    EXPECT_EQ(actionFor(mode, 3, Ext(scan::PgDn)), A::Ignore);
    EXPECT_EQ(actionFor(mode, 1, Ext(scan::PgUp)), A::Ignore);
    EXPECT_EQ(actionFor(mode, 2, Ext(scan::PgUp)), A::PageUp);
    EXPECT_EQ(actionFor(mode, 3, Ext(scan::PgUp)), A::PageUp);
  }
}

TEST(FormKeys, ModesOutsideTheKeyLoopIgnoreEverything) {
  for (const FormMode mode : {FormMode::SearchSetup, FormMode::IndexChoice}) {
    // Even Esc, which means Leave in the loop modes, has no action here.
    EXPECT_EQ(actionFor(mode, 1, Char('x')), A::Ignore);
    EXPECT_EQ(actionFor(mode, 1, Char(code::Esc)), A::Ignore);
  }
}

TEST(FormKeys, TheKeyLoopKeepsOnlyEditingAndMoving) {
  EXPECT_TRUE(isKeyLoopAction(A::TypeCharacter));
  EXPECT_TRUE(isKeyLoopAction(A::PageUp));
  EXPECT_TRUE(isKeyLoopAction(A::Ignore));
  // A sample of actions that end the key loop, so that its caller has to carry them out.
  for (const FormAction handedOver : {A::Leave, A::Save, A::Copy, A::SearchAgain, A::EndListing, A::PrintShownEntry}) {
    EXPECT_FALSE(isKeyLoopAction(handedOver));
  }
}

}  // namespace
}  // namespace kornix::form
