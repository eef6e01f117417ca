/*
 * Runs one command of the utility and turns its outcome into an exit status. runCommand finds the
 * handler by name, maps the drives, lets putBackLeftoverChange act, warns about the directory and
 * then calls the handler with a Command, which bundles what the handlers share. A handler checks
 * its arguments, holds the catalogue if its work needs that, calls the function that does the work
 * and prints the result. Handlers report trouble by throwing, and runCommand alone turns that into
 * a message and a status.
 */
#include "utility/subcommands.h"

#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/directory_trust.h"
#include "startup/command_line.h"
#include "startup/program_information.h"
#include "text/cp437.h"
#include "utility/catalog_in_use.h"
#include "utility/check/catalog_check.h"
#include "utility/edits/index_switch.h"
#include "utility/edits/label_rename.h"
#include "utility/edits/undelete.h"
#include "utility/export/catalog_export.h"
#include "utility/import/catalog_import.h"
#include "utility/leftover_change.h"
#include "utility/menu/progress_bar.h"
#include "utility/reindex/reindex.h"
#include "utility/shown_text.h"
#include "utility/transfer_messages.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

// Catalogues from this many entries on show a progress bar on a terminal.
constexpr std::uint64_t LargeCatalogue = 100'000;

// A bad command line: the message and the status 2.
struct Usage : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// Holds references only, so it is good just for the call of the handler; `lock` belongs to
// runCommand and outlives the handler.
struct Command {
  const UtilityCommandLine& line;
  const platform::DriveMap& drives;
  std::ostream& out;
  std::ostream& err;
  catalog::CatalogLock& lock;
};

// Both bounds are allowed counts: 0 and 1 accept no argument or one, and two raise Usage, which
// ends in status 2.
void wantArguments(const Command& command, std::size_t least, std::size_t most) {
  const std::size_t given = command.line.arguments.size();
  if (given < least || given > most) throw Usage(*command.line.command + ": wrong number of arguments");
}

// Commands that change the catalogue hold it while they run, from before they write anything, so that they
// never write one another program has open; reading it (check, export, listing labels or the switch) needs no
// hold. Rebuilding the indexes and renaming a label need the catalogue there; the index switch, kept in the
// settings, does without one; the import, which creates the catalogue it needs, holds it itself.
void holdExisting(const Command& command) {
  // A false answer means there is no catalogue to hold; the settings are read again only to word
  // the message.
  if (holdCatalog(command.lock, command.drives, WhenMissing::Refuse)) return;
  throw UtilityError(noCatalogMessage(catalogInUse(readSettings(command.drives))));
}

int reindex(const Command& command) {
  wantArguments(command, 0, 0);
  holdExisting(command);
  ReindexResult result;
  {
    // The block ends the bar before the key counts are written.
    ProgressBar bar("Rebuilding the indexes", 2 * LargeCatalogue);
    result = reindexCatalog(command.drives, [&bar](std::uint64_t done, std::uint64_t total) { bar.show(done, total); });
  }
  for (const RebuiltIndex& index : result.indexes) command.out << index.fileName << ": " << index.keys << " keys\n";
  return 0;
}

// Asking for the state returns before the hold is taken; an argument other than on or off is
// refused before it too.
int indexSwitch(const Command& command) {
  wantArguments(command, 0, 1);
  if (command.line.arguments.empty()) {
    command.out << (indexesOn(command.drives) ? "on" : "off") << '\n';
    return 0;
  }
  const std::string& state = command.line.arguments.front();
  if (state != "on" && state != "off") throw Usage("index: say on or off");
  // The answer is dropped, unlike in holdExisting, so that a missing catalogue does not stop the
  // switch.
  holdCatalog(command.lock, command.drives, WhenMissing::Refuse);
  // A value here means that the switch was made but the flush after it failed: that is told as a
  // further line, and the status stays 0.
  const std::optional<platform::PlatformError> unflushed = switchIndexes(command.drives, state == "on");
  command.out << "The indexes are " << state << ".\n";
  if (unflushed) command.out << doneButUnflushedText(*unflushed, "change") << '\n';
  return 0;
}

// A label's new name from the command line (UTF-8) in code page 437; a name no label can take is a bad command
// line.
std::string labelArgument(int field, const std::string& text) {
  // Converted first, because labelNameProblem judges the name in code page 437, the form in which
  // it is handed to renameLabel.
  const text::StrictCp437 converted = text::utf8ToCp437Strictly(text);
  if (!converted.complete) throw Usage("labels: " + quotedText(text) + " holds a character that code page 437 cannot hold");
  if (const std::string problem = labelNameProblem(field, converted.text); !problem.empty()) {
    throw Usage("labels: " + problem);
  }
  return converted.text;
}

