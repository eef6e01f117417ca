/*
 * Checks when a printed sheet is full and what happens then, by counting the form feeds in a file
 * that stands in for the printer. The fixture joins a scripted terminal, a console and the program
 * state; tests preset the level and the line count, print entries, and look for the count to
 * return to 0 as a sheet goes out.
 */
#include "report/printed_report.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temporary_directory.h"
#include "terminal/key_script.h"
#include "terminal/scripted_terminal.h"

namespace kornix::report {
namespace {

// The program state around a printer that appends to a file, with `keys` for the new-sheet prompts.
class PrintedReport : public ::testing::Test {
 protected:
  explicit PrintedReport(std::string_view keys = "")
      : terminal(terminal::parseKeyScript(keys)), console(terminal), state(console, platform()) {}

  state::Platform platform() const {
    state::Platform p;
    p.printerDestination = directory.file("printer.out");
    return p;
  }
  std::string printed() const {
    const auto bytes = directory.read("printer.out");
    return {bytes.begin(), bytes.end()};
  }
  std::size_t formFeeds() const {
    const std::string text = printed();
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\f'));
  }

  // The order of these members matters: state is built from console and from platform(), which
  // reads directory, and console is built from terminal.
  testing::TemporaryDirectory directory;
  terminal::ScriptedTerminal terminal;
  terminal::Console console;
  state::ProgramState state;
};

struct Sheet {
  int level;
  int entriesOnFirstSheet;
};

TEST_F(PrintedReport, ASheetIsFullAfterNineFourOrThreeEntriesByLevel) {
  for (const Sheet sheet : {Sheet{1, 9}, Sheet{3, 4}, Sheet{5, 3}}) {
    state.catalog.level = sheet.level;
    state.report.pageLineCount = 0;
    // Stops one entry short of a full sheet, for level 1 after eight, so the count must still be
    // above 0; the next entry has to bring it back to 0.
    for (int entry = 1; entry < sheet.entriesOnFirstSheet; ++entry) {
      printFullEntry(state, loadedEntry(state), Paging::Continuous);
    }
    EXPECT_GT(state.report.pageLineCount, 0) << sheet.level;
    printFullEntry(state, loadedEntry(state), Paging::Continuous);
    EXPECT_EQ(state.report.pageLineCount, 0) << "a form feed after entry " << sheet.entriesOnFirstSheet;
  }
  // Ends the job before the file is read; the three levels have each filled one sheet.
  state.printer.endJob();
  EXPECT_EQ(formFeeds(), 3u);
  // 82 is the 79 dashes, CR, LF and the form feed.
  EXPECT_EQ(printed().substr(printed().size() - 82), std::string(79, '-') + "\r\n\f") << "CR LF line ends";
}

class SingleSheets : public PrintedReport {
 protected:
  // One key, enough to answer a single new-sheet prompt.
  SingleSheets() : PrintedReport("x") {}
};

TEST_F(SingleSheets, TheFullSheetGoesOutBeforeTheUserIsAskedForANewOne) {
  state.catalog.level = 5;
  // Preset so that a single entry at level 5 fills the sheet.
  state.report.pageLineCount = 38;
  state.catalog.entryNumber = 7;
  printShownEntry(state);

  EXPECT_EQ(state.report.pageLineCount, 0);
  // There is no endJob before this, so the sheet must already have reached the file.
  EXPECT_EQ(formFeeds(), 1u);
  EXPECT_NE(printed().find("ENTRY #:  7 "), std::string::npos);
  const terminal::Screen& screen = console.screen();
  EXPECT_EQ(screen.shownRow(21).substr(0, 39), std::string(39, ' ')) << "the prompt is taken away after the key";
  EXPECT_EQ(terminal.pollBusy(screen), std::nullopt) << "the key answered the prompt";
}

TEST_F(PrintedReport, ShownEntriesOnContinuousPaperNeverAsk) {
  state.report.outputMode = state::OutputMode::Continuous;
  state.report.pageLineCount = 53;
  printShownEntry(state);  // no key is there to answer a prompt
  EXPECT_EQ(formFeeds(), 1u);
}

}  // namespace
}  // namespace kornix::report
