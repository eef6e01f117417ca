/*
 * Trims padding by narrowing views; nothing is copied, so a result is valid no longer than the
 * text it was cut from.
 */
#include "text/blank_trim.h"

#include <algorithm>

namespace kornix::text {

namespace {

std::string_view withoutTrailing(std::string_view text, std::string_view padding) {
  return text.substr(0, text.find_last_not_of(padding) + 1);  // npos + 1 is 0: all padding gives ""
}

}  // namespace

std::string_view withoutTrailingBlanks(std::string_view text) { return withoutTrailing(text, " "); }

std::string_view withoutTrailingPadding(std::string_view text) {
  // The length is given because a view made from the bare literal would end before the NUL.
  return withoutTrailing(text, std::string_view(" \0", 2));
}

std::string_view withoutBlanksAround(std::string_view text) {
  std::string_view kept = withoutTrailingBlanks(text);
  // For an empty view the search gives npos, which min turns into 0.
  kept.remove_prefix(std::min(kept.find_first_not_of(' '), kept.size()));
  return kept;
}

}  // namespace kornix::text
