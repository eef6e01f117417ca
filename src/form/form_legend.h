#pragma once

#include "state/program_state.h"

namespace kornix::form {

// The function-key legend of page 1 on row 25 in inverse colours, chosen by `FormMode`.
void writeLegend(state::ProgramState& state);

}  // namespace kornix::form
