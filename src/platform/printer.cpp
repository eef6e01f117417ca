/*
 * Collects the text of a print job in pending_ and passes it on in blocks to a file, a device or a
 * program. The first write opens the job, and an open descriptor or a running program is the sign
 * that one is open; endJob() sends the rest and closes. Errors go through fail(), which abandons
 * the job before it throws, and abandoningOnFailure() does the same for exceptions from handlers,
 * so the next write starts a new job.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/descriptor_write.h"
#include "platform/sigpipe_ignored.h"
#include "text/cp437.h"

namespace kornix::platform {

namespace {

// Pending text goes out once it reaches this size, whole and not cut to it: 4000 bytes waiting
// plus 200 more are sent as one block of 4200.
constexpr std::size_t SendThreshold = 4096;
// How long one wait for a device or FIFO lasts before the user is asked again.
constexpr int WaitSliceMilliseconds = 50;
constexpr const char* QueueName = "lp, the print queue";
constexpr const char* NoPrinterAdvice = "no printer: start kornix with --printer FILE, or install lp";
constexpr const char* GivenUp = "the printing was given up";

// There is no quoting, so an argument cannot hold a blank. In "a  b" the first word ends at 1, the
// next search starts there and finds 3, and as no blank follows, end is npos, which takes the rest
// and ends the loop.
std::vector<std::string> splitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while ((start = text.find_first_not_of(" \t", start)) != std::string_view::npos) {
    const std::size_t end = text.find_first_of(" \t", start);
    words.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

// Code page 437 text as UTF-8, the bytes below 128 (control characters included) kept as they are.
void appendUtf8(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 128) {
      out += c;
    } else {
      out += text::cp437ToUtf8(std::string_view(&c, 1));
    }
  }
}

bool endedWell(int waitStatus) { return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0; }

}  // namespace

Printer::Printer(std::optional<std::string> destination, bool utf8)
    : destination_(std::move(destination)), utf8_(utf8 || !destination_) {}

Printer::~Printer() { abandonJob(); }

// Whatever ends a step early (a failure, or a handler's exception, such as a request to end the program) leaves
// no job open and no program running.
template <typename Step>
void Printer::abandoningOnFailure(Step step) {
  try {
    step();
  } catch (...) {
    // After fail() the job is already abandoned, so abandonJob() must bear being called twice.
    abandonJob();
    throw;
  }
}

void Printer::write(std::string_view text) {
  abandoningOnFailure([&] {
    if (fd_ < 0 && !program_.running()) startJob();
    if (utf8_) {
      appendUtf8(pending_, text);
    } else {
      pending_ += text;
    }
    if (pending_.size() >= SendThreshold) {
      send(pending_);
      pending_.clear();
    }
  });
}

void Printer::writeLine(std::string_view text) {
  write(text);
  write("\r\n");
}

void Printer::endJob() {
  if (fd_ < 0 && !program_.running()) return;
  abandoningOnFailure([&] {
    send(pending_);
    pending_.clear();
    if (program_.running()) return waitForProgram();
    // fd_ is cleared before the result is known, so that fail() cannot close the same number
    // again. On Linux an interrupted close has released the descriptor, hence EINTR is no failure.
    if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) fail(errno);
  });
}

void Printer::startJob() {
  if (!destination_) return startProgram({"lp"});
  if (destination_->starts_with('|')) return startProgram(splitAtBlanks(std::string_view(*destination_).substr(1)));
  // Opened without waiting: a FIFO without a reader refuses (ENXIO) and is tried again until the user gives
  // the printing up; the descriptor stays non-blocking, so a device or FIFO that takes nothing is waited for
  // in slices too.
  for (;;) {
    fd_ = ::open(destination_->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
    // Saved first, because stat() may overwrite errno.
    const int error = errno;
    struct stat status {};
    const bool fifoWithoutReader =
        error == ENXIO && ::stat(destination_->c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    if (error != EINTR && !fifoWithoutReader) fail(error);
    // Without a wait handler keepWaiting() is true, and the wait has no time limit.
    if (!keepWaiting()) fail(GivenUp);
    ::poll(nullptr, 0, WaitSliceMilliseconds);
  }
}

void Printer::startProgram(const std::vector<std::string>& arguments) {
  // A destination of "|" alone leaves no words, and front() below needs one.
  if (arguments.empty()) fail("no program to pipe to");
  const int error = program_.start(arguments);
  if (error == 0) return;
  const PlatformError notStarted = PlatformError::fromErrno(errorcode::DeviceFault, error, "start", arguments.front());
  // This advice is for the default queue; a missing program that the user named gets the general
  // advice from fail().
  if (!destination_ && error == ENOENT) fail(notStarted.withAdvice(NoPrinterAdvice));
  fail(notStarted);
}

void Printer::send(std::string_view bytes) {
  if (program_.running()) return sendToProgram(bytes);
  sendToFile(bytes);
}

void Printer::sendToFile(std::string_view bytes) {
  const SigpipeIgnored sigpipeIgnored;
  for (;;) {
    std::size_t sent = 0;
    const int error = writeAll(fd_, bytes, sent);
    // What went out is dropped before each retry, or it would be printed twice: of 4096 bytes with
    // 1000 sent, the next round starts with 3096.
    bytes.remove_prefix(sent);
    if (error == 0) return;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      pollfd room{fd_, POLLOUT, 0};
      // Zero means the slice ran out with no room; other results go straight back to writing,
      // where a lasting error shows up.
      if (::poll(&room, 1, WaitSliceMilliseconds) == 0 && !keepWaiting()) fail(GivenUp);
      continue;
    }
    if (error != ENOSPC) fail(error);
    const PlatformError outOfPaper =
        PlatformError::fromErrno(errorcode::OutOfPaper, ENOSPC, "print to", destinationName());
    if (!outOfPaper_) fail(outOfPaper);
    // A true answer leads to the next round, which tries the remaining bytes again.
    if (!outOfPaper_(outOfPaper)) fail("the printing was given up for want of paper");
  }
}

void Printer::sendToProgram(std::string_view bytes) {
  const PipedProgram::Outcome outcome = program_.write(bytes, [this] { return keepWaiting(); });
  if (outcome.givenUp) fail(GivenUp);
  if (outcome.error != 0) fail(outcome.error);
}

void Printer::waitForProgram() {
  const PipedProgram::Outcome outcome = program_.finish([this] { return keepWaiting(); });
  if (outcome.givenUp) fail(GivenUp);
  if (!endedWell(outcome.waitStatus)) fail(describeWaitStatus(outcome.waitStatus));
}

void Printer::abandonJob() {
  pending_.clear();
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  program_.end();
}

std::string Printer::destinationName() const { return destination_ ? *destination_ : QueueName; }

void Printer::fail(int systemError) {
  fail(PlatformError::fromErrno(errorcode::DeviceFault, systemError, "print to", destinationName()));
}

void Printer::fail(const std::string& reason) {
  fail(PlatformError(errorcode::DeviceFault, destinationName(), reason));
}

void Printer::fail(const PlatformError& error) {
  abandonJob();
  // Advice the raiser gave wins over the general one.
  if (!error.advice().empty()) throw error;
  throw error.withAdvice("printing to " + destinationName() + " (to change it: kornix --printer FILE)");
}

}  // namespace kornix::platform
