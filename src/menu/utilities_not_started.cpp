/*
 * Explains a failed launch of the utilities on a cleared screen and returns once a key is pushed.
 */
#include "menu/utilities_not_started.h"

#include "terminal/fitted_row.h"

namespace kornix::menu {

// `launchUtilities` puts the launch marker back before calling this, which the sentence about
// unchanged settings relies on.
void showUtilitiesNotStarted(terminal::Console& console, const platform::PlatformError& failure) {
  terminal::Screen& screen = console.screen();
  screen.clear();
  screen.writeLines({"THE UTILITIES PROGRAM kornix-utility CANNOT BE STARTED", ""});
  screen.writeLine(terminal::fittedRow(failure.trouble()));
  screen.writeLines({"", "kornix-utility belongs in the directory of kornix, as an executable file:",
                     "install the two programs together.", "", "Your catalogue and your settings are as they were.",
                     ""});
  screen.write("Push any key for menu... ");
  console.waitKey();
}

}  // namespace kornix::menu
