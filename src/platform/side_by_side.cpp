/*
 * Keeps one count of unfinished tasks under a mutex: each task lowers it on ending, whichever
 * thread ran it, and the caller waits for 0. Exceptions are parked by task index and raised after
 * the threads are joined, so one failure does not stop the other tasks.
 */
#include "platform/side_by_side.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace kornix::platform {

void runSideBySide(std::vector<std::function<void()>> tasks, std::chrono::milliseconds interval,
                   const std::function<void()>& meanwhile) {
  std::vector<std::exception_ptr> failures(tasks.size());
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t running = tasks.size();
  const auto run = [&](std::size_t i) {
    try {
      tasks[i]();
    } catch (...) {
      failures[i] = std::current_exception();
    }
    // Lowering the count under the lock keeps the waiter from missing the notification between its
    // check and its sleep.
    const std::lock_guard lock(mutex);
    if (--running == 0) ended.notify_all();
  };
  // With nothing to do meanwhile, this thread takes the first task; a task no thread can be had for is run here
  // too, once the others have started.
  std::vector<std::size_t> here;
  if (!meanwhile && !tasks.empty()) here.push_back(0);
  std::vector<std::jthread> threads;
  threads.reserve(tasks.size());
  // With three tasks and no `meanwhile`, `here` already holds 0, so threads start for 1 and 2.
  for (std::size_t i = here.size(); i < tasks.size(); ++i) {
    try {
      threads.emplace_back(run, i);
    } catch (const std::system_error&) {
      here.push_back(i);
    }
  }
  for (const std::size_t i : here) run(i);
  {
    std::unique_lock lock(mutex);
    const auto allEnded = [&running] { return running == 0; };
    while (!allEnded()) {
      if (!meanwhile) {
        ended.wait(lock, allEnded);
      } else if (!ended.wait_for(lock, interval, allEnded)) {
        // Released so that tasks can end while `meanwhile` runs.
        lock.unlock();
        meanwhile();
        lock.lock();
      }
    }
  }
  threads.clear();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace kornix::platform
