#include "startup/error_handler.h"

#include <string>

#include "console/format.h"
#include "console/key.h"
#include "console/platform_error.h"
#include "form/form_pages.h"

namespace kornix::startup {

using state::Continuation;
namespace code = console::errorcode;

namespace {

constexpr int MostNameCorrections = 12;
constexpr const char* StartOverPrompt = "Push any key to start over... ";

// Waits for a key, then starts over.
Continuation startOverEnding(state::ProgramState& state) {
  state.screen().write(StartOverPrompt);
  state.console.waitKey();
  return Continuation::StartOver;
}

Continuation promptedStartOver(state::ProgramState& state) {
  state.screen().locate(16, 1);
  return startOverEnding(state);
}

void writeErrorCode(console::Screen& screen, int errorCode) {
  screen.clear();
  screen.writeLines({"AN ERROR HAS BEEN DETECTED", ""});
  screen.writeLine("ERROR CODE: " + console::plainNumber(errorCode));
}

Continuation diskFull(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  for (int row = 1; row <= 6; ++row) {
    screen.locate(row, 1);
    screen.write(std::string(79, ' '));
  }
  screen.locate(1, 2);
  screen.writeLines({"Your disk is full.  If you are using floppies, you should start using",
                      "another floppy.  If you are using a hard disk, you will need to", "delete some other files",
                      ""});
  return startOverEnding(state);
}

Continuation deviceFault(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  screen.clear();
  screen.writeLines({"PROBLEM ENCOUNTERED.  Error code 25.", "", "BE SURE YOUR PRINTER IS TURNED ON.",
                      "THIS ERROR COULD ALSO BE CAUSED BY NOT HAVING A FILES=20 (or greater) LINE",
                      "IN YOUR CONFIG.SYS FILE.", ""});
  return startOverEnding(state);
}

Continuation diskNotReady(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  screen.clear();
  screen.writeLines({"DATA DISK NOT READY.", "", "", "Push F1 to enter a new drive and filename.", ""});
  screen.write("Push ESC to exit.");
  for (;;) {
    const console::KeyStroke key = state.console.waitKey();
    if (key.is(console::keycode::F1)) return Continuation::FileNameDialog;
    if (key.is(console::keycode::Esc)) return Continuation::Exit;
  }
}

Continuation missingFileOrDrive(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  screen.locate(8, 1);
  screen.writeLines({"THE SPECIFIED FILE OR DISK DRIVE DOES NOT EXIST.", ""});
  screen.write("Push any key to change filename... ");
  const console::KeyStroke key = state.console.waitKey();
  return key.is(console::keycode::Esc) ? Continuation::EndAtOnce : Continuation::FileNameDialog;
}

Continuation fileNotFound(state::ProgramState& state) {
  if (state.form.countNameCorrection() > MostNameCorrections) return promptedStartOver(state);
  state.settings.dataFileName = "VIDEO.DAT";
  console::Screen& screen = state.screen();
  screen.writeLine();
  screen.write("Correcting invalid data filename.  Push any key... ");
  state.console.waitKey();
  state.openSettings().setDataFileName(state.settings.dataFileName);
  return Continuation::ResumeAtPageTest;
}

Continuation messageAtRow8(state::ProgramState& state, const char* message) {
  state.screen().locate(8, 1);
  state.screen().write(message);
  return promptedStartOver(state);
}

}  // namespace

Continuation handlePlatformError(state::ProgramState& state, int errorCode) {
  state.console.discardKey();
  state.console.discardKey();
  if (errorCode == code::IllegalFunctionCall && !state.settings.singlePageMode) {
    state.settings.singlePageMode = true;
    return Continuation::ResumeAfterPages;
  }
  if (errorCode == code::DiskFull) return diskFull(state);
  if (errorCode == code::DeviceFault) return deviceFault(state);
  if (errorCode == code::DiskNotReady) return diskNotReady(state);

  writeErrorCode(state.screen(), errorCode);
  switch (errorCode) {
    case code::PermissionDenied:
      return messageAtRow8(state, "THE DISK IS WRITE PROTECTED.  Please remove write protection.");
    case code::DiskMediaError:
      return messageAtRow8(state, "DISK MEDIA ERROR.  You may have a bad disk.");
    case code::BadFileName:
    case code::PathFileAccess:
    case code::PathNotFound:
      return missingFileOrDrive(state);
    case code::FileNotFound:
      return fileNotFound(state);
    default:
      return promptedStartOver(state);
  }
}

bool askForPaper(state::ProgramState& state) {
  state.console.discardKey();
  state.console.discardKey();
  console::Screen& screen = state.screen();
  writeErrorCode(screen, code::OutOfPaper);
  screen.locate(12, 1);
  screen.write("(ESC gives the printing up.)");
  screen.locate(8, 1);
  screen.writeLines({"PRINTER OUT OF PAPER.  LOAD MORE PAPER and", ""});
  screen.write("push any key to continue... ");
  if (state.console.waitKey().is(console::keycode::Esc)) return false;
  state.form.setPageDrawn(1, false);
  form::drawFormPage(state, 1);
  return true;
}

}  // namespace kornix::startup
