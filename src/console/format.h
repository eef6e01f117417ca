#pragma once

#include <string>
#include <string_view>

namespace kornix::console {

// BASIC's PRINT USING for one value. A mask holds literal characters and one field: a number field of `#`
// digit places, where `,` before the point asks for thousands separators and `.` places the decimal point with
// the `#` behind it as decimals; or a text field from `\` to `\`, whose width counts both backslashes. Every
// other character ($ included) is printed as it stands. A number too wide for its field is printed in full,
// preceded by "%". A minus sign takes a digit place.
std::string formatNumber(std::string_view mask, double value);
std::string formatText(std::string_view mask, std::string_view text);

// A number written on its own, as BASIC prints a single-precision value: a blank or a minus sign, the digits
// (at most 7 significant, no leading zero before the point, exponent form for very large or small values) and
// a trailing blank. 5 gives " 5 ", -2.5 gives "-2.5 ", 0.5 gives " .5 ".
std::string plainNumber(double value);
// The same digits without the blanks around them (BASIC's STR$ without its leading blank).
std::string numberText(double value);

// Reads a decimal number from the start of a text, as BASIC's VAL: leading blanks are skipped, then an
// optional sign, digits, an optional point and decimals, an optional exponent (E or D). A text that does not
// begin with a number reads 0.
double readNumber(std::string_view text);

}  // namespace kornix::console
