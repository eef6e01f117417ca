/*
 * Runs each task on a thread of its own while the calling thread waits, calling `meanwhile` at
 * intervals. What a task throws is kept in its own slot, and the first in task order is raised
 * once every thread is joined.
 */
#include "utility/side_by_side.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace kornix::utility {

void runSideBySide(std::vector<std::function<void()>> tasks, std::chrono::milliseconds interval,
                   const std::function<void()>& meanwhile) {
  std::vector<std::exception_ptr> failures(tasks.size());
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t running = tasks.size();
  // Declared after all that the threads use, so that when `meanwhile` throws they are joined
  // before it is destroyed.
  std::vector<std::jthread> threads;
  threads.reserve(tasks.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    threads.emplace_back([&, i] {
      try {
        tasks[i]();
      } catch (...) {
        failures[i] = std::current_exception();
      }
      const std::lock_guard lock(mutex);
      if (--running == 0) ended.notify_all();
    });
  }
  {
    std::unique_lock lock(mutex);
    const auto allEnded = [&running] { return running == 0; };
    while (!allEnded()) {
      if (!meanwhile) {
        ended.wait(lock, allEnded);
      } else if (!ended.wait_for(lock, interval, allEnded)) {
        // Let go of, so that ending tasks can count themselves out during the call.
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

}  // namespace kornix::utility
