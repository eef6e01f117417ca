#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace kornix::ndx {

// Work done in batches on a thread of its own, one batch while the caller fills the next. `Batch` is swapped
// between the caller and the thread and has clear().
template <typename Batch>
class HandOff {
 public:
  // `consume` runs on the thread for each batch handed over; it answers 0 to go on, or a code (a status or a
  // system error code) that stops the work.
  explicit HandOff(std::function<int(Batch&)> consume) : consume_(std::move(consume)), thread_([this] { run(); }) {}
  // Waits for the batch handed over.
  ~HandOff() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;

  // Takes `batch` and gives back an empty one in its place; waits while the batch before is still being done.
  // Answers the code of an earlier batch that stopped the work (then `batch` stays the caller's and nothing more
  // is done), 0 when none did.
  int handOver(Batch& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (code_ != 0) return code_;
    std::swap(handed_, batch);
    batch.clear();
    busy_ = true;
    lock.unlock();
    changed_.notify_all();
    return 0;
  }

  // Waits for the batch handed over; answers as handOver does.
  int wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    return code_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return busy_ || ending_; });
      if (!busy_) return;
      lock.unlock();
      const int code = consume_(handed_);
      lock.lock();
      code_ = code;
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::function<int(Batch&)> consume_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Batch handed_;  // being done, or waiting to be
  bool busy_ = false;
  bool ending_ = false;
  int code_ = 0;
  std::thread thread_;  // last, so that it starts on a whole object
};

}  // namespace kornix::ndx
