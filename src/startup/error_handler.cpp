/*
 * Turns a platform failure into a screen and a next step. The handler first tries a silent resume
 * in single page mode, then sends three codes to screens with their own layout, and for the rest
 * shows the error code before choosing by it. The screens share a pattern: a fixed message, the
 * trouble, the way out, then a key that decides the Continuation. Rows are fixed numbers that must
 * agree with where the cursor ends up after the message lines. The paper prompt stands apart,
 * answering the printer with a bool.
 */
#include "startup/error_handler.h"

#include <algorithm>
#include <string>

#include "form/form_pages.h"
#include "startup/trouble_rows.h"
#include "terminal/key.h"
#include "text/format.h"

namespace kornix::startup {

using platform::PlatformError;
using state::Continuation;
namespace code = platform::errorcode;

namespace {

// The highest correction count that still gets the default file name; a count of 13 goes to the
// start-over screen instead.
constexpr int MostNameCorrections = 12;
constexpr const char* StartOverPrompt = "Push any key to start over... ";
// Where the screens that start with "AN ERROR HAS BEEN DETECTED" name the trouble: below the error code,
// above the message of row 8.
constexpr int TroubleRowBelowTheCode = 6;

bool isEsc(const terminal::KeyStroke& key) { return key.is(terminal::keycode::Esc); }

// The trouble and the way out on the rows the screen leaves free; the way out two rows below the lower of the
// screen's prompt and the trouble.
void addTroubleAndWayOut(terminal::Screen& screen, const PlatformError& error, int troubleRow, int promptRow) {
  // With the prompt on row 10 and the trouble ending on row 7, the way out goes to row 12. If the
  // trouble reached down to row 11, it would move to row 13, so it does not overwrite either.
  const int lastTroubleRow = writeTrouble(screen, error, troubleRow);
  writeWayOut(screen, std::max(promptRow, lastTroubleRow) + 2);
}

// Waits for a key, then starts over; Esc leaves the program.
Continuation startOverEnding(state::ProgramState& state) {
  // Written wherever the cursor stands, so the caller has to have put it on the prompt's row.
  state.screen().write(StartOverPrompt);
  return isEsc(state.console.waitKey()) ? Continuation::LeaveAfterError : Continuation::StartOver;
}

Continuation promptedStartOver(state::ProgramState& state, const PlatformError& error) {
  terminal::Screen& screen = state.screen();
  screen.locate(16, 1);
  // The 16 repeats the row of the locate above; change them together, or the way out is no longer
  // placed by the real prompt.
  addTroubleAndWayOut(screen, error, TroubleRowBelowTheCode, 16);
  return startOverEnding(state);
}

// Puts the code on row 3 and leaves the cursor on row 4. The file-not-found screen continues from
// there: one empty line brings its prompt to row 5, the row it passes on.
void writeErrorCode(terminal::Screen& screen, int errorCode) {
  screen.clear();
  screen.writeLines({"AN ERROR HAS BEEN DETECTED", ""});
  screen.writeLine("ERROR CODE: " + text::plainNumber(errorCode));
}

// The rows below the six of the message keep what was shown, except the one the way out takes.
Continuation diskFull(state::ProgramState& state, const PlatformError& error) {
  terminal::Screen& screen = state.screen();
  // Blanks the top seven rows instead of clearing the screen, so what stood further down stays
  // readable.
  for (int row = 1; row <= 7; ++row) {
    screen.locate(row, 1);
    screen.write(std::string(79, ' '));
  }
  screen.locate(1, 2);
  screen.writeLines({"Your disk is full.  If you are using floppies, you should start using",
                      "another floppy.  If you are using a hard disk, you will need to", "delete some other files",
                      ""});
  // The message ends with the cursor on row 5 for the prompt, and the trouble starts right below
  // it. The way out follows the last trouble row directly: trouble on row 6 alone puts it on row
  // 7, still inside the blanked rows.
  writeWayOut(screen, writeTrouble(screen, error, 6) + 1);
  return startOverEnding(state);
}

Continuation deviceFault(state::ProgramState& state, const PlatformError& error) {
  terminal::Screen& screen = state.screen();
  screen.clear();
  screen.writeLines({"PROBLEM ENCOUNTERED.  Error code 25.", "", "BE SURE YOUR PRINTER IS TURNED ON.",
                      "THIS ERROR COULD ALSO BE CAUSED BY NOT HAVING A FILES=20 (or greater) LINE",
                      "IN YOUR CONFIG.SYS FILE.", ""});
  // Six lines are written from row 1, which leaves the prompt on row 7. Trouble ending on row 9
  // puts the way out on row 11.
  addTroubleAndWayOut(screen, error, 9, 7);
  return startOverEnding(state);
}

Continuation diskNotReady(state::ProgramState& state, const PlatformError& error) {
  terminal::Screen& screen = state.screen();
  screen.clear();
  screen.writeLines({"DATA DISK NOT READY.", "", "", "Push F1 to enter a new drive and filename.", ""});
  screen.write("Push ESC to exit.");
  addTroubleAndWayOut(screen, error, 8, 6);
  // Keys other than F1 and Esc are ignored, unlike on the screens where any key goes on.
  for (;;) {
    const terminal::KeyStroke key = state.console.waitKey();
    if (key.isFunctionKey(1)) return Continuation::FileNameDialog;
    if (isEsc(key)) return Continuation::LeaveAfterError;
  }
}

Continuation missingFileOrDrive(state::ProgramState& state, const PlatformError& error) {
  terminal::Screen& screen = state.screen();
  screen.locate(8, 1);
  screen.writeLines({"THE SPECIFIED FILE OR DISK DRIVE DOES NOT EXIST.", ""});
  screen.write("Push any key to change filename... ");
  addTroubleAndWayOut(screen, error, TroubleRowBelowTheCode, 10);
  return isEsc(state.console.waitKey()) ? Continuation::LeaveAfterError : Continuation::FileNameDialog;
}

Continuation fileNotFound(state::ProgramState& state, const PlatformError& error) {
  // The count limits how often the default name is tried, so a default file that is missing too
  // cannot keep the user in a circle of corrections.
  if (state.form.countNameCorrection() > MostNameCorrections) return promptedStartOver(state, error);
  state.settings.dataFileName = "VIDEO.DAT";
  terminal::Screen& screen = state.screen();
  screen.writeLine();
  screen.write("Correcting invalid data filename.  Push any key... ");
  addTroubleAndWayOut(screen, error, TroubleRowBelowTheCode, 5);
  if (isEsc(state.console.waitKey())) return Continuation::LeaveAfterError;
  // The corrected name is passed to the settings file only after the key; with Esc the program
  // leaves before that, having changed just the name in memory.
  state.openSettings().setDataFileName(state.settings.dataFileName);
  return Continuation::ResumeAtPageTest;
}

Continuation messageAtRow8(state::ProgramState& state, const PlatformError& error, const char* message) {
  state.screen().locate(8, 1);
  state.screen().write(message);
  return promptedStartOver(state, error);
}

}  // namespace

Continuation handlePlatformError(state::ProgramState& state, const PlatformError& error) {
  // Two keys are dropped before a screen is shown, so that keys typed ahead of the failure do not
  // answer its prompt unread.
  state.console.discardKey();
  state.console.discardKey();
  const int errorCode = error.code();
  // The first such failure is answered without a screen by switching to single page mode. Once the
  // flag is set, the same code falls through to the default screen below, which keeps the resume
  // from repeating endlessly.
  if (errorCode == code::IllegalFunctionCall && !state.settings.singlePageMode) {
    state.settings.singlePageMode = true;
    return Continuation::ResumeAfterPages;
  }
  // These three come before writeErrorCode because it clears the screen, and the disk-full screen
  // has to keep its lower rows.
  if (errorCode == code::DiskFull) return diskFull(state, error);
  if (errorCode == code::DeviceFault) return deviceFault(state, error);
  if (errorCode == code::DiskNotReady) return diskNotReady(state, error);

  writeErrorCode(state.screen(), errorCode);
  switch (errorCode) {
    case code::PermissionDenied:
      return messageAtRow8(state, error, "THE DISK IS WRITE PROTECTED.  Please remove write protection.");
    case code::DiskMediaError:
      return messageAtRow8(state, error, "DISK MEDIA ERROR.  You may have a bad disk.");
    case code::BadFileName:
    case code::PathFileAccess:
    case code::PathNotFound:
      return missingFileOrDrive(state, error);
    case code::FileNotFound:
      return fileNotFound(state, error);
    default:
      return promptedStartOver(state, error);
  }
}

bool askForPaper(state::ProgramState& state, const PlatformError& error) {
  state.console.discardKey();
  state.console.discardKey();
  terminal::Screen& screen = state.screen();
  writeErrorCode(screen, code::OutOfPaper);
  writeTrouble(screen, error, TroubleRowBelowTheCode);
  // The Esc line on row 12 is written before the message on row 8, so that the cursor ends behind
  // the prompt on row 10.
  screen.locate(12, 1);
  screen.write("(ESC gives the printing up.)");
  screen.locate(8, 1);
  screen.writeLines({"PRINTER OUT OF PAPER.  LOAD MORE PAPER and", ""});
  screen.write("push any key to continue... ");
  if (isEsc(state.console.waitKey())) return false;
  // The paper screen has overwritten the form, so page 1 is marked as not drawn before it is drawn
  // again. After Esc the form is not redrawn here.
  state.form.setPageDrawn(1, false);
  form::drawFormPage(state, 1);
  return true;
}

}  // namespace kornix::startup
