#pragma once

#include "platform/platform_error.h"
#include "terminal/console.h"

namespace kornix::menu {

// The utilities program could not be started in this program's place (`failure` names the file and the
// system's reason): a screen of its own says so and that nothing has changed, and waits for a key.
void showUtilitiesNotStarted(terminal::Console& console, const platform::PlatformError& failure);

}  // namespace kornix::menu
