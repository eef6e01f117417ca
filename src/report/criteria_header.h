#pragma once

#include <string>
#include <vector>

#include "catalog/label_table.h"
#include "report/reported_entry.h"
#include "state/search_state.h"

namespace kornix::report {

// `CriteriaHeader`: what opens a search report: the title line, every criterion of the level with its label
// (inactive ones too, as typed; an empty field prints nothing) and 4 empty lines. 12 lines at COLLECTOR, 21 at
// ADVANCED, 27 at PROFESSIONAL. The file form has a blank for the empty second line and writes the labels of
// fixed width as held instead of through their masks.
std::vector<std::string> criteriaHeaderLines(const state::SearchCriteria& criteria, const catalog::LabelTable& labels,
                                             int level, ReportForm form);

}  // namespace kornix::report
