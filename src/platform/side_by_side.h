#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace kornix::platform {

// Runs each task on a thread of its own (the first on this one, when there is nothing to do meanwhile; one that
// no thread can be had for, here after the others have started) and returns as soon as the last one ends; then
// raises the failure of the first task, in the order given, that failed. While they run, `meanwhile` (when
// given) is called on this thread every `interval`.
void runSideBySide(std::vector<std::function<void()>> tasks, std::chrono::milliseconds interval = {},
                   const std::function<void()>& meanwhile = {});

}  // namespace kornix::platform
