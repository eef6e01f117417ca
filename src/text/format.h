#pragma once

// The text codecs: code page 437, MBF numbers, output masks, numbers read from text, blanks trimmed.
// Small pure functions; they use nothing else of the program.

#include <string>
#include <string_view>

namespace kornix::text {

// BASIC's PRINT USING for one value. A mask holds literal characters and one field, which the value replaces:
// - a number field of `#` digit places, right-aligned: a `,` among or right after the places before the point
//   asks for thousands separators and is a place itself; `.` places the decimal point, the `#` behind it being
//   the decimals (rounded half away from zero); `$$` opening the field prints a dollar sign right before the
//   digits and counts two places. A minus sign takes a place. A number too wide for its field is printed in
//   full, preceded by "%".
// - a text field from `\` to `\` with blanks between, whose width counts both backslashes: the text left-aligned,
//   cut or padded with blanks.
// Every other character (a single `$` included) prints as it stands. A mask without its field is an illegal
// function call (error 5).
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

}  // namespace kornix::text
