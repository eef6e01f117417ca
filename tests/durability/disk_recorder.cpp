// The C library's file calls, interposed: the test program defines them, so every call the program's own code
// makes reaches these first, and they reach the C library's through dlsym(RTLD_NEXT).
#undef _FORTIFY_SOURCE
#include "durability/disk_recorder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

namespace kornix::testing {
namespace {

// The state shared by the interposed calls and DiskRecorder's methods. The lock guards the other
// fields, and calls are added to `ops` only while `directory` is set.
struct Recording {
  std::mutex lock;
  std::optional<std::filesystem::path> directory;
  bool quiet = false;
  std::vector<DiskOp> ops;
  std::string failAfterRemoving;  // the name whose removal makes directory flushes fail
  int flushError = 0;
  bool flushesFail = false;
};

Recording& recording() {
  static Recording* theRecording = new Recording;  // outlives every static that may write a file at exit
  return *theRecording;
}

template <typename Function>
Function real(const char* name) {
  // RTLD_NEXT looks past the test program's own definition, so a wrapper does not end up calling
  // itself.
  void* found = ::dlsym(RTLD_NEXT, name);
  if (!found) {
    std::fprintf(stderr, "disk recorder: no %s in the C library\n", name);
    std::abort();
  }
  return reinterpret_cast<Function>(found);
}

// A real flush is left out while a directory is recorded or quiet is on, as recordedSync then
// answers 0 itself. This takes the lock, which is not recursive, so it must not be called with the
// lock held.
bool flushing() {
  Recording& r = recording();
  std::lock_guard guard(r.lock);
  return !r.quiet && !r.directory;
}

// The name of `path` when it lies in the directory recorded.
std::optional<std::string> watchedName(const std::filesystem::path& path) {
  // Reads the shared state without locking, so the caller holds the lock. Only direct children
  // count: with /tmp/a recorded, /tmp/a/x gives "x" and /tmp/a/b/x gives nothing.
  Recording& r = recording();
  if (!r.directory) return std::nullopt;
  const std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
  if (absolute.parent_path() != *r.directory) return std::nullopt;
  return absolute.filename().string();
}

// Linux shows the path of an open descriptor as a link under /proc/self/fd, which gives calls that
// have only a descriptor a file name to record.
std::optional<std::filesystem::path> pathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const int saved = errno;
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  // The wrappers get here after the real call, so the caller must not find errno changed by this
  // lookup.
  errno = saved;
  if (length <= 0) return std::nullopt;
  // readlink does not end the text with a null character, so its length is passed on.
  return std::filesystem::path(std::string(target, static_cast<std::size_t>(length)));
}

bool isDirectory(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

// Does not lock: the caller already holds the lock, and locking again here would hang.
void add(DiskOp op) {
  Recording& r = recording();
  r.ops.push_back(std::move(op));
}

// Records the call on `fd` when it is a file of the directory recorded.
template <typename MakeOp>
void recordOn(int fd, MakeOp makeOp) {
  Recording& r = recording();
  // Held from the look at `directory` until the call is added, so recording cannot stop in
  // between. makeOp runs under it and must not take the lock itself.
  std::lock_guard guard(r.lock);
  if (!r.directory) return;
  const std::optional<std::filesystem::path> path = pathOf(fd);
  if (!path) return;
  if (isDirectory(fd)) {
    // A flush of the recorded directory itself makes its names last, so it is kept as a kind of
    // its own; flushes of other directories are passed over.
    if (std::filesystem::absolute(*path).lexically_normal() == *r.directory) {
      add({.kind = DiskOp::Kind::SyncDirectory, .name = {}, .to = {}, .offset = 0, .bytes = {}});
    }
    return;
  }
  // makeOp runs only for a watched file, so the bytes of other writes are not copied.
  if (const std::optional<std::string> name = watchedName(*path)) add(makeOp(*name));
}

// The caller leaves the name in `op` empty; it is filled in here once the path proves to be a
// watched one.
void recordByName(const char* path, DiskOp op) {
  Recording& r = recording();
  std::lock_guard guard(r.lock);
  if (const std::optional<std::string> name = watchedName(path)) {
    op.name = *name;
    add(std::move(op));
  }
}

// `name` as a path: relative to the directory open as `directory`, or to the current one.
std::optional<std::filesystem::path> pathAt(int directory, const char* name) {
  // Follows the rule of the *at calls: an absolute name ignores the directory. With /tmp/a open as
  // `directory`, "x" becomes /tmp/a/x.
  if (directory == AT_FDCWD || name[0] == '/') return std::filesystem::path(name);
  const std::optional<std::filesystem::path> place = pathOf(directory);
  if (!place) return std::nullopt;
  return *place / name;
}

// When the directory's descriptor cannot be traced to a path, nothing is recorded.
void recordAt(int directory, const char* name, DiskOp op) {
  const std::optional<std::filesystem::path> path = pathAt(directory, name);
  if (path) recordByName(path->c_str(), std::move(op));
}

// A rename or a link from a name of the directory recorded to another of it; one that leaves it or enters it
// is none the runs make, and ends the test program.
void recordTwoNames(DiskOp::Kind kind, int fromDirectory, const char* from, int toDirectory, const char* to) {
  const std::optional<std::filesystem::path> source = pathAt(fromDirectory, from);
  const std::optional<std::filesystem::path> target = pathAt(toDirectory, to);
  Recording& r = recording();
  std::lock_guard guard(r.lock);
  // Both names are worked out before either is judged, because one name inside and one outside is
  // a different case from two outside.
  const std::optional<std::string> fromName = source ? watchedName(*source) : std::nullopt;
  const std::optional<std::string> toName = target ? watchedName(*target) : std::nullopt;
  if (!fromName && !toName) return;
  if (!fromName || !toName) {
    std::fprintf(stderr, "disk recorder: %s between the directory recorded and another is not modelled\n",
                 kind == DiskOp::Kind::Rename ? "a rename" : "a link");
    std::abort();
  }
  add({.kind = kind, .name = *fromName, .to = *toName, .offset = 0, .bytes = {}});
}

void recordRenameAt(int fromDirectory, const char* from, int toDirectory, const char* to) {
  recordTwoNames(DiskOp::Kind::Rename, fromDirectory, from, toDirectory, to);
}

void recordLinkAt(int fromDirectory, const char* from, int toDirectory, const char* to) {
  recordTwoNames(DiskOp::Kind::Link, fromDirectory, from, toDirectory, to);
}

// A flush of a directory made to fail, after the removal named.
bool failedFlush(int fd) {
  Recording& r = recording();
  std::lock_guard guard(r.lock);
  // Once set, flushesFail holds for every directory flushed, not only the one the file was removed
  // from. Flushes of ordinary files go on as before.
  if (!r.flushesFail || !isDirectory(fd)) return false;
  errno = r.flushError;
  return true;
}

void noteRemoval(const char* path) {
  Recording& r = recording();
  std::lock_guard guard(r.lock);
  // Only the last part of the path is compared, so "VIDEOS.KXJ" matches with or without a
  // directory before it. An empty name switches this off.
  if (!r.failAfterRemoving.empty() && std::filesystem::path(path).filename() == r.failAfterRemoving) {
    r.flushesFail = true;
  }
}

// The common path of fsync and fdatasync. The failure comes first, so a flush made to fail is
// neither recorded nor passed on. Each step takes and releases the lock by itself, so none is
// called with it held.
int recordedSync(int fd, int (*next)(int)) {
  if (failedFlush(fd)) return -1;
  recordOn(fd, [](const std::string& name) {
    return DiskOp{.kind = DiskOp::Kind::Sync, .name = name, .to = {}, .offset = 0, .bytes = {}};
  });
  return flushing() ? next(fd) : 0;
}

}  // namespace

void DiskRecorder::record(const std::filesystem::path& directory) {
  Recording& r = recording();
  std::lock_guard guard(r.lock);
  // Made absolute now, so a later change of the current directory does not move what is watched.
  // It is normalised because watchedName compares it with normalised paths.
  r.directory = std::filesystem::absolute(directory).lexically_normal();
  // A new recording starts empty, even when the last one was not stopped.
  r.ops.clear();
}

std::vector<DiskOp> DiskRecorder::stop() {
  Recording& r = recording();
  std::lock_guard guard(r.lock);
  r.directory.reset();
  // Hands over the calls in the order they were added and leaves an empty list behind.
  return std::exchange(r.ops, {});
}

void DiskRecorder::quiet(bool on) {
  Recording& r = recording();
  std::lock_guard guard(r.lock);
  // Affects flushes alone: while quiet is on, a recording still takes in every call.
  r.quiet = on;
}

void DiskRecorder::failDirectoryFlushesAfterRemoving(const std::string& name, int error) {
  Recording& r = recording();
  std::lock_guard guard(r.lock);
  r.failAfterRemoving = name;
  r.flushError = error;
  // Clears a failure already under way, so a call with an empty name makes directory flushes work
  // again. With a name set, they fail only after its next removal.
  r.flushesFail = false;
}

// Puts a marker without a file name among the recorded calls, at the point in their order where
// this is called.
void DiskRecorder::keyWait() {
  Recording& r = recording();
  std::lock_guard guard(r.lock);
  if (r.directory) add({.kind = DiskOp::Kind::KeyWait, .name = {}, .to = {}, .offset = 0, .bytes = {}});
}

}  // namespace kornix::testing

