/*
 * Checks FileLock from within one process and against a second one, which LockingProcess forks to
 * hold a lock until told to stop. A lock belongs to the open file and not to the process: a second
 * open is refused even in the same process, while a duplicated descriptor shares the lock and can
 * keep it alive. Letting go of the last holder frees the file. The fixture gives each test a
 * directory of its own, so no lock carries over.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/platform_error.h"
#include "support/file_bytes.h"
#include "support/raised_code.h"

namespace kornix::platform {
namespace {

using kornix::testing::raisedCode;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

// A process of its own that takes the lock on a file and holds it until it is ended.
class LockingProcess {
 public:
  // Forks a child that takes the lock, and returns only once the child has reported through the
  // first pipe whether it got it. The second pipe carries no data: the child waits on it and
  // leaves when the parent's end closes. Each side closes the ends it does not use, since a
  // writing end left open in the reader would hide the end of the pipe from it.
  explicit LockingProcess(const std::string& path) {
    int ready[2];
    int end[2];
    if (::pipe(ready) != 0 || ::pipe(end) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(end[1]);
      char answer = 'n';
      try {
        // The lock lives in this block, so the child holds it while it waits in the read below.
        const std::optional<FileLock> lock = FileLock::take(path);
        if (lock) answer = 'y';
        (void)!::write(ready[1], &answer, 1);
        (void)!::read(end[0], &answer, 1);  // until the test closes its end
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(end[0]);
    endWriter_ = end[1];
    char answer = 'n';
    // If take raises, the child exits without writing, the read returns 0 and the lock counts as
    // not taken.
    took_ = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
  }
  ~LockingProcess() { end(); }
  // A copy would close the same pipe end and wait for the same child a second time.
  LockingProcess(const LockingProcess&) = delete;
  LockingProcess& operator=(const LockingProcess&) = delete;

  bool took() const { return took_; }
  int pid() const { return pid_; }
  // Closing the pipe lets the child's read return, and waitpid then waits until it is gone, so the
  // lock is free when this returns. The -1 makes a second call, such as the destructor's after an
  // explicit end, do nothing.
  void end() {
    if (endWriter_ < 0) return;
    ::close(endWriter_);
    endWriter_ = -1;
    ::waitpid(pid_, nullptr, 0);
  }

 private:
  int pid_ = 0;
  int endWriter_ = -1;
  bool took_ = false;
};

// Linux cuts this name to 15 characters, so reading it here gives the same short form even if the
// test executable has a longer name.
std::string ownProgramName() {
  std::ifstream in("/proc/self/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

bool closedOnExec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

class FileLockTest : public ::testing::Test {
 protected:
  // Must stay declared before path_, whose initialiser uses it.
  TemporaryDirectory directory_;
  std::string path_ = directory_.file("FILMS.DAT");
};

TEST_F(FileLockTest, CreatesAMissingFileEmptyAndKeepsTheFileAsItIs) {
  // The lock is a temporary that is released at the end of this statement; otherwise the second
  // take on the same file would be refused.
  EXPECT_TRUE(FileLock::take(path_).has_value());
  EXPECT_EQ(std::filesystem::file_size(path_), 0u);
  writeFileBytes(path_, "entries");
  EXPECT_TRUE(FileLock::take(path_).has_value());
  EXPECT_EQ(testing::fileBytes(path_), "entries");
}

TEST_F(FileLockTest, OneDescriptorAtATimeHoldsAFile) {
  std::optional<FileLock> first = FileLock::take(path_);
  ASSERT_TRUE(first);
  EXPECT_FALSE(FileLock::take(path_)) << "another open in the same process";
  EXPECT_TRUE(FileLock::take(directory_.file("TAPES.DAT"))) << "another file";
  first.reset();
  EXPECT_TRUE(FileLock::take(path_)) << "released with its holder";
}

TEST_F(FileLockTest, AnotherProcessIsRefusedTheLockUntilTheHolderEnds) {
  LockingProcess other(path_);
  ASSERT_TRUE(other.took());
  EXPECT_FALSE(FileLock::take(path_));
  other.end();
  EXPECT_TRUE(FileLock::take(path_));
}

TEST_F(FileLockTest, AFileThatMayOnlyBeReadIsLockedAllTheSame) {
  writeFileBytes(path_, "entries");
  // An ordinary user can now open the file only for reading, so take must do without write access.
  // The second take being refused shows that the lock still excludes others.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read);
  std::optional<FileLock> lock = FileLock::take(path_);
  ASSERT_TRUE(lock);
  EXPECT_FALSE(FileLock::take(path_));
}

TEST_F(FileLockTest, AFileThatCannotBeOpenedRaisesItsCode) {
  std::filesystem::create_directory(directory_.file("TAPES.DAT"));
  EXPECT_EQ(raisedCode([&] { FileLock::take(directory_.file("TAPES.DAT")); }), errorcode::PathFileAccess);
  EXPECT_EQ(raisedCode([&] { FileLock::take(directory_.file("gone/FILMS.DAT")); }), errorcode::PathNotFound);
}

TEST_F(FileLockTest, HoldsTellsTheFileByDeviceAndInode) {
  std::optional<FileLock> lock = FileLock::take(path_);
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock->holds(path_));
  std::filesystem::create_symlink(path_, directory_.file("films.dat"));
  EXPECT_TRUE(lock->holds(directory_.file("films.dat"))) << "another name of the same file";
  writeFileBytes(directory_.file("TAPES.DAT"), "");
  EXPECT_FALSE(lock->holds(directory_.file("TAPES.DAT")));
  EXPECT_FALSE(lock->holds(directory_.file("MISSING.DAT")));
  // The name now leads to another inode, while the lock stays on the old file, which has lost its
  // name. Comparing names alone would miss this.
  std::filesystem::rename(directory_.file("TAPES.DAT"), path_);
  EXPECT_FALSE(lock->holds(path_)) << "a file put in the place of the locked one";
}

// What an exec does to the chained program: the descriptor, and with it the lock, outlives its first holder.
TEST_F(FileLockTest, AnInheritedDescriptorKeepsTheLockItsHolderHandedOn) {
  std::optional<FileLock> holder = FileLock::take(path_);
  ASSERT_TRUE(holder);
  // dup gives a second descriptor for the same open file, so it shares the lock. It also comes
  // without FD_CLOEXEC, so the check below proves that inherit set the flag.
  std::optional<FileLock> heir = FileLock::inherit(::dup(holder->descriptor()));
  ASSERT_TRUE(heir);
  EXPECT_TRUE(closedOnExec(heir->descriptor())) << "handed on once, not to every program started later";
  holder.reset();
  EXPECT_TRUE(heir->holds(path_));
  EXPECT_FALSE(FileLock::take(path_));
}

TEST_F(FileLockTest, AnInheritedDescriptorWithoutTheLockHoldsOnlyWhatIsFree) {
  // A plain open takes no lock, and inherit accepts the descriptor without taking one either, or
  // the other process below could not get it.
  const int unlocked = ::open(path_.c_str(), O_RDONLY | O_CREAT, 0666);
  std::optional<FileLock> heir = FileLock::inherit(unlocked);
  ASSERT_TRUE(heir);
  {
    LockingProcess other(path_);
    ASSERT_TRUE(other.took());
    EXPECT_FALSE(heir->holds(path_)) << "another program took the file";
  }
  // With the other process gone, holds takes the free lock itself: the descriptor had none before,
  // yet the take below is refused.
  EXPECT_TRUE(heir->holds(path_));
  EXPECT_FALSE(FileLock::take(path_));
}

TEST_F(FileLockTest, OnlyAnOpenRegularFileIsInherited) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const int directoryFd = ::open(directory_.path().c_str(), O_RDONLY | O_DIRECTORY);
  // Closed again at once, this leaves a number that stands for no open file.
  const int closed = ::open(path_.c_str(), O_RDONLY | O_CREAT, 0666);
  ::close(closed);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, pipeEnds[0], directoryFd, closed, -1}) {
    EXPECT_FALSE(FileLock::inherit(fd)) << fd;
  }
  // A result of 0 means still open and with FD_CLOEXEC not set; a closed descriptor would give -1.
  EXPECT_EQ(::fcntl(pipeEnds[0], F_GETFD), 0) << "a descriptor not taken over is left alone";
  for (const int fd : {pipeEnds[0], pipeEnds[1], directoryFd}) ::close(fd);
}

TEST_F(FileLockTest, TheHolderIsTheProcessThatTookTheLock) {
  writeFileBytes(path_, "");
  EXPECT_FALSE(lockHolderOf(path_)) << "nobody";
  EXPECT_FALSE(lockHolderOf(directory_.file("MISSING.DAT")));
  {
    // The block frees this lock before LockingProcess asks for the same file, which would
    // otherwise be refused.
    std::optional<FileLock> own = FileLock::take(path_);
    const std::optional<LockHolder> holder = lockHolderOf(path_);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->processId, ::getpid());
    EXPECT_EQ(holder->program, ownProgramName());
  }
  LockingProcess other(path_);
  ASSERT_TRUE(other.took());
  const std::optional<LockHolder> holder = lockHolderOf(path_);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->processId, other.pid());
  writeFileBytes(directory_.file("TAPES.DAT"), "");
  EXPECT_FALSE(lockHolderOf(directory_.file("TAPES.DAT"))) << "a lock on another file";
}

}  // namespace
}  // namespace kornix::platform
