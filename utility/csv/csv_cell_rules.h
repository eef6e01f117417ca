#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "utility/utility_error.h"

namespace kornix::utility {

// A row of an import file that cannot be imported: "row 5: why". `readOn` tells whether the rows after it can
// still be read (the row was read to its end) or the file's text is lost from here on (a quote not closed).
class BadRow : public UtilityError {
 public:
  BadRow(std::uint64_t row, const std::string& why, bool readOn = true)
      : UtilityError("row " + std::to_string(row) + ": " + why), readOn_(readOn) {}
  bool readOn() const { return readOn_; }

 private:
  bool readOn_;
};

// The characters of the catalogue's widest field (the reviews): no cell of an import file may hold more.
std::size_t widestField();

// A cell (UTF-8) in code page 437, as a field stores it. Refused with BadRow naming the row and the column: text
// that is not UTF-8, a character the page cannot hold, and a control character other than the line breaks
// (carriage return, line feed), which an export writes back out as they were.
std::string cp437Cell(std::string_view cell, std::uint64_t row, const std::string& column);

}  // namespace kornix::utility
