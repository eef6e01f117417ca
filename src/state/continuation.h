#pragma once

namespace kornix::state {

// Where the program goes next. Every screen returns one of these to the top-level loop instead of calling the
// next screen, so the stack stays flat however long the user works.
enum class Continuation {
  ProgramStart,          // the whole start-up sequence
  StartOver,             // display pages cleared and function keys set again, then settings and catalogue re-read
  ResumeAtPageTest,      // the start-up sequence from its single-page test (after a corrected file name)
  ResumeAfterPages,      // the start-up sequence after the display pages (after switching to single-page mode)
  ReloadToMenu,          // settings and catalogue re-read, then the main menu
  MainMenu,              // the main menu drawn again without re-reading anything
  NewEntries,            // main menu item 1
  NewEntryForm,          // the new-entry form opened again, empty, for the next entry (after a save)
  NewEntryFromCriteria,  // a new entry typed over the criteria still on the form (an indexed search's offer)
  EditEntry,             // main menu item 2: the edit number prompt (also after F9 and every save of an edit)
  EditForm,              // the entry chosen at the edit number prompt opened on the form
  EditFormResumed,       // the edit form shown again after browsing, deleting or undeleting
  SearchScreen,          // main menu item 3
  Utilities,             // main menu item 4
  FileNameDialog,        // main menu item 5, and where the error handler sends a bad name
  LevelDialog,           // main menu item 6
  Exit,                  // the main menu's exit sequence
  EndAtOnce,             // end with all files closed and nothing more written
  LeaveAfterError,       // Esc on an error screen: end as EndAtOnce, the screen left in the terminal, status 1
};

}  // namespace kornix::state
