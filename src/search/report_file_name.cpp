#include "search/report_file_name.h"

#include <algorithm>

namespace kornix::search {

namespace {

constexpr std::size_t LongestName = 12;
constexpr std::size_t LongestNameOnDrive = 14;

}  // namespace

std::optional<std::string> reportFileNameFor(std::string_view typed) {
  if (typed.find('.') != std::string_view::npos) return std::nullopt;
  // A control character (Esc, say) would end up in the name of the file on disk.
  if (std::any_of(typed.begin(), typed.end(), [](char c) { return static_cast<unsigned char>(c) < 32; })) {
    return std::nullopt;
  }
  const std::string name = typed.empty() ? std::string("VIDEO.DOC") : std::string(typed) + ".DOC";
  const bool onDrive = name.size() > 1 && name[1] == ':';
  if (name.size() > (onDrive ? LongestNameOnDrive : LongestName)) return std::nullopt;
  return name;
}

}  // namespace kornix::search
