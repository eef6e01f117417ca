/*
 * Runs each menu function as a screen: a title, questions where needed, the work itself, then
 * lines telling the outcome. The work goes through the screen's attempt(), except for the index
 * switch, which catches its errors itself. Inside such a lambda a return ends only the attempt,
 * not the function around it. Typed text arrives in code page 437 and is turned into UTF-8 before
 * it is used as a file or entry number.
 */
#include "utility/menu/menu_items.h"

#include <csignal>
#include <filesystem>

#include "state/settings_file.h"
#include "terminal/key.h"
#include "text/blank_trim.h"
#include "text/cp437.h"
#include "text/format.h"
#include "utility/catalog_in_use.h"
#include "utility/check/catalog_check.h"
#include "utility/edits/index_switch.h"
#include "utility/edits/label_rename.h"
#include "utility/edits/undelete.h"
#include "utility/export/catalog_export.h"
#include "utility/html/html_export.h"
#include "utility/import/catalog_import.h"
#include "utility/reindex/reindex.h"
#include "utility/stop_signals.h"
#include "utility/transfer_messages.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

// Label 1 stands on row 4 and label 11 on row 14, which leaves the prompt on row 17 and the second
// one, two rows below, clear of the list.
constexpr int LabelsRow = 4;
constexpr int PromptRow = 17;

// A count in a column of 11 characters, and the same without the blanks in front for a sentence.
std::string countColumn(std::uint64_t n) { return text::formatNumber("###,###,###", static_cast<double>(n)); }
std::string count(std::uint64_t n) {
  std::string text = countColumn(n);
  return text.substr(text.find_first_not_of(' '));
}

}  // namespace

void rebuildIndexesScreen(UtilityScreen& screen, const platform::DriveMap& drives) {
  screen.begin("  R E B U I L D   T H E   I N D E X E S  ");
  const CatalogInUse where = catalogInUse(readSettings(drives));
  screen.writeAt(3, 1, "Rebuilding the indexes of " + where.names.dataFile + "... ");
  screen.attempt([&] {
    // The callback runs during the rebuild and rewrites the percentage in place. A total of 0
    // counts as 100 percent, which also avoids dividing by zero.
    const ReindexResult result = reindexCatalog(drives, [&screen](std::uint64_t done, std::uint64_t total) {
      screen.writeAt(3, 60,
                     text::formatNumber(
                         "###", total == 0 ? 100.0 : 100.0 * static_cast<double>(done) / static_cast<double>(total)) +
                         "%");
      screen.console().discardKey();  // lets the terminal show it; keys typed meanwhile are dropped
    });
    std::vector<std::string> lines = {"", "   Records read" + countColumn(result.records), ""};
    for (const RebuiltIndex& index : result.indexes)
      lines.push_back("   " + index.fileName + "  " + countColumn(index.keys) + " keys");
    lines.insert(lines.end(), {"", "The indexes are rebuilt.", ""});
    // Rebuilding does not depend on the switch, so the files can be fresh while the indexes are
    // still off; the user is told how to put them to use.
    if (!indexesOn(drives)) lines.push_back("They are off: item 2 switches them on.");
    screen.showLines(lines);
  });
}

// Takes over the screen only when the switch fails; the message is then empty, because the reason
// has already been shown. On success the menu's own message line is enough.
std::string switchIndexesOver(UtilityScreen& screen, const platform::DriveMap& drives) {
  std::string message;
  const bool on = indexesOn(drives);
  try {
    switchIndexes(drives, !on);
    // `on` is the state before the switch, so the message names the opposite one.
    message = on ? " THE INDEX IS NOW OFF " : " THE INDEX IS NOW ON ";
  } catch (const UtilityError& error) {
    screen.begin("  S W I T C H   T H E   I N D E X E S   O N  ");
    screen.showLines({"", error.what(), "", "Item 1 rebuilds the indexes."});
  } catch (const platform::PlatformError& error) {
    // A platform failure is reported under the settings file's name, without the advice to
    // rebuild, which is given only for a UtilityError.
    screen.begin("  S W I T C H   T H E   I N D E X E S   O N  ");
    screen.showLines({"", std::string(state::SettingsFile::FileName) + ": " + platformErrorText(error)});
  }
  return message;
}

