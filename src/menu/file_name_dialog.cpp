/*
 * Runs a prompt loop that ends either with Esc, leaving the settings as they were, or with a valid
 * name stored in them. The validity check is a separate function without side effects, made of
 * three independent tests that must all pass. A rejected name prints a message and the loop asks
 * again without clearing the screen.
 */
#include "menu/file_name_dialog.h"

#include <algorithm>
#include <string_view>

#include "console/format.h"
#include "console/key.h"

namespace kornix::menu {

using state::Continuation;

namespace {

constexpr std::size_t ScannedPositions = 14;
constexpr std::string_view Prompt = "Enter drive and file name to use: ";
// The name is echoed behind the prompt up to the last column of its row, never onto the next.
constexpr std::size_t LongestName = console::Screen::Columns - Prompt.size();

bool tooLong(const std::string& name) {
  // B:CATALOGS passes with 10 characters, while CATALOGUE fails with 9 because it has no drive
  // prefix.
  const bool withDrive = name.size() >= 2 && name[1] == ':';
  return name.size() > (withDrive ? 10u : 8u);
}

bool holdsDotOrDigit(const std::string& name) {
  for (std::size_t i = 0; i < ScannedPositions && i < name.size(); ++i) {
    // The digit 0 is let through; it is 1 to 9 that the index file names cannot take.
    if (name[i] == '.' || (name[i] >= '1' && name[i] <= '9')) return true;
  }
  return false;
}

// Esc and the other control characters would go into the names of the catalogue's files.
bool holdsControlCharacter(const std::string& name) {
  // Without the cast, characters above 127 would be negative where char is signed and would count
  // as control characters.
  return std::ranges::any_of(name, [](char c) { return static_cast<unsigned char>(c) < ' '; });
}

}  // namespace

bool isValidCatalogName(const std::string& name) {
  return !tooLong(name) && !holdsDotOrDigit(name) && !holdsControlCharacter(name);
}

Continuation runFileNameDialog(state::ProgramState& state) {
  console::Screen& screen = state.screen();
  screen.clear();
  for (;;) {
    screen.writeLine("Current Filename: " + state.catalog.names.baseName);
    screen.writeLine();
    screen.write(Prompt);
    std::string name = state.console.readLine(LongestName);
    // Esc leaves only when it is the whole input; inside a longer name it is caught by the control
    // character test.
    if (name == std::string(1, static_cast<char>(console::keycode::Esc))) return Continuation::MainMenu;
    if (name.empty()) name = "VIDEO";

    screen.writeLine();
    screen.write("SAVING NEW NAME... ");
    screen.write("LENGTH " + console::plainNumber(static_cast<double>(name.size())) + " VERIFY " + name + "  ");
    if (isValidCatalogName(name)) {
      state.openSettings().setDataFileName(name + ".DAT");
      return Continuation::StartOver;
    }
    screen.writeLine();
    screen.writeLine("INVALID FILENAME. ENTER ANOTHER FILENAME.");
    screen.writeLine();
  }
}

}  // namespace kornix::menu
