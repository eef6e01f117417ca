#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/drive_map.h"
#include "platform/platform_error.h"
#include "utility/catalog_in_use.h"

namespace kornix::utility {

// Changes small files that the catalogue relies on (its control file, the settings) through the catalogue's
// journal: each file is kept whole in the journal, made durable, before `change` writes; then the files are
// made durable and the journal finished. A change cut off anywhere is put back by the next program that opens
// the catalogue; one that fails is put back at once. Raises PlatformError while the change can be put back.
// The journal names only files of its own directory: the settings file of a catalogue on another drive, one
// record rewritten in place, is only made durable. Answers the failure of the directory flush after the
// journal's removal, which leaves the change done.
std::optional<platform::PlatformError> changeThroughJournal(const CatalogInUse& where, const platform::DriveMap& drives,
                                                           const std::vector<std::string>& paths,
                                                           const std::function<void()>& change);

// The warning for a change done whose directory flush then failed: "The import is done, but its directory
// could not be flushed (...): a power cut before the system writes it out could still undo it."
std::string doneButUnflushedText(const platform::PlatformError& flush, const std::string& change);

}  // namespace kornix::utility
