/*
 * Gives a test its own tmux server and drives it by running the tmux program once for each
 * request. The constructor makes a temporary directory for the socket, the configuration and the
 * command's work directory; later requests go through tmux(), which addresses that socket, calls
 * run() and returns the output or throws. Waiting is polling: waitUntil repeats a condition that
 * looks at the pane afresh. The requests of a session share their output files, so they must not
 * run at the same time.
 */
#include "e2e/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kornix::e2e {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto PollInterval = 20ms;
constexpr const char* SessionName = "kornix";

struct CommandResult {
  int status;
  std::string output;
};

// The environment of this process for tmux, made independent of where the tests run.
std::vector<std::string> tmuxEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    // A TMUX inherited from a surrounding tmux would make the tests look nested in it. Other LC_
    // variables may stay, since LC_ALL outranks them.
    if (variable.starts_with("TMUX=") || variable.starts_with("LC_ALL=") || variable.starts_with("LANG=")) continue;
    environment.emplace_back(variable);
  }
  environment.emplace_back("LANG=C.UTF-8");
  environment.emplace_back("LC_ALL=C.UTF-8");
  return environment;
}

std::string contentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a program (no shell) and waits for it. Its output goes through files, not pipes: the tmux server that
// a first command starts would hold a pipe open for as long as it lives.
CommandResult run(const std::vector<std::string>& arguments, const fs::path& outputFile, const fs::path& errorFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = tmuxEnvironment();
  std::vector<char*> envp;
  for (auto& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + arguments[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // -1 stands for an end by a signal, so tmux() takes it for a failure like any other status but
  // 0.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, contentsOf(outputFile)};
}

// tmux can leave an ended command unreaped for seconds; meanwhile its wait status is in /proc.
std::optional<int> zombieWaitStatus(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program's name stands in parentheses and may itself hold spaces or a ')', so the fields
  // are counted from the last one.
  const auto afterName = stat.rfind(')');
  if (afterName == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(afterName + 1));
  std::string state;
  fields >> state;
  if (state != "Z") return std::nullopt;
  // The exit code is the 52nd field; the state was the 3rd.
  std::string field;
  for (int number = 4; number <= 52; ++number) fields >> field;
  if (!fields) return std::nullopt;
  return std::stoi(field);
}

}  // namespace

TmuxSession::TmuxSession(const std::vector<std::string>& command, int columns, int rows) : columns_(columns) {
  std::string pattern = (fs::temp_directory_path() / "kornix-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  root_ = pattern;
  workDirectory_ = root_ / "work";
  fs::create_directory(workDirectory_);
  socket_ = root_ / "tmux.socket";
  configuration_ = root_ / "tmux.conf";
  // The temporary stream is closed at the end of this statement, before tmux reads the file.
  // Without a status line the pane gets all the rows; remain-on-exit, with no message of tmux's
  // own, keeps the last screen and the way the command ended readable.
  std::ofstream(configuration_) << "set -g status off\n"
                                   "set -g remain-on-exit on\n"
                                   "set -g remain-on-exit-format ''\n"
                                   "set -g default-terminal tmux-256color\n";

  std::vector<std::string> arguments{"new-session", "-d", "-s", SessionName, "-x", std::to_string(columns), "-y",
                                     std::to_string(rows), "-c", workDirectory_.string(), "--"};
  arguments.insert(arguments.end(), command.begin(), command.end());
  try {
    tmux(arguments);
    pid_ = std::stoi(query("#{pane_pid}"));
  } catch (...) {
    // The destructor does not run when the constructor throws, so the directory is removed here.
    // The error code keeps a failed removal from replacing the first exception.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    throw;
  }
}

TmuxSession::~TmuxSession() {
  try {
    // Calls run() and not tmux(), so a server that is already gone is no error. The server goes
    // before the directory that holds its socket.
    run({"tmux", "-S", socket_.string(), "kill-server"}, root_ / "tmux.output", root_ / "tmux.errors");
  } catch (...) {
  }
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void TmuxSession::sendKeys(std::initializer_list<std::string_view> keys) {
  std::vector<std::string> arguments{"send-keys", "-t", SessionName};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  tmux(arguments);
}

void TmuxSession::type(std::string_view text) { tmux({"send-keys", "-t", SessionName, "-l", std::string(text)}); }

void TmuxSession::sendBytes(std::string_view bytes) {
  std::vector<std::string> arguments{"send-keys", "-t", SessionName, "-H"};
  for (const char byte : bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    // Unsigned, as a negative char would give a negative index. The byte E9 is 233: 233 >> 4 = 14
    // gives 'e' and 233 & 15 = 9 gives '9'.
    const auto value = static_cast<unsigned char>(byte);
    arguments.push_back({Digits[value >> 4], Digits[value & 0x0F]});
  }
  tmux(arguments);
}

void TmuxSession::logOutputTo(const fs::path& file) {
  tmux({"pipe-pane", "-o", "-t", SessionName, "exec cat >> '" + file.string() + "'"});
}

PaneCapture TmuxSession::capture() const {
  return PaneCapture::parse(tmux({"capture-pane", "-p", "-e", "-t", SessionName}), columns_);
}

bool TmuxSession::waitForText(std::string_view text, std::chrono::milliseconds timeout) const {
  return waitUntil([&] { return capture().contains(text); }, timeout);
}

bool TmuxSession::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the clock, so it runs at least once even with a timeout of zero; a slow
    // condition can overrun the deadline.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(PollInterval);
  }
}

std::optional<TmuxSession::Ending> TmuxSession::waitForExit(std::chrono::milliseconds timeout) const {
  std::optional<Ending> ending;
  waitUntil(
      [&] {
        // tmux is asked first and /proc last. Once tmux has reaped the process, /proc no longer
        // has it and only tmux can tell; if that happens between the questions, the next round
        // finds the answer.
        if (const std::string status = query("#{pane_dead_status}"); !status.empty()) {
          ending = Ending{std::stoi(status), 0};
        } else if (const std::string signal = query("#{pane_dead_signal}"); !signal.empty()) {
          ending = Ending{0, std::stoi(signal)};
        } else if (const auto waitStatus = zombieWaitStatus(pid_)) {
          // The status is encoded as waitpid gives it: 256 is exit status 1 and becomes {1, 0},
          // while 15 is SIGTERM and becomes {0, 15}.
          ending = WIFSIGNALED(*waitStatus) ? Ending{0, WTERMSIG(*waitStatus)} : Ending{WEXITSTATUS(*waitStatus), 0};
        }
        return ending.has_value();
      },
      timeout);
  return ending;
}

void TmuxSession::resize(int columns, int rows) {
  columns_ = columns;
  tmux({"resize-window", "-t", SessionName, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxSession::query(std::string_view format) const {
  // The printed value ends in a newline. With that removed, a format without a value comes back as
  // an empty string, which waitForExit relies on.
  std::string value = tmux({"display-message", "-p", "-t", SessionName, std::string(format)});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

std::string TmuxSession::tmux(std::vector<std::string> arguments) const {
  // Five words go in front, so the name of the tmux command is arguments[5], as the error message
  // below expects. The configuration counts only for the request that starts the server.
  arguments.insert(arguments.begin(), {"tmux", "-S", socket_.string(), "-f", configuration_.string()});
  const fs::path errorFile = root_ / "tmux.errors";
  CommandResult result = run(arguments, root_ / "tmux.output", errorFile);
  if (result.status != 0) throw std::runtime_error("tmux " + arguments[5] + " failed: " + contentsOf(errorFile));
  return result.output;
}

}  // namespace kornix::e2e
