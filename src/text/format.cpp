#include "text/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>


namespace kornix::text {

namespace {

// A non-negative number as decimal digits: value = 0.digits x 10^exponent. The digits have no leading or
// trailing zeros; zero has none.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// Arithmetic that BASIC never produced (infinity, NaN) is printed as the largest number and as zero.
double printable(double value) {
  if (std::isnan(value)) return 0.0;
  constexpr double largest = std::numeric_limits<double>::max();
  return std::clamp(value, -largest, largest);
}

void stripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.exponent = 0;
}

// The magnitude of `value` rounded to `significant` digits.
Decimal toDecimal(double value, int significant) {
  const double magnitude = std::fabs(printable(value));
  if (magnitude == 0.0) return {};
  std::array<char, 64> buffer{};
  const auto end =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific,
                    significant - 1)
          .ptr;
  Decimal d;
  const char* p = buffer.data();
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits.push_back(*p);
  }
  int exponent = 0;
  std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, end, exponent);
  d.exponent = exponent + 1;
  stripTrailingZeros(d);
  return d;
}

// Rounds half away from zero to `places` digits behind the point.
Decimal roundToPlaces(Decimal d, int places) {
  const int keep = d.exponent + places;
  if (keep < 0) return {};
  if (keep >= static_cast<int>(d.digits.size())) return d;
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    } else {
      ++d.digits[i];
    }
  }
  stripTrailingZeros(d);
  return d;
}

// The digits before the point; empty when there are none.
std::string integerDigits(const Decimal& d) {
  if (d.exponent <= 0) return {};
  const auto size = static_cast<int>(d.digits.size());
  std::string digits = d.digits.substr(0, std::min(d.exponent, size));
  if (d.exponent > size) digits.append(d.exponent - size, '0');
  return digits;
}

// The digits behind the point, without trailing zeros.
std::string fractionDigits(const Decimal& d) {
  if (d.exponent >= 0) return d.digits.substr(std::min<std::size_t>(d.exponent, d.digits.size()));
  return std::string(-d.exponent, '0') + d.digits;
}

std::string withThousands(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// The number field of a mask: where it stands, how wide it is and what it asks for.
struct NumberField {
  std::size_t start = 0;
  std::size_t width = 0;
  bool floatingDollar = false;  // "$$": a dollar sign right before the digits, taking a place of its own
  bool thousands = false;
  std::optional<int> decimals;  // with a point: the digit places behind it
};

std::optional<NumberField> findNumberField(std::string_view mask) {
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const bool dollars = mask.substr(i, 2) == "$$";
    const bool point = mask[i] == '.' && i + 1 < mask.size() && mask[i + 1] == '#';
    if (mask[i] != '#' && !dollars && !point) continue;
    NumberField field;
    field.start = i;
    field.floatingDollar = dollars;
    std::size_t end = dollars ? i + 2 : i;
    for (; end < mask.size() && (mask[end] == '#' || mask[end] == ','); ++end) {
      if (mask[end] == ',') field.thousands = true;
    }
    if (end < mask.size() && mask[end] == '.') {
      const std::size_t first = ++end;
      while (end < mask.size() && mask[end] == '#') ++end;
      field.decimals = static_cast<int>(end - first);
    }
    field.width = end - i;
    return field;
  }
  return std::nullopt;
}

std::string formatField(const NumberField& field, double value) {
  const int decimals = field.decimals.value_or(0);
  const Decimal rounded = roundToPlaces(toDecimal(value, std::numeric_limits<double>::digits10), decimals);
  const bool negative = value < 0 && !rounded.digits.empty();
  std::string whole = integerDigits(rounded);
  if (field.thousands) whole = withThousands(whole);

  std::string body = negative ? "-" : "";
  if (field.floatingDollar) body += '$';
  body += whole;
  if (field.decimals) {
    std::string fraction = fractionDigits(rounded);
    fraction.resize(decimals, '0');
    // A leading zero stands before the point when the field has room for it.
    if (whole.empty() && body.size() + 1 + fraction.size() < field.width) body += '0';
    body += '.';
    body += fraction;
  } else if (whole.empty()) {
    body += '0';
  }
  if (body.size() > field.width) return '%' + body;
  return std::string(field.width - body.size(), ' ') + body;
}

