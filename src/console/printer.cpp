/*
 * Sends text as print jobs to a file, a device or the standard input of a spawned program. The
 * first write of a job opens the target, text gathers in `pending_` and goes out in blocks, and
 * endJob() sends the rest, closes the descriptor and collects the program's exit status. `fd_`
 * below zero means that no job is open, `childPid_` below zero that no program is left to wait
 * for. Errors found here go through fail(), which drops the job before it throws, so the next
 * write starts a new one.
 */
#include "console/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "console/cp437.h"
#include "console/platform_error.h"

extern char** environ;

namespace kornix::console {

namespace {

constexpr std::size_t SendThreshold = 4096;

// A program that stops reading must make a write fail with EPIPE, not end this process.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  // Runs also when send() leaves by an exception, so the earlier handling of SIGPIPE comes back
  // then too.
  ~SigpipeIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

std::vector<std::string> splitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while ((start = text.find_first_not_of(" \t", start)) != std::string_view::npos) {
    const std::size_t end = text.find_first_of(" \t", start);
    // For a last word with no blank after it `end` is npos: substr takes the rest and the next
    // search ends the loop. Quotes do not group words.
    words.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

// Code page 437 text as UTF-8, the bytes below 128 (control characters included) kept as they are.
void appendUtf8(std::string& out, std::string_view text) {
  for (const char c : text) {
    // Plain char may be signed: without the cast a byte such as 0x82 could be negative and pass as
    // below 128.
    if (static_cast<unsigned char>(c) < 128) {
      out += c;
    } else {
      out += cp437ToUtf8(std::string_view(&c, 1));
    }
  }
}

}  // namespace

Printer::Printer(std::optional<std::string> destination, bool utf8)
    : destination_(std::move(destination)), utf8_(utf8 || !destination_) {}

Printer::~Printer() { abandonJob(); }

void Printer::write(std::string_view text) {
  if (fd_ < 0) startJob();
  if (utf8_) {
    appendUtf8(pending_, text);
  } else {
    pending_ += text;
  }
  if (pending_.size() >= SendThreshold) {
    send(pending_);
    pending_.clear();
  }
}

void Printer::writeLine(std::string_view text) {
  write(text);
  write("\r\n");
}

void Printer::endJob() {
  if (fd_ < 0) return;
  send(pending_);
  pending_.clear();
  // Closed before the wait, because the program sees the end of its input only then; waiting first
  // could block both for good. `fd_` is reset before the close, so abandonJob() cannot close it
  // again.
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) fail(errorcode::DeviceFault, std::strerror(errno));
  if (childPid_ < 0) return;

  int status = 0;
  pid_t ended;
  while ((ended = ::waitpid(childPid_, &status, 0)) < 0 && errno == EINTR) {
  }
  // The process is already collected, so abandonJob() inside fail() must not wait for this id
  // again.
  childPid_ = -1;
  if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(errorcode::DeviceFault, "the printing program failed");
  }
}

void Printer::startJob() {
  if (!destination_) return startProgram({"lp"});
  if (destination_->starts_with('|')) return startProgram(splitAtBlanks(std::string_view(*destination_).substr(1)));
  fd_ = ::open(destination_->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) fail(errorcode::DeviceFault, *destination_ + ": " + std::strerror(errno));
}

void Printer::startProgram(const std::vector<std::string>& arguments) {
  if (arguments.empty()) fail(errorcode::DeviceFault, "no program to pipe to");
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int ends[2];
  // Close-on-exec keeps the pipe's write end out of the program, which would otherwise hold its
  // own input open and never see it end.
  if (::pipe2(ends, O_CLOEXEC) != 0) fail(errorcode::DeviceFault, std::strerror(errno));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);

  // The program starts with no signal blocked and SIGPIPE and SIGXFSZ at their defaults, whatever this program
  // set for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  sigaddset(&signals, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int result = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (result != 0) {
    ::close(ends[1]);
    // The spawn returns its error number instead of setting errno. `fd_` does not hold the write
    // end yet, so abandonJob() would not close it.
    fail(errorcode::DeviceFault, arguments.front() + ": " + std::strerror(result));
  }
  fd_ = ends[1];
  childPid_ = pid;
}

void Printer::send(std::string_view bytes) {
  SigpipeIgnored sigpipeIgnored;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    // A write that takes zero bytes is handled like a full device.
    const int error = n < 0 ? errno : ENOSPC;
    if (error == EINTR) continue;
    if (error != ENOSPC) fail(errorcode::DeviceFault, std::strerror(error));
    // A retry goes on from `sent`: with 1000 of 4096 bytes taken, the next write offers the other
    // 3096.
    if (!outOfPaper_) fail(errorcode::OutOfPaper, "out of paper");
    if (!outOfPaper_()) fail(errorcode::DeviceFault, "the printing was given up for want of paper");
  }
}

// Drops unsent text, then closes before waiting, as endJob() does, but ignores the exit status. It
// blocks until the program ends.
void Printer::abandonJob() {
  pending_.clear();
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (childPid_ >= 0) {
    while (::waitpid(childPid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    childPid_ = -1;
  }
}

void Printer::fail(int code, const std::string& what) {
  abandonJob();
  throw PlatformError(code, "printer: " + what);
}

}  // namespace kornix::console
