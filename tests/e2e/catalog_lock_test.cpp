#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"
#include "support/temporary_directory.h"

namespace kornix::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kornix::testing::TemporaryDirectory;

const std::string Kornix = KORNIX_BINARY_DIR "/kornix";
const std::string ScreenEnd = std::string(80, '=') + "\n";

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A catalogue FILMS.DAT with one entry's worth of bytes, named in the settings.
void writeCatalogue(const fs::path& directory) {
  std::string settings(44, '\0');
  settings[0] = 7;
  settings.replace(4, 14, "FILMS.DAT     ");
  writeFile(directory / "KORNIX.KXF", settings);
  writeFile(directory / "FILMS.DAT", std::string(200, 'v'));
}

// Every file of the directory: its bytes and when it was last written.
struct FileState {
  std::string bytes;
  std::int64_t modified = 0;  // nanoseconds
  bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> filesIn(const fs::path& directory) {
  std::map<std::string, FileState> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    struct stat status {};
    ::stat(entry.path().c_str(), &status);
    files[entry.path().filename().string()] = {readFile(entry.path()),
                                               status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
  }
  return files;
}

// The names of the files that came, went or changed.
std::string changedFiles(const std::map<std::string, FileState>& before,
                         const std::map<std::string, FileState>& after) {
  std::string changed;
  for (const auto& [name, state] : before) {
    if (!after.contains(name) || after.at(name) != state) changed += name + " ";
  }
  for (const auto& [name, state] : after) {
    if (!before.contains(name)) changed += name + " (new) ";
  }
  return changed;
}

// kornix in `directory` on the keys of `keysFile`, its screens going to `screenFile`, no terminal.
pid_t startScripted(const fs::path& directory, const fs::path& keysFile, const fs::path& screenFile) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execl(Kornix.c_str(), Kornix.c_str(), "--keys", keysFile.c_str(), "--screen", screenFile.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

// The exit status of the process, or -1 when it had to be killed after running for longer than allowed.
int waitForEnd(pid_t child, std::chrono::milliseconds allowed = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + allowed;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ScriptedRun {
  int status = -1;
  std::string screens;
};

// Runs kornix on scripted keys in `directory` to its end.
ScriptedRun runScripted(const fs::path& directory, const std::string& keys) {
  TemporaryDirectory scratch;
  writeFile(scratch.file("keys"), keys);
  ScriptedRun run;
  run.status = waitForEnd(startScripted(directory, scratch.file("keys"), scratch.file("screens")));
  run.screens = readFile(scratch.file("screens"));
  return run;
}

// kornix on scripted keys whose screens go into a FIFO: it goes on only as far as the test reads them, and
// while the test reads nothing it stays where it is, its catalogue open.
class KornixOnAFifo {
 public:
  KornixOnAFifo(const fs::path& directory, const std::string& keys) {
    writeFile(scratch_.file("keys"), keys);
    if (::mkfifo(scratch_.file("screens").c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    pid_ = startScripted(directory, scratch_.file("keys"), scratch_.file("screens"));
    fifo_ = ::open(scratch_.file("screens").c_str(), O_RDONLY | O_NONBLOCK);
  }
  ~KornixOnAFifo() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fifo_ >= 0) ::close(fifo_);
  }
  KornixOnAFifo(const KornixOnAFifo&) = delete;
  KornixOnAFifo& operator=(const KornixOnAFifo&) = delete;

  pid_t pid() const { return pid_; }

  // The next screen shown, or what came of it before the program ended or the time ran out.
  std::string nextScreen() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (buffer_.find(ScreenEnd) == std::string::npos && readSome(deadline)) {
    }
    const std::size_t end = buffer_.find(ScreenEnd);
    const std::size_t length = end == std::string::npos ? buffer_.size() : end + ScreenEnd.size();
    std::string screen = buffer_.substr(0, length);
    buffer_.erase(0, length);
    return screen;
  }

  // Reads the screens still to come and waits for the program to end: its exit status.
  int finish() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (readSome(deadline)) {
    }
    return waitForEnd(std::exchange(pid_, 0));
  }

 private:
  // False at the end of the screens or of the time.
  bool readSome(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd request{fifo_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&request, 1, static_cast<int>(left.count())) <= 0) return false;
    char block[4096];
    const ssize_t got = ::read(fifo_, block, sizeof block);
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    buffer_.append(block, static_cast<std::size_t>(got));
    return got > 0;
  }

