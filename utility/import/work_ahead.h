#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace kornix::utility {

// Fills chunks of work in a thread of its own, one chunk ahead of the caller, who takes them in turn while the
// next one is being filled (reading a file while what was read before is worked on). `fill` fills a chunk
// (whose storage is used again: it holds what the caller left in it) and answers false when it found nothing
// more to fill it with; what it throws reaches the caller in its turn, after what it filled before.
template <typename Chunk>
class WorkAhead {
 public:
  explicit WorkAhead(std::function<bool(Chunk&)> fill) : fill_(std::move(fill)), thread_([this] { run(); }) {}
  ~WorkAhead() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  WorkAhead(const WorkAhead&) = delete;
  WorkAhead& operator=(const WorkAhead&) = delete;

  // Swaps the next filled chunk into `chunk` (whose storage the filling takes over for the chunk after);
  // false at the end.
  bool next(Chunk& chunk) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_; });
    if (failure_) std::rethrow_exception(failure_);
    if (!more_) return false;
    std::swap(chunk, ahead_);
    ready_ = false;
    lock.unlock();
    changed_.notify_all();
    return true;
  }

 private:
  void run() {
    std::exception_ptr pending;  // met while filling the chunk handed on before it
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_ || ending_; });
        if (ending_ || finished_) return;
      }
      // ahead_ is this thread's until ready_ hands it to the caller.
      bool more = false;
      std::exception_ptr failure = std::exchange(pending, nullptr);
      if (!failure) {
        try {
          more = fill_(ahead_);
        } catch (...) {
          pending = std::current_exception();
          more = true;  // the rows filled before the failure first
        }
      }
      {
        const std::lock_guard lock(mutex_);
        more_ = more;
        failure_ = failure;
        ready_ = true;
        finished_ = !more || failure;
      }
      changed_.notify_all();
    }
  }

  std::function<bool(Chunk&)> fill_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Chunk ahead_;
  bool ready_ = false;  // ahead_ holds a chunk for the caller
  bool more_ = true;
  bool finished_ = false;  // nothing more is filled
  bool ending_ = false;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace kornix::utility
