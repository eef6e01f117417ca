/*
 * Runs the dialog that points the program at another catalogue. Each typed line is either a way
 * out or a candidate that `catalogNameRefusal` tests; a refusal is explained on the same screen
 * and the question comes again. An accepted name goes only into the settings, and `StartOver` then
 * leaves the opening of the catalogue to the start-up.
 */
#include "menu/file_name_dialog.h"

#include <string_view>

#include "catalog/catalog_names.h"
#include "state/settings_file.h"
#include "terminal/key.h"
#include "text/format.h"

namespace kornix::menu {

using state::Continuation;

namespace {

constexpr std::size_t ScannedPositions = 14;
constexpr std::string_view Prompt = "Enter drive and file name to use: ";
// The name is echoed behind the prompt up to the last column of its row, never onto the next.
constexpr std::size_t LongestName = terminal::Screen::Columns - Prompt.size();

// The drive letter and colon come on top of the eight: "A:WESTERNS" has 10 characters and passes,
// "WESTERNSX" has 9 and does not.
bool tooLong(const std::string& name) {
  const bool withDrive = name.size() >= 2 && name[1] == ':';
  return name.size() > (withDrive ? 10u : 8u);
}

bool onlyADrive(const std::string& name) { return name.size() == 2 && name[1] == ':'; }

// The length test runs first, so at most 10 characters arrive here and the 14 scanned cover the
// whole name.
bool holdsDot(const std::string& name) { return name.substr(0, ScannedPositions).find('.') != std::string::npos; }

bool holdsDigitOneToNine(const std::string& name) {
  return name.substr(0, ScannedPositions).find_first_of("123456789") != std::string::npos;
}

}  // namespace

// The first rule broken gives the reason. An empty name breaks none of the first four tests; the
// dialog leaves before it would ask about one.
std::optional<std::string> catalogNameRefusal(const std::string& name) {
  if (tooLong(name)) return "More than 8 characters (10 with a drive letter and colon).";
  if (onlyADrive(name)) return "A name is needed after the drive letter and colon.";
  if (holdsDot(name)) return "No full stop: the extension is always .DAT.";
  if (holdsDigitOneToNine(name)) return "No digit 1 to 9: the index files number themselves there.";
  if (auto outside = catalog::outsideTheCatalogue(name)) return "Refused: " + *outside + ".";
  // The start-up's own rules decide which stored names it replaces.
  const std::string stored = name + ".DAT";
  if (state::dataFileNameInUse(stored) != stored) {
    return "A first character below \"0\" (such as - or #) opens VIDEOS.DAT instead.";
  }
  if (catalog::deriveCatalogNames(stored).replacedByDefault) {
    return "A character above code 128 (such as \x90) opens VIDEO.DAT instead.";
  }
  return std::nullopt;
}

Continuation runFileNameDialog(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  screen.clear();
  for (;;) {
    screen.writeLine("Current Filename: " + state.catalog.names.baseName);
    screen.writeLine();
    screen.write(Prompt);
    const std::string name = state.console.readLine(LongestName);
    // Esc arrives as a line of that one character, so it must be caught before the name is tested.
    if (name == std::string(1, static_cast<char>(terminal::keycode::Esc))) return Continuation::MainMenu;
    if (name.empty()) return Continuation::StartOver;

    screen.writeLine();
    screen.write("SAVING NEW NAME... ");
    screen.write("LENGTH " + text::plainNumber(static_cast<double>(name.size())) + " VERIFY " + name + "  ");
    const std::optional<std::string> refusal = catalogNameRefusal(name);
    if (!refusal) {
      state.openSettings().setDataFileName(name + ".DAT");
      return Continuation::StartOver;
    }
    screen.writeLine();
    screen.writeLine("INVALID FILENAME. ENTER ANOTHER FILENAME.");
    screen.writeLine(*refusal);
  }
}

}  // namespace kornix::menu
