/*
 * Reads newly typed keys until none is left, stopping early at Esc.
 */
#include "startup/printer_wait.h"

namespace kornix::startup {

bool keepWaitingForPrinter(terminal::Console& console) {
  while (const auto typed = console.pollNewlyTyped()) {
    if (typed->is(terminal::keycode::Esc)) return false;
    console.keepForLater(*typed);
  }
  return true;
}

}  // namespace kornix::startup
