#pragma once

#include <string_view>

#include "terminal/screen.h"

namespace kornix::search {

// Places on the search screen that its commands, the jobs and their messages share.
namespace place {

// The message area: rows 14 to 23 from column 48, a message line 30 characters wide.
inline constexpr int MessageColumn = 48;
inline constexpr int MessageWidth = 30;
inline constexpr int FirstMessageRow = 14;
inline constexpr int LastMessageRow = 23;
// Where a job says what it does ("SEARCH IN PROGRESS", "SEARCHING...", "END OF LISTING"), and the line below.
inline constexpr int JobStateRow = 16;

// The title row: " ENTRY: " and the entry's number from column 60, the number alone from column 68.
inline constexpr int TitleRow = 1;
inline constexpr int EntryColumn = 60;
inline constexpr int EntryNumberColumn = 68;

// The legend row, the keys of the screen in inverse colours.
inline constexpr int LegendRow = 25;

// The prompt rows below the form: rows 20 to 23, 79 characters from column 1.
inline constexpr int FirstPromptRow = 20;
inline constexpr int LastPromptRow = 23;
inline constexpr int PromptWidth = 79;

}  // namespace place

// Writes `text` on a row of the message area.
inline void writeMessage(terminal::Screen& screen, int row, std::string_view text) {
  writeAt(screen, row, place::MessageColumn, text);
}
// Blanks a line of the message area.
inline void blankMessage(terminal::Screen& screen, int row) {
  blankAt(screen, row, place::MessageColumn, place::MessageWidth);
}

}  // namespace kornix::search
