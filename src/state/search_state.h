#pragma once

namespace kornix::state {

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
  float searchStart = 1;  // the entry at which a sequential scan begins
};

}  // namespace kornix::state
