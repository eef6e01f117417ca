#pragma once

#include <cstdint>
#include <string_view>

#include "state/program_state.h"

namespace kornix::search {

// The texts a running search or listing writes on the search screen, its messages in the message area
// (`place` in search_screen_places.h).

// `ScanSequentially`'s heading: " F8 - PAUSE " on row 25 and "SEQUENTIAL SEARCH" at row 3.
void showSequentialScan(state::ProgramState& state);
// The entry being examined, behind the " ENTRY: " of the title row, with the cursor hidden.
void showScanProgress(terminal::Screen& screen, std::uint32_t entry);
// `SearchAgain`'s first step: "SEARCHING..." where the messages were.
void showSearching(state::ProgramState& state);

// `EndSearch`: "NO OTHER MATCHES FOUND", the total on the screen and in the report, a key, and `TotalValue` 0.
void endSearch(state::ProgramState& state);
// "END OF LISTING", `TotalValue` 0 and a key.
void endOfListing(state::ProgramState& state);
// Both finish the report before the screen says the job has ended: a report that cannot be written out (a full
// disk, a printer that fails or wants paper) is never shown as done.

// `IndexMissOffer`'s question; returns the key that answers it.
terminal::KeyStroke askIndexMissOffer(terminal::Console& console);
// The answer "any other key": the offer's lines are blanked, for the non-indexed search that follows.
void clearIndexMissOffer(terminal::Screen& screen);

// An index lookup that failed with a status other than "not found": the code and a key; the non-indexed search
// follows.
void reportLookupFault(terminal::Console& console, int status);
// An index step that failed with a status other than "no more entries": the code and a key for the menu.
void reportStepFault(terminal::Console& console, int status);
// An index whose key names an entry the data file does not hold (`records` records), which is damage: the
// entry is neither shown nor written; the message says how to rebuild the indexes, a key for the menu.
void reportEntryBeyondData(terminal::Console& console, std::uint32_t entry, std::uint32_t records);

}  // namespace kornix::search
