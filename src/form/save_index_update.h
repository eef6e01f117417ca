#pragma once

#include <cstdint>

#include "catalog/catalog_record.h"
#include "state/program_state.h"

namespace kornix::form {

// The index maintenance of a save, once the entry's records are written, in two steps that tell nothing
// themselves, so that the save can be done before the user is told.

// Removes the keys the entry was loaded with (`OldKeys`); a member that did not hold its key clears the index
// messages. Returns 0, or the status of the removal that failed, which `showRemovalFailure` tells (the save
// then goes on).
int removeOldKeysOnSave(state::ProgramState& state, std::int32_t entry);
void showRemovalFailure(state::ProgramState& state, int status);

// Adds the saved keys. Returns 0, or the status of the addition that failed, which `showAdditionFailure`
// tells: the entry is saved but not indexed, and the save goes no further.
int addKeysOnSave(state::ProgramState& state, const catalog::CatalogRecord& saved, std::int32_t entry);
void showAdditionFailure(state::ProgramState& state, int status);

}  // namespace kornix::form
