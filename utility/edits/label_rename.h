#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalog/label_table.h"
#include "platform/drive_map.h"
#include "platform/platform_error.h"

namespace kornix::utility {

// The labels of the catalogue named in the settings; a missing catalogue raises UtilityError.
catalog::LabelTable catalogLabels(const platform::DriveMap& drives);

// What is wrong with `name` (code page 437) as the new text of label `field`, or nothing: the field must be 1
// to 11, the name no longer than the label's width (trailing blanks aside) and free of control characters.
std::string labelNameProblem(int field, std::string_view name);

// Renames label `field` (1 to 11) of the catalogue named in the settings: the name, without trailing blanks,
// is written padded to the label's width into the control file; an empty name brings back the default.
// A bad name or a missing catalogue raises UtilityError and changes nothing. Answers the failure of the
// directory flush after the change was done (changeThroughJournal).
std::optional<platform::PlatformError> renameLabel(const platform::DriveMap& drives, int field, std::string_view name);

}  // namespace kornix::utility