using kornix::testing::DiskOp;

extern "C" {

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
  // The static keeps the C library's function after the first call, so the lookup is done once.
  // The other wrappers do the same.
  static const auto next = kornix::testing::real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  const ssize_t written = next(fd, bytes, size, offset);
  // Only what was really written is recorded: if 3 of 8 bytes went out, the record holds 3. They
  // are copied because the caller may use its buffer again.
  if (written > 0) {
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    kornix::testing::recordOn(fd, [&](const std::string& name) {
      return DiskOp{.kind = DiskOp::Kind::Write,
                    .name = name,
                    .to = {},
                    .offset = static_cast<std::uint64_t>(offset),
                    .bytes = std::vector<std::uint8_t>(first, first + written)};
    });
  }
  return written;
}

int ftruncate(int fd, off_t length) {
  static const auto next = kornix::testing::real<int (*)(int, off_t)>("ftruncate");
  const int result = next(fd, length);
  if (result == 0) {
    kornix::testing::recordOn(fd, [&](const std::string& name) {
      return DiskOp{.kind = DiskOp::Kind::Truncate,
                    .name = name,
                    .to = {},
                    .offset = static_cast<std::uint64_t>(length),
                    .bytes = {}};
    });
  }
  return result;
}

int fdatasync(int fd) {
  static const auto next = kornix::testing::real<int (*)(int)>("fdatasync");
  // Recorded as the same kind as fsync, so the log does not tell the two apart.
  return kornix::testing::recordedSync(fd, next);
}

