/*
 * Paints a fixed text page, waits for one key, then reads the launch marker from the settings file
 * to choose between returning and chaining to kornix. The int result is 0 for a normal end and 1
 * when a PlatformError stops the settings read or the chain.
 */
#include "utility/utility_screen.h"


#include "console/platform_error.h"
#include "state/settings_file.h"

namespace kornix::utility {

namespace {

void drawScreen(console::Screen& screen) {
  screen.setColors(7, 0);
  screen.clear();
  screen.locate(2, 1);
  screen.writeLines({" LIBRARY UTILITIES", "", " These utilities will look after the catalogue named in the settings:",
                      "", "   - create and rebuild the three indexes (TITLE, STAR(s), DIRECTOR)",
                      "     (available now from the command line: kornix-utility reindex)",
                      "   - switch the indexes on and off", "   - rename the eleven field labels",
                      "   - check a catalogue", "   - export and import a catalogue as CSV", ""});
  screen.write(" Push any key to continue... ");
}

}  // namespace

int runUtilityScreen(console::Console& console, state::Platform platform) {
  drawScreen(console.screen());
  try {
    console.waitKey();
  } catch (const console::InputExhausted&) {
    // Input that ends before a key arrives counts as a normal end: the settings are never read and
    // nothing is chained.
    return 0;
  }
  // Declared outside the try block so that it outlives the settings object, which is destroyed
  // before the chain starts.
  bool fromMenu = false;
  try {
    auto settings = state::SettingsFile::open(platform.drives.resolve(state::SettingsFile::FileName));
    fromMenu = settings.launchMarker() == state::SettingsFile::LaunchedFromMenu;
  } catch (const console::PlatformError&) {
    return 1;
  }
  if (!fromMenu) return 0;
  console.finish();
  try {
    platform.chain("kornix");
  } catch (const console::PlatformError&) {
    return 1;
  }
  return 0;
}

}  // namespace kornix::utility
