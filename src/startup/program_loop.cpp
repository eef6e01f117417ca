#include "startup/program_loop.h"

#include <optional>
#include <utility>

#include "console/platform_error.h"
#include "form/edit_entries.h"
#include "form/new_entries.h"
#include "menu/file_name_dialog.h"
#include "menu/level_dialog.h"
#include "menu/main_menu.h"
#include "search/new_entry_from_criteria.h"
#include "search/search_screen.h"
#include "startup/error_handler.h"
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
    case Continuation::EndAtOnce: break;
  }
  return Continuation::EndAtOnce;
}

}  // namespace

int runProgram(console::Console& console, state::Platform platform) {
  state::ProgramState state(console, std::move(platform));
  state.printer.setOutOfPaperHandler([&state] { return askForPaper(state); });
  Continuation next = Continuation::ProgramStart;
  std::optional<int> failure;  // the code of a platform failure that the handler is still to see
  while (next != Continuation::EndAtOnce) {
    try {
      if (failure) {
        const int code = *std::exchange(failure, std::nullopt);
        next = handlePlatformError(state, code);
      } else {
        next = runStep(state, next);
      }
    } catch (const console::PlatformError& error) {
      failure = error.code();
    } catch (const console::InputExhausted&) {
      failure.reset();
      next = Continuation::Exit;
    }
  }
  state.indexes.close();
  state.closeFiles();
  return 0;
}

}  // namespace kornix::startup
