/*
 * Reads the catalogue's labels and renames one of them in the control file. renameLabel lets
 * labelNameProblem judge the name before it opens the catalogue, then sets or clears the label
 * inside store::changeWholeFiles.
 */
#include "utility/edits/label_rename.h"

#include <algorithm>

#include "store/whole_file_change.h"
#include "text/blank_trim.h"
#include "utility/catalog_in_use.h"
#include "utility/utility_error.h"

namespace kornix::utility {

catalog::LabelTable catalogLabels(const platform::DriveMap& drives) {
  OpenCatalog catalog;
  openCatalog(catalog, drives, WhenMissing::Refuse);
  return catalog.labels;
}

std::string labelNameProblem(int field, std::string_view name) {
  if (field < 1 || field > catalog::LabelTable::Count) {
    return "there is no label " + std::to_string(field) + ": the labels are numbered 1 to 11";
  }
  // Trailing blanks do not count towards the width: in a label 10 wide, ten letters and three
  // blanks fit, eleven letters do not.
  const std::string_view kept = text::withoutTrailingBlanks(name);
  const std::size_t width = catalog::LabelTable::width(field);
  if (kept.size() > width) {
    return "label " + std::to_string(field) + " holds at most " + std::to_string(width) + " characters, the name has " +
           std::to_string(kept.size());
  }
  // Without the cast, a signed char would make codes from 128 up negative, and accented letters
  // would be refused as control characters.
  if (std::ranges::any_of(kept, [](char c) { return static_cast<unsigned char>(c) < 32; })) {
    return "a label cannot hold control characters";
  }
  // An empty answer means the name is good. A blank name passes too, as the request for the
  // default label.
  return {};
}

std::optional<platform::PlatformError> renameLabel(const platform::DriveMap& drives, int field, std::string_view name) {
  if (const std::string problem = labelNameProblem(field, name); !problem.empty()) throw UtilityError(problem);
  OpenCatalog catalog;
  openCatalog(catalog, drives, WhenMissing::Refuse);
  const std::string_view kept = text::withoutTrailingBlanks(name);
  const std::string controlFile = catalog.where.path(drives, catalog.where.names.controlFile);
  return onFile(catalog.where.names.controlFile, [&] {
    return store::changeWholeFiles(catalog.where.names, drives, {controlFile}, [&] {
      // A name of blanks alone also ends up here, since kept has lost them.
      if (kept.empty()) {
        catalog.control.clearLabel(field);
      } else {
        catalog.control.setLabel(field, kept);
      }
      // Closed inside the change, so that the control file is no longer open here when
      // changeWholeFiles carries on.
      catalog.control.close();
    });
  });
}

}  // namespace kornix::utility
