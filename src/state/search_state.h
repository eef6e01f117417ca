#pragma once

#include <array>
#include <string>

#include "catalog/catalog_record.h"

namespace kornix::state {

// One field's criterion as typed on the search screen: its text (what the field's cells hold, an empty cell
// adding nothing) and whether it takes part in the search (not empty and not beginning with a blank).
struct Criterion {
  std::string text;
  bool active = false;
};

// `SearchCriteria`: the criteria of one search, by field, and the VALUE criterion as a number (a lower bound).
struct SearchCriteria {
  const Criterion& operator[](catalog::Field field) const { return byField[static_cast<std::size_t>(field)]; }
  Criterion& operator[](catalog::Field field) { return byField[static_cast<std::size_t>(field)]; }

  std::array<Criterion, catalog::FieldCount> byField;
  float valueFloor = 0;
};

// What lives from one search to the next. The search owns it; the other parts use the named operations.
struct SearchState {
  // What drawing the main menu resets: `TotalValue` 0 and the search start 1.
  void resetForMenu() {
    totalValue = 0;
    searchStart = 1;
  }
  // Loading an entry into the form counts its VALUE.
  void addToTotal(double value) { totalValue += value; }

  double totalValue = 0;  // `TotalValue`
  catalog::EntryNumber searchStart = 1;  // the entry at which a sequential scan begins
  SearchCriteria criteria;  // read from the form when a search starts

  // The indexed search: `CurrentIndex` (the member of the index set its steps use, 0 for none), `SearchKey`
  // (the searched text as cut, which every further candidate's field must contain), and `LastSearchIndex` and
  // `LastSearchKey`, with which a save on the result screen places the index again.
  int currentIndex = 0;
  std::string searchKey;
  int lastSearchIndex = 0;
  std::string lastSearchKey;
};

}  // namespace kornix::state
