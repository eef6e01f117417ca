#pragma once

#include "console/console.h"
#include "console/platform_error.h"

namespace kornix::menu {

// The utilities program could not be started in this program's place (`failure` names the file and the
// system's reason): a screen of its own says so and that nothing has changed, and waits for a key.
void showUtilitiesNotStarted(console::Console& console, const console::PlatformError& failure);

}  // namespace kornix::menu
