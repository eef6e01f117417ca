#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalog/catalog_names.h"
#include "platform/drive_map.h"
#include "platform/platform_error.h"

namespace kornix::store {

// A change of small files that the catalogue relies on (its control file, the settings), through the
// catalogue's journal: each file is kept whole in the journal, made durable, before `change` writes; then the
// files are made durable and the journal finished. A change cut off anywhere is put back by the next program
// that opens the catalogue; one that fails is put back at once. Raises PlatformError while the change can be put
// back. The journal names only files of its own directory: the settings file of a catalogue on another drive,
// one record rewritten in place, is only made durable. Answers the failure of the directory flush after the
// journal's removal, which leaves the change done.
std::optional<platform::PlatformError> changeWholeFiles(const catalog::CatalogNames& names,
                                                        const platform::DriveMap& drives,
                                                        const std::vector<std::string>& paths,
                                                        const std::function<void()>& change);

}  // namespace kornix::store