// Without arguments it lists the labels and takes no hold; with a number and a name it renames
// one. A number alone is refused, since an empty name has to be given as "" to ask for the
// default.
int labels(const Command& command) {
  const std::vector<std::string>& arguments = command.line.arguments;
  if (arguments.size() == 1) throw Usage("labels: give a number and a name (\"\" for the default)");
  if (arguments.empty()) {
    const catalog::LabelTable table = catalogLabels(command.drives);
    for (int field = 1; field <= catalog::LabelTable::Count; ++field) {
      const std::string label = table.label(field);
      // The space lines up the numbers of one digit with 10 and above.
      command.out << (field < 10 ? " " : "") << field << "  " << text::cp437ToUtf8(label) << "  (default "
                  << catalog::LabelTable::defaultLabel(field) << ", " << catalog::LabelTable::width(field)
                  << " characters)\n";
    }
    return 0;
  }
  // Stays 0 when std::stoi throws, for text without a number as for one too large for an int; both
  // exceptions are logic errors.
  std::size_t digits = 0;
  int field = 0;
  try {
    field = std::stoi(arguments[0], &digits);
  } catch (const std::logic_error&) {
  }
  // The whole argument must have been read: "3x" gives 1 digit of 2 characters and is refused. The
  // test for 0 is needed for an empty argument, whose size is 0 as well.
  if (digits == 0 || digits != arguments[0].size()) throw Usage("labels: " + quotedText(arguments[0]) + " is not a label number");
  std::string name = arguments[1];
  // Joins the remaining arguments with single spaces, so that a name of several words needs no
  // quotes: labels 3 Main Actor gives "Main Actor".
  for (std::size_t i = 2; i < arguments.size(); ++i) name += " " + arguments[i];
  // Checked before the hold, so that a bad name is refused without touching the catalogue.
  const std::string wanted = labelArgument(field, name);
  holdExisting(command);
  const std::optional<platform::PlatformError> unflushed = renameLabel(command.drives, field, wanted);
  // Read back rather than repeated from `wanted`, which is empty when the default was asked for.
  const std::string label = catalogLabels(command.drives).label(field);
  command.out << "Label " << field << " is now \"" << text::cp437ToUtf8(label) << "\".\n";
  if (unflushed) command.out << doneButUnflushedText(*unflushed, "change") << '\n';
  return 0;
}

// Found problems are a result and not an exception: they are listed on the output like the notes,
// and only the status 1 tells a script of them.
int check(const Command& command) {
  wantArguments(command, 0, 0);
  CheckReport report;
  {
    ProgressBar bar("Checking the catalog", LargeCatalogue);
    report = checkCatalog(command.drives, [&bar](std::uint64_t done, std::uint64_t total) { bar.show(done, total); });
  }
  for (const std::string& problem : report.problems) command.out << problem << '\n';
  for (const std::string& note : report.notes) command.out << note << '\n';
  command.out << report.records << " records and " << report.indexesChecked << " index files checked: "
              << (report.sound() ? "no problems found" : std::to_string(report.problems.size()) + " problem lines")
              << ".\n";
  return report.sound() ? 0 : 1;
}

int exportCommand(const Command& command) {
  wantArguments(command, 0, 1);
  const ExportFormat format = command.line.html ? ExportFormat::Html : ExportFormat::Csv;
  // No argument and "-" both mean the output stream, where no closing line is written, as it would
  // become part of the exported data.
  if (command.line.arguments.empty() || command.line.arguments.front() == "-") {
    exportCatalog(command.drives, command.out, format);
    // Flushed before the test, because a write error may show only when the buffered text goes
    // out.
    command.out.flush();
    if (!command.out) {
      throw UtilityError(std::string("standard output: the ") + (command.line.html ? "page" : "CSV") +
                         " could not be written");
    }
    return 0;
  }
  const std::string& file = command.line.arguments.front();
  const std::uint32_t entries = exportCatalogToFile(command.drives, file, format);
  command.out << exportedText(entries, std::to_string(entries), file) << '\n';
  return 0;
}

