#include "terminal/fitted_row.h"

#include <algorithm>
#include <cstddef>

#include "terminal/screen.h"
#include "text/cp437.h"

namespace kornix::terminal {

namespace {

// What a long row keeps of its start: enough for the beginning of a path or of the advice's first words.
constexpr std::size_t KeptStart = 12;
constexpr std::string_view Ellipsis = "...";

std::string inCodePage(std::string_view text) {
  const text::StrictCp437 converted = text::utf8ToCp437Strictly(text);
  std::string row = converted.complete ? converted.text : std::string(text);
  std::ranges::replace_if(row, [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }, '?');
  return row;
}

}  // namespace

std::string fittedRow(std::string_view text) {
  std::string row = inCodePage(text);
  const auto width = static_cast<std::size_t>(Screen::Columns);
  if (row.size() <= width) return row;
  const std::size_t keptEnd = width - KeptStart - Ellipsis.size();
  return row.substr(0, KeptStart) + std::string(Ellipsis) + row.substr(row.size() - keptEnd);
}

}  // namespace kornix::terminal
