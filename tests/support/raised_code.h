#pragma once

#include "platform/platform_error.h"

namespace kornix::testing {

// The code of the PlatformError that `action` raises, 0 when it raises none.
template <typename Action>
int raisedCode(Action&& action) {
  try {
    action();
  } catch (const platform::PlatformError& error) {
    return error.code();
  }
  return 0;
}

}  // namespace kornix::testing
