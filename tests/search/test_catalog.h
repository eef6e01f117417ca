#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "catalog/catalog_record.h"

namespace kornix::testing {

// A catalogue "VIDEOS.DAT" written into the current directory for a search to find: the settings (colours 7 on
// 0, the index switch), the control file (level, entry count) and the entries' DAT, DA2 and DA3 records.
class TestCatalog {
 public:
  using FieldTexts = std::vector<std::pair<catalog::Field, std::string>>;

  explicit TestCatalog(int level = 1, int indexSwitch = 0);

  // Adds the entry with the next number: the fields given, the rest blanks, the status word as given.
  std::uint32_t add(const FieldTexts& fields, int status = 2);
  // Entry n's DAT record holds only zero bytes (a record never written).
  std::uint32_t addNeverWritten();
  // Writes the settings and the control file, and the three indexes as the utilities program builds them.
  void write(bool withIndexes = false) const;

  std::uint32_t count() const { return count_; }

 private:
  int level_;
  int indexSwitch_;
  std::uint32_t count_ = 0;
};

}  // namespace kornix::testing