// The text field of a mask: a backslash, blanks, a backslash.
std::optional<std::pair<std::size_t, std::size_t>> findTextField(std::string_view mask) {
  for (std::size_t start = mask.find('\\'); start != std::string_view::npos; start = mask.find('\\', start + 1)) {
    const std::size_t close = mask.find_first_not_of(' ', start + 1);
    if (close != std::string_view::npos && mask[close] == '\\') return std::pair{start, close - start + 1};
  }
  return std::nullopt;
}

std::string spliced(std::string_view mask, std::size_t start, std::size_t width, std::string_view field) {
  std::string out(mask.substr(0, start));
  out += field;
  out += mask.substr(start + width);
  return out;
}

}  // namespace

std::string formatNumber(std::string_view mask, double value) {
  const auto field = findNumberField(mask);
  if (!field) throw std::invalid_argument("output mask without a number field");
  return spliced(mask, field->start, field->width, formatField(*field, value));
}

std::string formatText(std::string_view mask, std::string_view text) {
  const auto field = findTextField(mask);
  if (!field) throw std::invalid_argument("output mask without a text field");
  const auto [start, width] = *field;
  std::string value(text.substr(0, width));
  value.resize(width, ' ');
  return spliced(mask, start, width, value);
}

std::string numberText(double value) {
  constexpr int SignificantDigits = 7;
  constexpr int LongestFixed = 7;  // digits shown without an exponent
  // Whole numbers of up to 7 digits (entry numbers, counts) print as their digits; a report prints one an entry.
  if (std::fabs(value) < 1e7 && value == std::trunc(value)) {
    std::array<char, 16> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<long>(value)).ptr;
    return std::string(digits.data(), end);
  }
  const Decimal d = toDecimal(value, SignificantDigits);
  if (d.digits.empty()) return "0";
  // Built by appending only: GCC 12 takes a text put in front of another for an overlapping copy.
  std::string text = value < 0 ? "-" : "";
  const int size = static_cast<int>(d.digits.size());
  const bool fixed = d.exponent > 0 ? d.exponent <= LongestFixed : size - d.exponent <= LongestFixed;
  if (fixed) {
    text += integerDigits(d);
    const std::string fraction = fractionDigits(d);
    if (!fraction.empty()) {
      text += '.';
      text += fraction;
    }
    return text;
  }
  text += d.digits.front();
  if (size > 1) {
    text += '.';
    text.append(d.digits, 1);
  }
  const int exponent = d.exponent - 1;
  const std::string exponentDigits = std::to_string(std::abs(exponent));
  text += exponent < 0 ? "E-" : "E+";
  if (exponentDigits.size() < 2) text += '0';
  text += exponentDigits;
  return text;
}

std::string plainNumber(double value) {
  const std::string text = numberText(value);
  return (text.front() == '-' ? "" : " ") + text + " ";
}

double readNumber(std::string_view text) {
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) return 0.0;
  const auto digitsFrom = [text](std::size_t& at) {
    const std::size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return text.substr(first, at - first);
  };
  const auto signAt = [text](std::size_t& at) {
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    return negative;
  };

  const bool negative = signAt(pos);
  const std::string_view whole = digitsFrom(pos);
  std::string_view fraction;
  if (pos < text.size() && text[pos] == '.') fraction = digitsFrom(++pos);
  if (whole.empty() && fraction.empty()) return 0.0;

  int exponent = 0;
  if (pos < text.size() && std::string_view("EeDd").find(text[pos]) != std::string_view::npos) {
    std::size_t at = pos + 1;
    const bool negativeExponent = signAt(at);
    const std::string_view digits = digitsFrom(at);
    // Far beyond the range of a double, and small enough that the sums below cannot overflow.
    constexpr int ExponentLimit = 100000;
    int magnitude = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (result.ec == std::errc::result_out_of_range || magnitude > ExponentLimit) magnitude = ExponentLimit;
    exponent = negativeExponent ? -magnitude : magnitude;
  }

  Decimal d{std::string(whole).append(fraction), static_cast<int>(whole.size()) + exponent};
  const std::size_t leadingZeros = std::min(d.digits.find_first_not_of('0'), d.digits.size());
  d.digits.erase(0, leadingZeros);
  d.exponent -= static_cast<int>(leadingZeros);
  stripTrailingZeros(d);
  if (d.digits.empty()) return 0.0;

  const std::string canonical = "0." + d.digits + "e" + std::to_string(d.exponent);
  double value = 0.0;
  const auto result = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    value = d.exponent > 0 ? std::numeric_limits<double>::max() : 0.0;
  }
  return negative ? -value : value;
}

}  // namespace kornix::text