int importCommand(const Command& command) {
  wantArguments(command, 1, 1);
  const std::string& file = command.line.arguments.front();
  // The lock is handed on untaken, for importCatalog to take.
  const ImportResult result = importCatalog(command.drives, file, command.lock,
                                            command.line.strict ? UnplainValues::Refuse : UnplainValues::Warn);
  // Warnings go to the error stream, so that the output holds just the closing line; they appear
  // only after an import that did not throw.
  for (const std::string& warning : warningLines(result)) {
    command.err << "kornix-utility import: warning: " << namingFile(file, warning) << '\n';
  }
  // Told apart because importedText names a first entry number, which an import of nothing does
  // not have.
  if (result.entries == 0) {
    command.out << shownText(file) << " holds no entries; nothing was imported.\n";
  } else {
    command.out << importedText(result, std::to_string(result.entries), file) << '\n';
  }
  return 0;
}

// "Entry 12 (Alien) is in use again." with what became of its keys.
int undelete(const Command& command) {
  wantArguments(command, 1, 1);
  const std::string& number = command.line.arguments.front();
  // Text that is no entry number ends as a bad command line, before the hold is taken.
  const std::optional<std::uint64_t> entryNumber = entryNumberOf(number);
  if (!entryNumber) throw Usage("undelete: " + quotedText(number) + " is not an entry number");
  holdExisting(command);
  const Undeleted entry = undeleteEntry(command.drives, *entryNumber);
  command.out << undeletedText(entry) << '\n';
  return 0;
}

using Handler = int (*)(const Command&);
// Built at the first call and kept; the reference lets runCommand compare the iterator of one call
// with the end() of another. A new command needs a row here and its lines in utilityUsageText.
const std::map<std::string, Handler>& handlers() {
  static const std::map<std::string, Handler> table = {
      {"reindex", reindex},
      {"index", indexSwitch},
      {"labels", labels},
      {"check", check},
      {"export", exportCommand},
      {"import", importCommand},
      {"undelete", undelete},
  };
  return table;
}

// Where others may write the catalogue's directory, a line on the error output says so before the command runs.
// A catalogue that cannot be named is left to the command, which says why.
void warnOfAnUnsafeDirectory(const platform::DriveMap& drives, std::ostream& err) {
  // Both kinds of failure are swallowed, since this is only advice and must not stop a command.
  try {
    const CatalogInUse where = catalogInUse(readSettings(drives));
    const std::string warning = platform::catalogueDirectoryWarning(drives.resolve(where.names.dataFile));
    if (!warning.empty()) err << "kornix-utility: " << warning << '\n';
  } catch (const UtilityError&) {
  } catch (const platform::PlatformError&) {
  }
}

}  // namespace

// `commandLine.command` must be set, as it is read without a test. The steps before the handler
// share its `try`, so their failures get the same messages and statuses.
int runCommand(const UtilityCommandLine& commandLine, std::ostream& out, std::ostream& err) {
  const std::string& name = *commandLine.command;
  try {
    // Looked up first, so that an unknown command is refused before anything is done to the
    // catalogue.
    const auto handler = handlers().find(name);
    if (handler == handlers().end()) throw Usage("unknown command " + name);
    startup::CommandLine platform = startup::parseCommandLine(commandLine.platformOptions);
    platform::DriveMap drives;
    for (const auto& [letter, directory] : platform.drives) drives.map(letter, directory);
    // Lives to the end of the `try` block, so a hold taken by a handler lasts until its output is
    // flushed, and is gone before a failure is reported.
    catalog::CatalogLock lock;
    // Comes before the handler, so that the command works on the catalogue as this leaves it.
    if (const LeftoverChange leftover = putBackLeftoverChange(lock, drives); !leftover.told.empty()) {
      err << "kornix-utility: " << leftover.told << '\n';
    }
    warnOfAnUnsafeDirectory(drives, err);
    const int status = handler->second(Command{commandLine, drives, out, err, lock});
    // Without this, output lost to a full disk could still end in the status 0.
    out.flush();
    if (!out) throw UtilityError("standard output: the output could not be written");
    return status;
  } catch (const std::invalid_argument& error) {
    // Usage arrives here as a std::invalid_argument, and so does any other one thrown above.
    err << startup::badCommandLineText("kornix-utility", error.what());
    return 2;
  } catch (const UtilityError& error) {
    // StoppedBySignal is a UtilityError, so a command that ends with it gives the status 1 too.
    err << "kornix-utility " << name << ": " << error.what() << '\n';
    return 1;
  } catch (const platform::PlatformError& error) {
    err << "kornix-utility " << name << ": " << platformErrorText(error) << '\n';
    return 1;
  } catch (const std::bad_alloc&) {
    err << "kornix-utility " << name << ": not enough memory\n";
    return 1;
  }
}

}  // namespace kornix::utility