int fsync(int fd) {
  static const auto next = kornix::testing::real<int (*)(int)>("fsync");
  return kornix::testing::recordedSync(fd, next);
}

int open(const char* path, int flags, ...) {
  static const auto next = kornix::testing::real<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  // Has to be asked before the open, since afterwards a new file and an old one look the same.
  // Only a file this call made is recorded as a Create.
  const bool existed = (flags & O_CREAT) && ::access(path, F_OK) == 0;
  const int fd = next(path, flags, mode);
  if (fd >= 0 && (flags & O_CREAT) && !existed) {
    kornix::testing::recordByName(path, {.kind = DiskOp::Kind::Create, .name = {}, .to = {}, .offset = 0, .bytes = {}});
  }
  return fd;
}

// The program opens its catalogue's files relative to their directory through the openat2 system call, which
// has no C library function: a file it creates so is recorded here.
long syscall(long number, ...) noexcept {
  static const auto next = kornix::testing::real<long (*)(long, ...)>("syscall");
  va_list arguments;
  va_start(arguments, number);
  long argument[6];
  for (long& each : argument) each = va_arg(arguments, long);
  va_end(arguments);
  // Every other system call goes straight through, unrecorded.
  if (number != SYS_openat2) {
    return next(number, argument[0], argument[1], argument[2], argument[3], argument[4], argument[5]);
  }
  const int directory = static_cast<int>(argument[0]);
  const char* name = reinterpret_cast<const char*>(argument[1]);
  // openat2 takes its flags in a struct, the third argument, and that struct's size as the fourth.
  const bool creating = (reinterpret_cast<const open_how*>(argument[2])->flags & O_CREAT) != 0;
  // A symbolic link at the name counts as existing, even when its target is gone.
  const bool existed = creating && ::faccessat(directory, name, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
  const long fd = next(number, argument[0], argument[1], argument[2], argument[3]);
  if (fd >= 0 && creating && !existed) {
    kornix::testing::recordAt(directory, name,
                              {.kind = DiskOp::Kind::Create, .name = {}, .to = {}, .offset = 0, .bytes = {}});
  }
  return fd;
}

int openat(int directory, const char* name, int flags, ...) {
  static const auto next = kornix::testing::real<int (*)(int, const char*, int, ...)>("openat");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  // The same question as in open, asked relative to `directory`, since the name alone could mean a
  // file elsewhere.
  const bool existed = (flags & O_CREAT) && ::faccessat(directory, name, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
  const int fd = next(directory, name, flags, mode);
  if (fd >= 0 && (flags & O_CREAT) && !existed) {
    kornix::testing::recordAt(directory, name,
                              {.kind = DiskOp::Kind::Create, .name = {}, .to = {}, .offset = 0, .bytes = {}});
  }
  return fd;
}

int unlinkat(int directory, const char* name, int flags) {
  static const auto next = kornix::testing::real<int (*)(int, const char*, int)>("unlinkat");
  const int result = next(directory, name, flags);
  // With AT_REMOVEDIR the call removes a directory, which is not recorded.
  if (result == 0 && (flags & AT_REMOVEDIR) == 0) {
    // Noted only after the removal succeeded, so the flushes that fail are those that follow it.
    kornix::testing::noteRemoval(name);
    kornix::testing::recordAt(directory, name,
                              {.kind = DiskOp::Kind::Unlink, .name = {}, .to = {}, .offset = 0, .bytes = {}});
  }
  return result;
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned int flags) {
  static const auto next =
      kornix::testing::real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  // A recorded rename moves one name to another and cannot express a swap. The check comes before
  // the real call, so the files are still untouched when the program ends.
  if (flags & RENAME_EXCHANGE) {
    std::fprintf(stderr, "disk recorder: renameat2 with RENAME_EXCHANGE is not modelled\n");
    std::abort();
  }
  const int result = next(fromDirectory, from, toDirectory, to, flags);
  // A rename that was refused changed nothing and so leaves no record.
  if (result == 0) kornix::testing::recordRenameAt(fromDirectory, from, toDirectory, to);
  return result;
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  static const auto next = kornix::testing::real<int (*)(int, const char*, int, const char*)>("renameat");
  const int result = next(fromDirectory, from, toDirectory, to);
  if (result == 0) kornix::testing::recordRenameAt(fromDirectory, from, toDirectory, to);
  return result;
}

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
  static const auto next = kornix::testing::real<int (*)(int, const char*, int, const char*, int)>("linkat");
  // The flags reach the C library but are not part of the record, which holds just the two names.
  const int result = next(fromDirectory, from, toDirectory, to, flags);
  if (result == 0) kornix::testing::recordLinkAt(fromDirectory, from, toDirectory, to);
  return result;
}

int link(const char* from, const char* to) {
  static const auto next = kornix::testing::real<int (*)(const char*, const char*)>("link");
  const int result = next(from, to);
  // AT_FDCWD makes pathAt take both names as they stand, so calls with and without directory
  // descriptors share one way of recording.
  if (result == 0) kornix::testing::recordLinkAt(AT_FDCWD, from, AT_FDCWD, to);
  return result;
}

int unlink(const char* path) {
  static const auto next = kornix::testing::real<int (*)(const char*)>("unlink");
  const int result = next(path);
  // A failed removal neither starts the flush failures nor enters the log.
  if (result == 0) kornix::testing::noteRemoval(path);
  if (result == 0) {
    kornix::testing::recordByName(path, {.kind = DiskOp::Kind::Unlink, .name = {}, .to = {}, .offset = 0, .bytes = {}});
  }
  return result;
}

int rename(const char* from, const char* to) {
  static const auto next = kornix::testing::real<int (*)(const char*, const char*)>("rename");
  const int result = next(from, to);
  if (result == 0) kornix::testing::recordRenameAt(AT_FDCWD, from, AT_FDCWD, to);
  return result;
}

}  // extern "C"
