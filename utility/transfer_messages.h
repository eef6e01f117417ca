#pragma once

#include <cstdint>
#include <string>

#include "platform/platform_error.h"
#include "utility/import/catalog_import.h"

namespace kornix::utility {

// What export and import say when they are done, on the command line and in the menu. `shown` is the number of
// entries as the caller writes it (the menu groups thousands).

// "1 entry", "2 entries".
std::string entriesText(std::uint64_t entries, const std::string& shown);
// "2 entries exported to films.csv."
std::string exportedText(std::uint64_t entries, const std::string& shown, const std::string& file);
// "2 entries imported from films.csv, numbered 5 to 6.", "1 entry imported from films.csv, numbered 5."
std::string importedText(const ImportResult& result, const std::string& shown, const std::string& file);

// The warning for a change done whose directory flush then failed: "The import is done, but its directory
// could not be flushed (...): a power cut before the system writes it out could still undo it."
std::string doneButUnflushedText(const platform::PlatformError& flush, const std::string& change);

}  // namespace kornix::utility
