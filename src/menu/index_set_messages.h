#pragma once

#include <string>

#include "index/index_set.h"
#include "terminal/console.h"

namespace kornix::menu {

// Tells the user how reopening the index set went: nothing when all three opened; " THE INDEX IS OFF... " on
// row 25 when a file is missing; when an index cannot be used (naming its file and why), or the data file name
// holds a digit, a screen of its own that waits for a key.
void showIndexSetOutcome(terminal::Console& console, const index::IndexSet::Reopened& reopened,
                         const std::string& dataFileName);

}  // namespace kornix::menu
