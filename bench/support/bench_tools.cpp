/*
 * Times child processes for the benchmarks by wall clock, from before the start until the exit has
 * been collected, and ends the whole benchmark with status 1 at a failed check.
 */
#include "support/bench_tools.h"

#include "support/program_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern char** environ;

namespace kornix::bench {

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "benchmark: %s failed\n", what);
    std::exit(1);
  }
}

// The child gets just these two variables: LC_ALL=C makes sort compare plain bytes, whatever the
// user's locale, and --parallel=1 keeps it to one thread.
double gnuSortSeconds(const std::filesystem::path& input, const std::filesystem::path& output) {
  const std::string in = input.string();
  const std::string out = output.string();
  const char* argv[] = {"sort", "--parallel=1", "-o", out.c_str(), in.c_str(), nullptr};
  const char* envp[] = {"LC_ALL=C", "PATH=/usr/bin:/bin", nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  require(posix_spawnp(&pid, "sort", nullptr, nullptr, const_cast<char**>(argv), const_cast<char**>(envp)) == 0,
          "starting sort");
  int wstatus = 0;
  // The exit status means something only after a normal exit, so WIFEXITED is asked first; a sort
  // killed by a signal fails here.
  require(waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0, "sort");
  return secondsSince(start);
}

double programSeconds(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                      const std::filesystem::path& input) {
  return runProgram(directory, arguments, input).seconds;
}

}  // namespace kornix::bench