// Goes round until the number is left empty or the labels cannot be read. The labels are read anew
// on each pass, so a new name shows in the list at once.
void renameLabelsScreen(UtilityScreen& screen, const platform::DriveMap& drives) {
  for (;;) {
    screen.begin("  F I E L D   L A B E L S  ");
    catalog::LabelTable labels;
    if (!screen.attempt([&] { labels = catalogLabels(drives); })) return;
    for (int field = 1; field <= catalog::LabelTable::Count; ++field) {
      screen.screen().locate(LabelsRow + field - 1, 10);
      // Pads the label to 12 columns so that the defaults line up; this relies on no label being
      // longer than 12, since the subtraction is unsigned.
      screen.screen().write(text::formatNumber("##", field) + "   " + labels.label(field) +
                            std::string(12 - labels.label(field).size(), ' ') + "(default " +
                            std::string(catalog::LabelTable::defaultLabel(field)) + ")");
    }
    const auto number = screen.prompt(PromptRow, "Label to rename (1 to 11, Enter for menu): ");
    if (!number || number->empty()) return;
    const int field = static_cast<int>(text::readNumber(*number));
    if (field < 1 || field > catalog::LabelTable::Count) {
      screen.pause("There is no label " + text::cp437ToUtf8(*number) + ": the labels are numbered 1 to 11.");
      continue;
    }
    const auto name = screen.prompt(PromptRow + 2, "New name, at most " +
                                                       std::to_string(catalog::LabelTable::width(field)) +
                                                       " characters (Enter alone for the default): ");
    // No answer at all goes back to the list, whereas an empty answer goes on and stands for the
    // default name.
    if (!name) continue;
    // The name is checked before anything is changed; an empty problem text means that it may be
    // used.
    if (const std::string problem = labelNameProblem(field, *name); !problem.empty()) {
      screen.pause(problem);
      continue;
    }
    // The result is not needed: after a failure as after a success the list is shown again.
    screen.attempt([&] { renameLabel(drives, field, *name); });
  }
}

void checkCatalogScreen(UtilityScreen& screen, const platform::DriveMap& drives) {
  screen.begin("  C H E C K   T H E   C A T A L O G  ");
  screen.writeAt(3, 1, "Checking... ");
  // Lets the terminal show the line above before the long check begins.
  screen.console().discardKey();
  screen.attempt([&] {
    const CheckReport report = checkCatalog(drives);
    std::vector<std::string> lines = {
        "", count(report.records) + " records and " + std::to_string(report.indexesChecked) + " index files checked.",
        ""};
    lines.insert(lines.end(), report.problems.begin(), report.problems.end());
    lines.insert(lines.end(), report.notes.begin(), report.notes.end());
    // The verdict comes last, below problems and notes: either the single sentence, or a blank
    // line and the number of problem lines.
    lines.push_back(report.sound() ? "No problems found." : "");
    if (!report.sound()) lines.push_back(std::to_string(report.problems.size()) + " problem lines.");
    screen.showLines(lines);
  });
}

namespace {

// Asks for a file name (code page 437 as typed) with a default; answers it as the program names files.
std::optional<std::string> askFileName(UtilityScreen& screen, const std::string& question,
                                       const std::string& standard) {
  // Answers nothing in two cases: the prompt was given up, or the name is blank and there is no
  // default. So Enter alone takes the catalogue's base name with .CSV for an export, but leaves
  // the import screen.
  const auto typed = screen.prompt(3, question + (standard.empty() ? "" : " (Enter for " + standard + ")") + ": ");
  if (!typed) return std::nullopt;
  std::string name(text::withoutBlanksAround(text::cp437ToUtf8(*typed)));
  if (name.empty()) name = standard;
  if (name.empty()) return std::nullopt;
  return name;
}

}  // namespace

