#pragma once

#include <cstdint>
#include <ostream>
#include <string_view>

#include "utility/catalog_in_use.h"

namespace kornix::utility {

// Writes the catalogue as one self-contained web page (HTML5, UTF-8, nothing loaded from elsewhere): a summary
// with charts, then a table of every entry in use, in entry order, with the entry number and the fields of its
// level under its labels (the CSV's columns). The page's script filters the rows as a search box is typed into
// and sorts them by a click on a heading; without it the page is the whole table. Answers the entries written.
// File errors raise UtilityError.
std::uint32_t exportHtml(OpenCatalog& catalog, std::ostream& out);

// Whether a file name asks for the web page: it ends in .htm or .html, letter case aside.
bool namesWebPage(std::string_view file);

}  // namespace kornix::utility
