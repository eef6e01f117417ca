#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "terminal/curses_terminal.h"
#include "terminal/screen.h"

namespace kornix::terminal {

// A pseudo terminal of 80 x 25: the program's side as two streams for curses, the other side typed into, with
// what the program draws read away as it comes, so that drawing never blocks, and kept to be looked at.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
    resize(Screen::Columns, Screen::Rows);
    const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) throw std::runtime_error("no pty slave");
    input_ = ::fdopen(slave, "r");
    output_ = ::fdopen(::dup(slave), "w");
    reader_ = std::thread([this] { drain(); });
  }
  ~PseudoTerminal() {
    stop_ = true;
    reader_.join();
    std::fclose(input_);
    std::fclose(output_);
    ::close(master_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  CursesTerminal::Device device(const std::string& type) const { return {input_, output_, type}; }
  void type(std::string_view bytes) const {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("cannot type into the pty");
    }
  }
  // The window's new size, as a terminal emulator sets it; no SIGWINCH reaches this process (the pty is not its
  // controlling terminal).
  void resize(int columns, int rows) const {
    const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    if (::ioctl(master_, TIOCSWINSZ, &size) != 0) throw std::runtime_error("cannot size the pty");
  }
  void forgetDrawn() {
    const std::lock_guard lock(drawnLock_);
    drawn_.clear();
  }
  // Waits until what the program has drawn (since it was last forgotten) holds `text`.
  bool waitForDrawn(std::string_view text, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      {
        const std::lock_guard lock(drawnLock_);
        if (drawn_.find(text) != std::string::npos) return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  void drain() {
    char buffer[4096];
    while (!stop_) {
      pollfd ready{master_, POLLIN, 0};
      if (::poll(&ready, 1, 10) != 1 || !(ready.revents & POLLIN)) continue;
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return;
      const std::lock_guard lock(drawnLock_);
      drawn_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  int master_ = -1;
  std::FILE* input_ = nullptr;
  std::FILE* output_ = nullptr;
  std::atomic<bool> stop_{false};
  mutable std::mutex drawnLock_;
  std::string drawn_;
  std::thread reader_;
};

}  // namespace kornix::terminal
