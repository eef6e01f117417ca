/*
 * Starts programs as child processes, waits for each and reports its wall time and peak memory.
 * The runners for kornix and its utility only build a command line and pass it to the general one,
 * which ends the benchmark on failure. Keys and screen travel through files in the run's
 * directory.
 */
#include "support/program_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/bench_tools.h"

extern char** environ;

namespace kornix::bench {

namespace fs = std::filesystem;

// Two levels up from the running executable: /b/bench/x gives /b.
fs::path buildDirectory() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

Run runProgram(const fs::path& directory, const std::vector<std::string>& arguments, const fs::path& input) {
  std::vector<char*> argv;
  // The pointers refer to the strings in `arguments`, which must not be empty, since its first
  // element names the program.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order added, so a relative `input` is looked up in `directory`.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  // The call returns an error number directly; 0 means the child was started.
  require(posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0, arguments[0].c_str());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  // WIFEXITED comes first because the exit code means something only if no signal ended the child.
  // wait4 reports this child's usage, not a total over earlier runs.
  require(wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0, arguments[0].c_str());
  return {secondsSince(start), usage.ru_maxrss};
}

long ownPeakKilobytes() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A file that cannot be opened reads as empty text.
std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& file, const std::string& text) {
  // The temporary stream closes at the end of the statement, so a child started afterwards finds
  // the text in the file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

Run runKornix(const fs::path& directory, const std::string& keys, const std::string& expected) {
  writeFile(directory / "keys.txt", keys + "{dump}");
  // The two file names are relative and resolve in `directory`, where the child starts.
  const Run run = runProgram(directory, {(buildDirectory() / "kornix").string(), "--keys", "keys.txt", "--screen",
                                         "screen.txt"});
  require(fileText(directory / "screen.txt").find(expected) != std::string::npos, expected.c_str());
  return run;
}

Run runUtility(const fs::path& directory, const std::vector<std::string>& arguments) {
  std::vector<std::string> command{(buildDirectory() / "kornix-utility").string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return runProgram(directory, command);
}

}  // namespace kornix::bench
