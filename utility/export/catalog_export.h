#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/drive_map.h"
#include "utility/catalog_in_use.h"

namespace kornix::utility {

// A stored field as a CSV cell: trailing blanks and zero bytes dropped, code page 437 as UTF-8, except carriage
// return and line feed, which stay line breaks (so that a line break imported into a field comes back out).
std::string cellOfField(std::string_view stored);
// The same, appended to `cell`.
void appendCellOfField(std::string& cell, std::string_view stored);

// Writes the catalogue as CSV: a header row (ENTRY, STATUS and the fields of its level under its labels), then
// one row per entry `InUse` or `Deleted`, in entry order, every cell through the formula guard
// (formula_guard.h). Answers the entries written.
// File errors raise UtilityError.
std::uint32_t exportCatalog(OpenCatalog& catalog, std::ostream& out);

// What an export writes: the CSV above, or the web page of html_export.h.
enum class ExportFormat { Csv, Html };

// The catalogue named in the settings, to `out` or to the file a name leads to, written as writeFileDurably
// writes it (a plain file complete or not at all; a device or FIFO in place). Answers the entries written.
// A missing catalogue raises UtilityError, as does a file that cannot be written.
std::uint32_t exportCatalog(const platform::DriveMap& drives, std::ostream& out,
                            ExportFormat format = ExportFormat::Csv);
std::uint32_t exportCatalogToFile(const platform::DriveMap& drives, const std::string& file,
                                  ExportFormat format = ExportFormat::Csv);

}  // namespace kornix::utility
