/*
 * Runs the built utility as a child process and hands back how it ended and what it wrote. The
 * constructor forks and sends the child's output to two temporary files, wait collects the end and
 * reads them, and the destructor removes them. A positive pid_ stands for a child not yet
 * collected; wait is therefore called once, and signal only before it.
 */
#include "utility_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace kornix::testing {

namespace {

// A file that cannot be opened reads as empty.
std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Process id and object address make the file names differ between objects alive at once and
// between test processes.
UtilityProcess::UtilityProcess(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                               Options options)
    : output_(std::filesystem::temp_directory_path() / ("kornix-utility-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)))) {
  const std::string program = KORNIX_BINARY_DIR "/kornix-utility";
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into `words`, which must not change from here on.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string out = output_.string() + ".out";
  const std::string err = output_.string() + ".err";

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    // The child starts with the signals at their defaults, as from a shell.
    for (const int number : {SIGTERM, SIGHUP, SIGINT, SIGXFSZ, SIGPIPE}) std::signal(number, SIG_DFL);
    // A blocked signal would stay blocked across exec.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Opened before the chdir, so that a relative path still counts from the parent's directory.
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFd < 0 || errFd < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 || ::chdir(directory.c_str()) != 0) {
      ::_exit(126);
    }
    if (options.fileSizeLimit) {
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      // Only the soft limit changes; the output files fall under it too.
      limit.rlim_cur = *options.fileSizeLimit;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
}

// Reached with a child still running when wait was never called or the test gave up early.
UtilityProcess::~UtilityProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::filesystem::remove(output_.string() + ".out");
  std::filesystem::remove(output_.string() + ".err");
}

void UtilityProcess::signal(int number) const { ::kill(pid_, number); }

UtilityProcess::Ended UtilityProcess::wait() {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    // After the kill, the blocking waitpid reports signal 9 as the end.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The collected id may be given to another process, which the destructor must not kill.
  pid_ = -1;
  Ended ended;
  ended.exited = WIFEXITED(status);
  ended.status = ended.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  ended.out = contents(output_.string() + ".out");
  ended.err = contents(output_.string() + ".err");
  return ended;
}

UtilityProcess::Ended runUtility(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                                 UtilityProcess::Options options) {
  return UtilityProcess(directory, arguments, options).wait();
}

}  // namespace kornix::testing
