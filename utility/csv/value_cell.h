#pragma once

#include <string_view>

namespace kornix::utility {

// Whether a VALUE cell holding a number holds it plainly, as the catalogue's totals read it: digits with an
// optional decimal point and decimals ("12.00", "12", ".5"), an optional sign before them, blanks around. A
// currency sign, a thousands separator, a decimal comma, an exponent or a unit with the number is not plain:
// the totals would read another amount or none. A cell without a digit holds no number: it is text, as the
// entry form lets a user type it (blank, "gift"), and the totals count it as nothing.
bool isPlainNumberOrText(std::string_view cell);

// How a VALUE is written: the form a refused VALUE cell is told to take.
inline constexpr std::string_view PlainNumberForm = "12.00";

}  // namespace kornix::utility
