#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kornix::catalog {

// The labels of the catalogue's renamable fields 1 to 11. Every label has exactly its field's width (padded
// with blanks or cut), so the form's columns never move.
class LabelTable {
 public:
  static constexpr int Count = 11;

  // Every label at its default.
  LabelTable();

  static std::size_t width(int field);
  static std::string_view defaultLabel(int field);

  const std::string& label(int field) const;
  void setLabel(int field, std::string_view text);

  friend bool operator==(const LabelTable&, const LabelTable&) = default;

 private:
  std::array<std::string, Count> labels_;
};

}  // namespace kornix::catalog
