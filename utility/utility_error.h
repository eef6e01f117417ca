#pragma once

#include "ndx/status_text.h"
#include "platform/explained_failure.h"

namespace kornix::utility {

// A function of the utility that cannot be done, in words for the user (platform/explained_failure.h).
using UtilityError = platform::ExplainedFailure;
using platform::onFile;
using platform::platformErrorFile;
using platform::platformErrorText;
using platform::platformFailureText;
// What an index status means, in words.
using ndx::indexStatusText;

}  // namespace kornix::utility
