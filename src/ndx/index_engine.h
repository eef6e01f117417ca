#pragma once

// The .NDX engine: reads and writes dBASE index files, a library of its own that knows nothing of the
// catalogue. Uses nothing else of the program.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kornix::ndx {

// Statuses of the index operations.
namespace status {
inline constexpr int Ok = 0;
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpen = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int BadName = 102;
inline constexpr int NotOpen = 104;
inline constexpr int NegativeRecord = 113;
inline constexpr int BadMode = 117;
inline constexpr int NotAnIndex = 120;
inline constexpr int KeyNotFound = 122;
inline constexpr int NoMoreEntries = 123;
inline constexpr int DuplicateKey = 124;
inline constexpr int WrongKeyLength = 125;
inline constexpr int NoMemory = 126;
}  // namespace status

// Modes of IndexEngine::step.
namespace stepmode {
inline constexpr int First = -2;
inline constexpr int Previous = -1;
inline constexpr int Find = 0;
inline constexpr int Next = 1;
inline constexpr int Last = 2;
}  // namespace stepmode

inline constexpr int MaxOpenIndexes = 25;

// What an index file's header says.
struct IndexHeader {
  std::uint32_t rootPage = 0;
  std::uint32_t totalPages = 0;
  int keyLength = 0;
  int keysPerPage = 0;
  int keyType = 0;  // 0 character, 1 numeric (8-byte IEEE double)
  bool unique = false;
  std::string expression;
};

// Maps the name an index is opened under (blanks dropped, upper case, ".NDX" added) to a path of this system.
// Returns status::Ok and sets `path`, or the status to answer (status::PathNotFound for a missing drive or
// directory, status::BadName for a name that cannot be a file).
using PathResolver = std::function<int(const std::string& name, std::string& path)>;

// Writes `size` bytes at `offset` of the open file `fd` as pwrite(2) does, answering the bytes written or -1
// with errno set. The engine writes its pages through ::pwrite; a test puts a failing writer in its place.
using PageWriter = std::function<ssize_t(int fd, const void* bytes, std::size_t size, off_t offset)>;

// A page that a write-back overwrites, as the file holds it before.
struct OriginalPage {
  std::uint32_t number;
  std::span<const std::uint8_t> bytes;  // the page's 512 bytes
};

// Told before a write-back's first write what it overwrites in the index file at `path` (as it was opened):
// the file's size, and the pages within it that it writes, page 0 (the header) among them when it changes.
// Answers 0, or an errno that stops the write-back before its first write: the operation then answers the
// status for it, with the file as it was.
using WriteBackObserver =
    std::function<int(const std::string& path, std::uint64_t sizeBefore, std::span<const OriginalPage> pages)>;

// dBASE III .NDX index files, up to 25 open at once, each known by a handle from 1 to 25 (0: not open).
// Every operation answers with a status (namespace status). Changed pages and the header are written back at
// the end of each add and delete (unless write-backs are held, see holdWriteBacks), so a program that ends
// between operations leaves a valid file; an add or delete whose write-back fails (a full disk, a short write)
// answers its status with the file as it was.
class IndexEngine {
 public:
  explicit IndexEngine(PathResolver resolver = {}, PageWriter writer = {});
  ~IndexEngine();  // closes every open index
  IndexEngine(const IndexEngine&) = delete;
  IndexEngine& operator=(const IndexEngine&) = delete;

  // Opens an existing index file for reading and writing. Blanks are dropped from the name, letters upper-cased
  // and ".NDX" appended when the name holds no "."; 1 to 127 characters, else 102. Sets `handle` (0 when the
  // open fails) and, when given, `header`.
  int open(std::string_view name, int& handle, IndexHeader* header = nullptr);
  // Writes back what changed and closes; `handle` becomes 0. 104 when it was not open. Write-backs still held
  // are dropped with it.
  int close(int& handle);
  // The key must have exactly the index's key length (125 otherwise). The entry goes behind all entries with an
  // equal key. 113 for a negative record number, 124 for a key already in a unique index.
  int add(int handle, std::string_view key, std::int32_t record);
  // Removes the entry with this key and record number; 122 when there is none.
  int remove(int handle, std::string_view key, std::int32_t record);
  // Steps by `mode` (namespace stepmode). On success `key` receives the entry's whole key and `record` its
  // record number; on failure both keep their values. Find: the first entry whose key begins with `key`,
  // compared over the length of `key`; an empty key finds the first entry; 122 when none.
  int step(int handle, std::string& key, std::int32_t& record, int mode);

  // From now on every write-back of every index tells `observer` first (none: nobody is told).
  void observeWriteBacks(WriteBackObserver observer);
  // While on, the write-backs of every index (those open and those opened meanwhile) wait, their observer told
  // as ever, until writeHeldBacks(); an operation meanwhile sees what they hold. Turned off with writes still
  // waiting, those are dropped and their index closed: its file is what the observer was told to put back.
  void holdWriteBacks(bool on);
  bool isOpen(int handle) const;
  // Writes what waits, index by index: 0 or the errno of the first failure, `failed` the handle of its index.
  int writeHeldBacks(int& failed);
  // Makes what was written to the index durable (fdatasync), when anything was written since the last sync.
  // Answers 0, the errno of the failure, or EBADF when it is not open.
  int sync(int handle);
  // Hands what was written to the index to the disk without waiting (see PageFile::startSync).
  void startSync(int handle) noexcept;

  // Page reads from the file since the engine was made (for benchmarks and tests).
  std::uint64_t pageReads() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kornix::ndx
