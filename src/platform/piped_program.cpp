#include "platform/piped_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/descriptor_write.h"
#include "platform/sigpipe_ignored.h"

extern char** environ;

namespace kornix::platform {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long one look at the program lasts before the user is asked again, and how long a program asked to end
// is given before it is killed.
constexpr int WaitSliceMilliseconds = 50;
constexpr int EndingSliceMilliseconds = 10;
constexpr auto EndingGrace = 300ms;

// Reaps the program if it has ended: its wait status, or nothing while it runs.
std::optional<int> reaped(int pid) {
  int status = 0;
  pid_t ended;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (ended == 0) return std::nullopt;
  return ended == pid ? status : 0;  // not ours to wait for any more: nothing left to wait for
}

void pause(int milliseconds) { ::poll(nullptr, 0, milliseconds); }

// The program a name without "/" stands for, looked up in the absolute directories of PATH only: an empty or
// relative entry (the current directory, which may be a catalogue someone else supplied) is passed over.
std::optional<std::string> programOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view entries = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = entries.find(':');
    const std::string_view entry = entries.substr(0, colon);
    if (entry.starts_with('/')) {
      std::string candidate(entry);
      candidate += '/';
      candidate += name;
      struct stat status {};
      const bool executable = ::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
                              ::access(candidate.c_str(), X_OK) == 0;
      if (executable) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    entries.remove_prefix(colon + 1);
  }
}

}  // namespace

PipedProgram::PipedProgram(PipedProgram&& other) noexcept { *this = std::move(other); }

PipedProgram& PipedProgram::operator=(PipedProgram&& other) noexcept {
  if (this != &other) {
    end();
    input_ = std::exchange(other.input_, -1);
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

int PipedProgram::start(const std::vector<std::string>& arguments) {
  end();
  if (arguments.empty()) return ENOENT;
  const std::optional<std::string> program = programOnPath(arguments.front());
  if (!program) return ENOENT;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errno;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // Only the three standard descriptors go to the program, whatever else is open without O_CLOEXEC.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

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
  const int result = ::posix_spawn(&pid, program->c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (result != 0) {
    ::close(ends[1]);
    return result;
  }
  // A program that stops reading must not hold this one in a write.
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
  input_ = ends[1];
  pid_ = pid;
  return 0;
}

PipedProgram::Outcome PipedProgram::write(std::string_view bytes, const KeepWaiting& keepWaiting) {
  const SigpipeIgnored sigpipeIgnored;
  for (;;) {
    std::size_t sent = 0;
    const int error = writeAll(input_, bytes, sent);
    bytes.remove_prefix(sent);
    if (error == 0) return {};
    // A pipe that takes nothing has lost its reader.
    if (error != EAGAIN && error != EWOULDBLOCK) return {.error = error == ENOSPC ? EPIPE : error};
    pollfd room{input_, POLLOUT, 0};
    const int ready = ::poll(&room, 1, WaitSliceMilliseconds);
    if (ready == 0 && !keepWaiting()) return {.givenUp = true};
  }
}

PipedProgram::Outcome PipedProgram::finish(const KeepWaiting& keepWaiting) {
  closeInput();
  auto nextQuestion = Clock::now() + std::chrono::milliseconds(WaitSliceMilliseconds);
  for (;;) {
    if (const auto status = reaped(pid_)) {
      pid_ = -1;
      return {.waitStatus = *status};
    }
    if (Clock::now() >= nextQuestion) {
      if (!keepWaiting()) return {.givenUp = true};
      nextQuestion = Clock::now() + std::chrono::milliseconds(WaitSliceMilliseconds);
    }
    pause(EndingSliceMilliseconds);
  }
}

void PipedProgram::end() {
  closeInput();
  if (pid_ <= 0) return;
  const int pid = std::exchange(pid_, -1);
  if (reaped(pid)) return;
  ::kill(pid, SIGTERM);
  const auto deadline = Clock::now() + EndingGrace;
  while (Clock::now() < deadline) {
    if (reaped(pid)) return;
    pause(EndingSliceMilliseconds);
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void PipedProgram::closeInput() {
  if (input_ >= 0) ::close(std::exchange(input_, -1));
}

std::string describeWaitStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) return std::string("ended by signal: ") + ::strsignal(WTERMSIG(waitStatus));
  return "ended without a status";
}

}  // namespace kornix::platform
