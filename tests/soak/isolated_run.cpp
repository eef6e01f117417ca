/*
 * Runs work in a forked child and turns the way the child ended into an IsolatedOutcome. The child
 * sends its text through a pipe and its verdict as an exit status or a signal; the parent reads
 * the pipe to its end, then waits for the child and maps the status.
 */
#include "soak/isolated_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <system_error>

// The leak sanitizer's check, there only in a sanitizer build: a child that ends at once would skip the one
// that runs at exit.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace kornix::testing {

namespace {

// Exit statuses the child sets itself; they differ from 0, which means answered, and from 1, which
// summary() puts down to a sanitizer.
constexpr int ThrewStatus = 4;
constexpr int LeakStatus = 5;

void writeAll(int fd, const std::string& text) {
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
    if (count <= 0) return;
    written += static_cast<std::size_t>(count);
  }
}

[[noreturn]] void runChild(const std::function<std::string()>& work, std::chrono::seconds limit, bool quiet,
                           int answer) {
  if (quiet) {
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, STDOUT_FILENO);
    ::dup2(nowhere, STDERR_FILENO);
  }
  ::alarm(static_cast<unsigned>(limit.count()));
  int status = 0;
  std::string report;
  try {
    report = work();
  } catch (const std::exception& error) {
    report = error.what();
    status = ThrewStatus;
  } catch (...) {
    report = "an exception of no known type";
    status = ThrewStatus;
  }
  // The report goes out before the leak check, so a run that ends with LeakStatus still delivers
  // its text.
  writeAll(answer, report);
  ::close(answer);
  // _exit does not flush the stdio buffers, so this must come first.
  std::fflush(nullptr);
  // Without the sanitizer the weak symbol is null, hence the test before the call. A leak replaces
  // ThrewStatus too.
  if (__lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check() != 0) status = LeakStatus;
  ::_exit(status);
}

}  // namespace

std::string IsolatedOutcome::summary() const {
  switch (end) {
    case End::Answered:
      return "answered";
    case End::Threw:
      return "threw";
    case End::Failed:
      return "exit status " + std::to_string(code) + (code == 1 ? " (a sanitizer's report)" : "") +
             (code == LeakStatus ? " (leaks)" : "");
    case End::Signalled:
      return "signal " + std::to_string(code);
    case End::TimedOut:
      return "no end in time";
  }
  return "?";
}

IsolatedOutcome runIsolated(const std::function<std::string()>& work, std::chrono::seconds limit, bool quiet) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  std::fflush(nullptr);  // what the parent has buffered is not written twice
  const pid_t child = ::fork();
  if (child < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (child == 0) {
    ::close(pipeEnds[0]);
    runChild(work, limit, quiet, pipeEnds[1]);
  }
  ::close(pipeEnds[1]);
  IsolatedOutcome outcome;
  char buffer[4096];
  // Reads until every write end is closed, and before waitpid: a child whose report overfills the
  // pipe would block in write and never exit while the parent waited.
  for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (count < 0) {
      if (errno == EINTR) continue;
      break;
    }
    outcome.report.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    outcome.code = WTERMSIG(status);
    // The child's alarm ends it with SIGALRM, which is how a timeout is told from a crash.
    outcome.end = outcome.code == SIGALRM ? IsolatedOutcome::End::TimedOut : IsolatedOutcome::End::Signalled;
  } else {
    outcome.code = WEXITSTATUS(status);
    outcome.end = outcome.code == 0             ? IsolatedOutcome::End::Answered
                  : outcome.code == ThrewStatus ? IsolatedOutcome::End::Threw
                                                : IsolatedOutcome::End::Failed;
  }
  return outcome;
}

}  // namespace kornix::testing
