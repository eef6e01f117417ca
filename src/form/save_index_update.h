#pragma once

#include <cstdint>

#include "catalog/catalog_record.h"
#include "state/program_state.h"

namespace kornix::form {

// The index maintenance of a save, once the entry's records are on disk: the keys the entry was loaded with
// (`OldKeys`) are removed when it existed before, telling the user of a removal that failed and going on, and
// the saved keys are added. False when an addition failed: the user has been told
// that the entry is saved but not indexed, and the save goes no further.
bool updateIndexesOnSave(state::ProgramState& state, const catalog::CatalogRecord& saved, std::int32_t entry,
                         bool existedBefore);

}  // namespace kornix::form
