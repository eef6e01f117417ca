#include "search/range_listing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "report/report_output.h"
#include "search/alphabetical_listing.h"
#include "search/job.h"
#include "search/job_screens.h"
#include "search/presenters.h"
#include "search/report_file_dialog.h"
#include "search/search_screen_places.h"
#include "text/format.h"

namespace kornix::search {

namespace {

using state::Continuation;

constexpr std::uint8_t HighestDigit = '9';

// A first key that does nothing at a number prompt: an extended key, a key above "9", or a control key (Enter,
// Backspace, Tab ...), whose echo would move the cursor off the prompt or leave its glyph there.
bool cannotBeginNumber(terminal::KeyStroke key) {
  return key.isExtended() || key.code > HighestDigit || key.code < ' ';
}

// An entry number typed at a prompt: the first key, then the rest of the line; blanks are ignored. Nothing for
// Esc.
std::optional<double> readEntryNumber(state::ProgramState& state) {
  for (;;) {
    const terminal::KeyStroke first = state.console.waitKey();
    if (first.is(terminal::keycode::Esc)) return std::nullopt;
    if (cannotBeginNumber(first)) continue;
    const std::string firstCharacter(1, static_cast<char>(first.code));
    state.screen().write(firstCharacter);
    std::string typed = firstCharacter + state.console.readLine();
    typed.erase(std::remove(typed.begin(), typed.end(), ' '), typed.end());
    return text::readNumber(typed);
  }
}

void refuseNumber(state::ProgramState& state) {
  writeMessage(state.screen(), 23, "THERE ARE ONLY " + text::plainNumber(state.catalog.entryCount) + " ENTRIES.");
}

void askPlace(state::ProgramState& state) {
  blankMessage(state.screen(), 20);
  blankMessage(state.screen(), 21);
  state.screen().locate(20, 48);
}

struct Range {
  double first;
  double last;
};

// The start number, asked until it lies from 1 to the entry count, then the end number, asked until it lies
// from the start to the entry count. Nothing for Esc.
std::optional<Range> askRange(state::ProgramState& state) {
  const double count = state.catalog.entryCount;
  std::optional<double> first;
  for (;;) {
    askPlace(state);
    state.screen().write("Entry # to start with: ");
    first = readEntryNumber(state);
    if (!first) return std::nullopt;
    if (*first >= 1 && *first <= count) break;
    refuseNumber(state);
  }
  for (;;) {
    blankMessage(state.screen(), 22);
    writeMessage(state.screen(), 22, "Entry # to end with: ");
    const auto last = readEntryNumber(state);
    if (!last) return std::nullopt;
    if (*last >= *first && *last <= count) return Range{*first, *last};
    refuseNumber(state);
  }
}

// What the range listing and the alphabetical listing do before their entries: the legend down to
// " F10 - EXIT ", the prompts taken away, and a report file when the output goes to one.
void prepareListing(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  blankAt(screen, place::LegendRow, 1, 71);
  blankAt(screen, 20, place::MessageColumn, 31);
  blankAt(screen, 22, place::MessageColumn, 31);
  state.inverseColours();
  writeAt(screen, place::LegendRow, 69, " F10 - EXIT ");
  state.normalColours();
  blankAt(screen, place::JobStateRow, place::MessageColumn, 31);
  blankAt(screen, place::JobStateRow + 1, place::MessageColumn, 31);
  if (report::goesToReportFile(state.report.outputMode)) askReportFileName(state);
}

}  // namespace

Continuation listRange(state::ProgramState& state) {
  state.report.pageLineCount = 0;
  const auto range = askRange(state);
  if (!range) return Continuation::StartOver;
  prepareListing(state);
  state.form.clearPagesDrawn();
  state.normalColours();

  ListedEntry presenter(state);
  Job job;
  job.kind = JobKind::RangeListing;
  // The entries whose numbers lie in the range.
  job.source = std::make_unique<EntryNumbers>(state.catalog.dataFiles, static_cast<std::uint32_t>(std::ceil(range->first)),
                                              static_cast<std::uint32_t>(std::floor(range->last)));
  job.presenter = &presenter;
  return runJob(state, job);
}

Continuation listAlphabetically(state::ProgramState& state) {
  state.report.pageLineCount = 0;
  askPlace(state);
  prepareListing(state);
  return runAlphabeticalListing(state);
}

}  // namespace kornix::search
