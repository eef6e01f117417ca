#pragma once

namespace kornix::state {

// The printed report in progress. The report output owns it.
struct ReportState {
  int pageLineCount = 0;  // `PageLineCount`: lines printed on the current printer sheet
};

}  // namespace kornix::state
