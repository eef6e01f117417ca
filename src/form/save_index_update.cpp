/*
 * Brings the indexes in line with a saved entry and tells the user when that fails. The two update
 * steps only return a status, 0 for success, which the matching show function takes later and
 * holds on the screen until a key is pressed. The old keys come from the form state, so they must
 * be removed before another load replaces them.
 */
#include "form/save_index_update.h"

#include <string>

#include "index/index_keys.h"
#include "index/key_updates.h"
#include "text/format.h"

namespace kornix::form {

namespace {

constexpr int MessageColumn = 47;
constexpr int MessageWidth = 32;

void clearIndexMessages(terminal::Screen& screen) {
  for (int row = 19; row <= 22; ++row) {
    screen.locate(row, MessageColumn);
    // Thirty-two blanks from column 47 clear columns 47 to 78.
    screen.write(std::string(MessageWidth, ' '));
  }
}

}  // namespace

// The old keys could not all be removed: the user is told, and the save goes on.
void showRemovalFailure(state::ProgramState& state, int status) {
  terminal::Screen& screen = state.screen();
  screen.locate(19, 1);
  screen.writeLine("7270 - INDEXING PROBLEM - CAN NOT DELETE EXISTING INDEX ENTRY.");
  screen.writeLine("INDEXING ERROR CODE " + text::plainNumber(status));
  screen.writeLine();
  screen.write("Push any key to complete catalog changes... ");
  state.console.waitKey();
  // The save goes on after this failure, so its status must not linger as that of the last index
  // operation.
  state.indexes.indexStatus = 0;
}

void showAdditionFailure(state::ProgramState& state, int status) {
  terminal::Screen& screen = state.screen();
  screen.clear();
  screen.writeLines({"7470 - INDEXING PROBLEM - ENTRY WAS SAVED IN CATALOG, BUT NOT IN INDEX.", ""});
  screen.writeLines({"INDEXING ERROR CODE " + text::plainNumber(status), ""});
  screen.write("Push any key for menu... ");
  state.console.waitKey();
}

int removeOldKeysOnSave(state::ProgramState& state, std::int32_t entry) {
  const index::Removal removal = index::removeOldKeys(state.indexes, state.form.oldKeys, entry);
  if (removal.keyNotFound) clearIndexMessages(state.screen());
  return removal.status;
}

int addKeysOnSave(state::ProgramState& state, const catalog::CatalogRecord& saved, std::int32_t entry) {
  return index::addEntryKeys(state.indexes, index::keysOf(saved), entry);
}

}  // namespace kornix::form
