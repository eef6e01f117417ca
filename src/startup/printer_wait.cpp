#include "startup/printer_wait.h"

namespace kornix::startup {

bool keepWaitingForPrinter(console::Console& console) {
  while (const auto typed = console.pollTypedAhead()) {
    if (typed->is(console::keycode::Esc)) return false;
  }
  return true;
}

}  // namespace kornix::startup
