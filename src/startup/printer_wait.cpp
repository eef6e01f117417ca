/*
 * Drains the newly typed keys until none is left or Esc turns up; keys read before Esc stay kept.
 */
#include "startup/printer_wait.h"

namespace kornix::startup {

bool keepWaitingForPrinter(console::Console& console) {
  while (const auto typed = console.pollNewlyTyped()) {
    if (typed->is(console::keycode::Esc)) return false;
    console.keepForLater(*typed);
  }
  return true;
}

}  // namespace kornix::startup
