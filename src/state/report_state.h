#pragma once

#include <string>

#include "platform/text_file.h"

namespace kornix::state {

// `OutputMode`: where the entries a search or listing finds go.
enum class OutputMode {
  Monitor = 1,     // "MONITOR": the form on the screen
  Continuous = 2,  // "CONTINUOUS": the printer, on continuous paper
  Single = 3,      // "SINGLE": the printer, a sheet at a time
  Disk = 4,        // "DISK": the report file
  LineCp = 5,      // "LINE - CP": the printer, one line an entry
  LineDsk = 6,     // "LINE - DSK": the report file, one line an entry
};

// The printed report in progress. The report output owns it.
struct ReportState {
  int pageLineCount = 0;  // `PageLineCount`: lines printed on the current printer sheet
  OutputMode outputMode = OutputMode::Monitor;  // `OutputMode`: MONITOR on every fresh search screen
  // `ReportFile`: open from its creation until the next report file or the end of the program.
  platform::TextFile reportFile;
  std::string reportFileName;
};

}  // namespace kornix::state