  TemporaryDirectory scratch_;
  pid_t pid_ = 0;
  int fifo_ = -1;
  std::string buffer_;
};

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::string inUseBy(const std::string& holder) { return "The catalogue FILMS.DAT is in use by " + holder; }

const std::string FilmsInTheMenu = " <5> File Name [ FILMS      ]";

TEST(CatalogLock, ASecondKornixSaysTheCatalogueIsInUseAndChangesNothing) {
  TemporaryDirectory catalogue;
  writeCatalogue(catalogue.path());
  // Far more screens than the FIFO holds: the first program waits at the menu for the test to read on.
  KornixOnAFifo first(catalogue.path(), repeated("{dump}", 100));
  const std::string menu = first.nextScreen();
  ASSERT_NE(menu.find(FilmsInTheMenu), std::string::npos) << menu;
  const auto before = filesIn(catalogue.path());

  const ScriptedRun second = runScripted(catalogue.path(), "x");
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.screens.find("CATALOGUE IN USE"), std::string::npos) << second.screens;
  EXPECT_NE(second.screens.find(inUseBy("kornix (process " + std::to_string(first.pid()) + ").")), std::string::npos)
      << second.screens;
  EXPECT_EQ(changedFiles(before, filesIn(catalogue.path())), "");

  EXPECT_EQ(first.finish(), 0);
  const ScriptedRun third = runScripted(catalogue.path(), "{dump}");
  EXPECT_NE(third.screens.find(FilmsInTheMenu), std::string::npos)
      << "free again once the first has ended: " << third.screens;
}

// The utilities, started from the menu in kornix's place, hold the catalogue on, and hand it back; a second
// program in the meantime leaves the launch marker alone, so the utilities still find their way back.
TEST(CatalogLock, TheUtilitiesAndBackHoldTheCatalogueThroughout) {
  TmuxSession session({Kornix});
  ASSERT_TRUE(session.waitForText(" <4> Utilities ")) << session.capture().screenText();
  writeCatalogue(session.directory());
  session.sendKeys({"F1"});  // the colour toggle: a pass that re-reads the settings and opens FILMS.DAT
  ASSERT_TRUE(session.waitForText(FilmsInTheMenu)) << session.capture().screenText();

  session.type("4");
  ASSERT_TRUE(session.waitForText(" <1> Rebuild The Indexes ")) << session.capture().screenText();
  auto before = filesIn(session.directory());
  ScriptedRun second = runScripted(session.directory(), "x");
  EXPECT_NE(second.screens.find(inUseBy("kornix-utility (process ")), std::string::npos) << second.screens;
  EXPECT_EQ(changedFiles(before, filesIn(session.directory())), "");

  session.sendKeys({"F10"});  // leaves the utilities for kornix
  ASSERT_TRUE(session.waitForText(" <1> Make New Entries ")) << session.capture().screenText();
  before = filesIn(session.directory());
  second = runScripted(session.directory(), "x");
  EXPECT_NE(second.screens.find(inUseBy("kornix (process ")), std::string::npos) << second.screens;
  EXPECT_EQ(changedFiles(before, filesIn(session.directory())), "");

  session.sendKeys({"F10"});
  ASSERT_TRUE(session.waitForExit().has_value());
  const ScriptedRun third = runScripted(session.directory(), "{dump}");
  EXPECT_NE(third.screens.find(FilmsInTheMenu), std::string::npos) << third.screens;
}

}  // namespace
}  // namespace kornix::e2e
