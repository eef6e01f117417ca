#include "form/entry_copy.h"

#include <optional>
#include <string>

#include "catalog/catalog_record.h"
#include "form/working_copy.h"
#include "text/format.h"

namespace kornix::form {

namespace {

constexpr int PromptRow = 23;
constexpr int PromptColumn = 10;
const std::string Prompt = " ENTRY TO COPY: ########,  TO CHANGE ENTER NEW NUMBER: ";
// The answer stands behind the prompt and may reach column 78, the last one the copy blanks when it takes
// the prompt away; it never runs onto the legend or scrolls the form.
constexpr int LastAnswerColumn = 78;
const std::size_t LongestAnswer = LastAnswerColumn - (PromptColumn + Prompt.size()) + 1;
const std::string TooHigh = "THE NUMBER YOU ENTERED IS GREATER THAN THE TOTAL ENTRIES.      ";

// The entry chosen at the prompt for the new entry N, or nothing when the number is refused. A number above N,
// or not above 0, chooses the entry before N; a whole number (fractions are rounded) is an entry number.
std::optional<catalog::EntryNumber> chosenSource(const std::string& typed, catalog::EntryNumber offered,
                                                 catalog::EntryNumber newEntry) {
  if (typed.empty()) return offered;
  const double number = text::readNumber(typed);
  if (number > newEntry || number <= 0) return newEntry - 1;
  if (number > newEntry - 1) return std::nullopt;
  return catalog::recordNumberOf(static_cast<float>(number));
}

void refuse(state::ProgramState& state) {
  state.inverseColours();
  state.screen().locate(PromptRow, PromptColumn);
  state.screen().write(TooHigh);
  state.normalColours();
}

}  // namespace

void copyEntry(state::ProgramState& state) {
  terminal::Screen& screen = state.screen();
  state::FormState& form = state.form;
  const catalog::EntryNumber newEntry = state.catalog.entryNumber;
  if (form.copySource == 0) form.copySource = newEntry - 1;

  screen.locate(PromptRow, 1);
  screen.write(std::string(79, ' '));
  state.inverseColours();
  screen.locate(PromptRow, PromptColumn);
  screen.write(text::formatNumber(Prompt, form.copySource));
  const std::optional<catalog::EntryNumber> source = chosenSource(state.console.readLine(LongestAnswer), form.copySource, newEntry);
  // Entry numbers start at 1: before the first entry there is nothing to copy.
  if (!source || *source == catalog::NoEntry) {
    if (source) form.copySource = *source;
    return refuse(state);
  }
  form.copySource = *source;

  state.normalColours();
  screen.locate(PromptRow, 1);
  screen.write(std::string(LastAnswerColumn, ' '));
  loadEntry(state, *source);
  state.console.discardKey();
  state.catalog.entryNumber = newEntry;
  screen.locate(1, 68);
  screen.write(text::formatNumber("#########, ", newEntry));
  form.formPage = 1;
  if (*source == newEntry - 1) form.copySource = 0;
  state.normalColours();
}

}  // namespace kornix::form
