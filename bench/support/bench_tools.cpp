#include "support/bench_tools.h"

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
  require(waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0, "sort");
  return secondsSince(start);
}

double programSeconds(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                      const std::filesystem::path& input) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  require(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0, arguments[0].c_str());
  posix_spawn_file_actions_destroy(&actions);
  int wstatus = 0;
  require(waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0, arguments[0].c_str());
  return secondsSince(start);
}

}  // namespace kornix::bench