void exportScreen(UtilityScreen& screen, const platform::DriveMap& drives) {
  screen.begin("  E X P O R T   T O   C S V  ");
  const CatalogInUse where = catalogInUse(readSettings(drives));
  // The hint is written before the question on row 3 is asked, so that it can be read while
  // typing.
  screen.writeAt(7, 1, "A name ending in .HTM or .HTML writes the catalog as a web page instead.");
  const auto file = askFileName(screen, "Export to file", where.names.baseName + ".CSV");
  if (!file) return;
  // The ending of the name alone decides the format.
  const ExportFormat format = namesWebPage(*file) ? ExportFormat::Html : ExportFormat::Csv;
  screen.attempt([&] {
    if (std::filesystem::exists(drives.resolve(*file))) {
      screen.writeAt(5, 1, *file + " is there already. Replace it (Y/N)? ");
      const terminal::KeyStroke key = screen.console().waitKey();
      // Any key but Y leaves the existing file as it is and ends the screen without a message.
      if (!key.is('Y') && !key.is('y')) return;
    }
    const std::uint32_t entries = exportCatalogToFile(drives, *file, format);
    screen.showLines({"", "", exportedText(entries, count(entries), *file)});
  });
}

void importScreen(UtilityScreen& screen, const platform::DriveMap& drives, catalog::CatalogLock& lock) {
  screen.begin("  I M P O R T   F R O M   C S V  ");
  const auto file = askFileName(screen, "Import from file", "");
  if (!file) return;
  screen.writeAt(5, 1, "Importing... ");
  screen.console().discardKey();
  screen.attempt([&] {
    ImportResult result;
    try {
      result = importCatalog(drives, *file, lock);
    } catch (const StoppedBySignal& stopped) {
      // Put back as it was, the catalogue is left as the signal asks: ended at once or at the next key.
      ::raise(stopped.signal());
      // Reached only when the raised signal did not end the program at once; the user then still
      // learns why the import stopped.
      screen.showLines({"", "", stopped.what()});
      return;
    }
    // A file without entries gets its own message, instead of a report of an import of 0 entries.
    if (result.entries == 0) {
      screen.showLines({"", "", *file + " holds no entries; nothing was imported."});
      return;
    }
    std::vector<std::string> lines = {"", "", importedText(result, count(result.entries), *file)};
    const std::vector<std::string> warnings = warningLines(result);
    if (!warnings.empty()) lines.push_back("");
    // Each warning is given the file's name, as namingFile does for every line of a message.
    for (const std::string& warning : warnings) lines.push_back("Warning: " + namingFile(*file, warning));
    screen.showLines(lines);
  });
}

void undeleteScreen(UtilityScreen& screen, const platform::DriveMap& drives) {
  screen.begin("  B R I N G   B A C K   A N   E M P T I E D   E N T R Y  ");
  screen.writeAt(3, 1, "An entry that F4 pressed twice in kornix left empty (status 0) keeps its data in");
  screen.writeAt(4, 1, "the file: it can be made an entry in use again.");
  const auto typed = screen.prompt(6, "Entry number (Enter for menu): ");
  if (!typed) return;
  const std::string number = text::cp437ToUtf8(*typed);
  // An answer of blanks alone counts as Enter and goes back to the menu; other text that is no
  // number is reported below.
  if (number.find_first_not_of(' ') == std::string::npos) return;
  const std::optional<std::uint64_t> entry = entryNumberOf(number);
  screen.attempt([&] {
    if (!entry) {
      screen.showLines({"", "", "\"" + number + "\" is not an entry number."});
      return;
    }
    screen.showLines({"", "", "", "", undeletedText(undeleteEntry(drives, *entry))});
  });
}

}  // namespace kornix::utility
