/*
 * Runs the program as a chain of steps: each step returns the Continuation that names the next
 * one, until one of the two ending values comes up. A platform failure thrown by a step is kept
 * for the next pass, where the error handler chooses the step instead. The printer's handlers are
 * set before the first step, so printing can ask for paper or be given up from then on.
 */
#include "startup/program_loop.h"

#include <optional>
#include <utility>

#include "form/edit_entries.h"
#include "form/new_entries.h"
#include "menu/file_name_dialog.h"
#include "menu/level_dialog.h"
#include "menu/main_menu.h"
#include "platform/platform_error.h"
#include "search/new_entry_from_criteria.h"
#include "search/search_screen.h"
#include "startup/error_handler.h"
#include "startup/printer_wait.h"
#include "startup/startup_sequence.h"

namespace kornix::startup {

using state::Continuation;

namespace {

Continuation runStep(state::ProgramState& state, Continuation step) {
  switch (step) {
    case Continuation::ProgramStart: return programStart(state);
    case Continuation::StartOver: return startOver(state);
    case Continuation::ResumeAtPageTest: return resumeAtPageTest(state);
    case Continuation::ResumeAfterPages: return resumeAfterPages(state);
    case Continuation::ReloadToMenu: return reloadToMenu(state);
    case Continuation::MainMenu: return menu::runMainMenu(state);
    case Continuation::Utilities: return menu::launchUtilities(state);
    case Continuation::FileNameDialog: return menu::runFileNameDialog(state);
    case Continuation::LevelDialog: return menu::runLevelDialog(state);
    case Continuation::Exit: return menu::leaveProgram(state);
    case Continuation::NewEntries: return form::startNewEntries(state);
    case Continuation::NewEntryForm: return form::openNewEntryForm(state);
    case Continuation::EditEntry: return form::runEditNumberPrompt(state);
    case Continuation::EditForm: return form::openEditForm(state);
    case Continuation::EditFormResumed: return form::resumeEditForm(state);
    case Continuation::SearchScreen: return search::runSearchScreen(state);
    case Continuation::NewEntryFromCriteria: return search::startNewEntryFromCriteria(state);
    // The ending values have no step to run and are returned as they came.
    case Continuation::EndAtOnce:
    case Continuation::LeaveAfterError: break;
  }
  return step;
}

bool ends(Continuation next) { return next == Continuation::EndAtOnce || next == Continuation::LeaveAfterError; }

}  // namespace

int runProgram(terminal::Console& console, state::Platform platform) {
  state::ProgramState state(console, std::move(platform));
  // The printer belongs to the state and keeps this reference to it, so the state must stay in
  // place while the handler is set.
  state.printer.setOutOfPaperHandler(
      [&state](const platform::PlatformError& error) { return askForPaper(state, error); });
  state.printer.setWaitHandler([&console] { return keepWaitingForPrinter(console); });
  Continuation next = Continuation::ProgramStart;
  std::optional<platform::PlatformError> failure;  // a platform failure that the handler is still to see
  while (!ends(next)) {
    try {
      if (failure) {
        // Taken out before the handler runs: if the handler itself fails, the catch below stores
        // the new failure and the next pass handles that one.
        const platform::PlatformError error = *std::exchange(failure, std::nullopt);
        next = handlePlatformError(state, error);
      } else {
        next = runStep(state, next);
      }
    } catch (const platform::PlatformError& error) {
      // Stored rather than handled here, because an exception thrown inside a catch block would
      // escape this try and end the loop.
      failure = error;
    } catch (const terminal::InputExhausted&) {
      // Running out of keys goes through the Exit step, so leaveProgram still runs before the loop
      // ends.
      failure.reset();
      next = Continuation::Exit;
    }
  }
  state.indexes.close();
  state.closeFiles();
  // EndAtOnce gives status 0, and so does a normal exit that ends with it; LeaveAfterError gives
  // 1.
  return next == Continuation::LeaveAfterError ? 1 : 0;
}

}  // namespace kornix::startup
