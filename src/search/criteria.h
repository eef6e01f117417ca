#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "catalog/catalog_record.h"
#include "state/form_state.h"
#include "state/search_state.h"

namespace kornix::search {

// `CollectCriteria`: the criteria typed on the search form. A field's criterion is the text of its cells; it
// is active when it is not empty and does not begin with a blank. The fields of page 2 are read from level
// ADVANCED on, those of page 3 at PROFESSIONAL; with `upToDirector` (the alphabetical listing reading its start
// key) reading stops after DIRECTOR.
state::SearchCriteria collectCriteria(const state::FormGrid& grid, int level, bool upToDirector = false);

// A VALUE text as the search reads it: blanks anywhere are ignored, then a decimal number is read from the
// start; a text without one reads 0.
float searchValue(std::string_view text);

// The part of `TestEntry` that decides: the active criteria set out by the record they test, each text
// criterion to be found, case and blanks as typed, anywhere in its stored field (the field's full width), and
// the VALUE criterion a lower bound. All must hold.
class EntryTest {
 public:
  EntryTest(const state::SearchCriteria& criteria, int level);

  // At least one criterion is active: otherwise the search has nothing to look for.
  bool anyActive() const { return active_ > 0; }
  // Some active criterion lies in the record, which must then be read.
  bool tests(catalog::RecordPart part) const { return !of(part).empty(); }
  // The criteria that lie in the record, against its bytes: false at the first that fails.
  bool passes(catalog::RecordPart part, std::span<const std::uint8_t> record) const;

 private:
  struct Check {
    std::size_t offset;
    std::size_t width;
    std::string text;  // for a text criterion
    bool valueFloor;   // the VALUE criterion instead
  };
  const std::vector<Check>& of(catalog::RecordPart part) const { return byPart_[static_cast<std::size_t>(part)]; }

  std::vector<Check> byPart_[3];
  float floor_;
  int active_ = 0;
};

}  // namespace kornix::search
