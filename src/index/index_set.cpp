/*
 * Keeps the three index files open in one engine and makes their overwrites wait for the
 * catalogue's journal. During a change the engine holds its write-backs and reports the original
 * pages to the journal; `writeBack` then releases them, and `sync` makes them durable. A handle of
 * 0 marks a member that is not open.
 */
#include "index/index_set.h"

#include <cerrno>

#include "platform/drive_map.h"
#include "platform/named_file.h"
#include "platform/overwrite_keeper.h"
#include "platform/platform_error.h"

namespace kornix::index {

namespace {

ndx::PathResolver resolverFor(const platform::DriveMap& drives) {
  return [&drives](const std::string& name, std::string& path) {
    try {
      path = drives.resolve(name);
      // A link of another user's, a FIFO or a device where an index belongs is never opened.
      platform::refuseUnsafeNamedFile(path);
      return ndx::status::Ok;
    } catch (const platform::PlatformError& error) {
      // The engine is told of a failure by status, not by exception. None of these is
      // `FileNotFound`, the status on which `reopen` turns the index switch off.
      if (error.code() == platform::errorcode::PathFileAccess) return ndx::status::AccessDenied;
      return error.code() == platform::errorcode::BadFileName ? ndx::status::BadName : ndx::status::PathNotFound;
    }
  };
}

}  // namespace

IndexSet::IndexSet(const platform::DriveMap& drives) : engine_(resolverFor(drives)) {}

void IndexSet::journalChangesTo(platform::OverwriteKeeper* journal) {
  engine_.holdWriteBacks(journal != nullptr);
  for (Member& member : members_) {
    // A stale handle would make `allOpen()` count the closed member as open.
    if (!engine_.isOpen(member.handle)) member.handle = 0;  // its write-backs dropped
  }
  if (!journal) return engine_.observeWriteBacks({});
  engine_.observeWriteBacks([journal](const std::string& path, std::uint64_t sizeBefore,
                                      std::span<const ndx::OriginalPage> pages) {
    try {
      journal->keepSize(path, sizeBefore);
      for (const ndx::OriginalPage& page : pages) {
        // Pages count from 0, so page 3 of 512 bytes starts at 1536; multiplying in 64 bits keeps
        // large offsets from overflowing.
        journal->keepBytes(path, std::uint64_t{page.number} * page.bytes.size(), page.bytes);
      }
      return 0;
    } catch (const platform::PlatformError& error) {
      // 0 would tell the engine that the page was kept, so an error without a system code is
      // answered as `EIO`.
      return error.systemError() != 0 ? error.systemError() : EIO;
    }
  });
}

void IndexSet::writeBack() {
  int failed = 0;
  // On an error `failed` receives the handle concerned, which is matched to a member for the file
  // name; the general wording below serves when none matches.
  if (const int error = engine_.writeHeldBacks(failed)) {
    for (const Member& member : members_) {
      if (member.handle == failed) platform::throwErrno(error, "write", member.fileName);
    }
    platform::throwErrno(error, "write", "an index file");
  }
}

void IndexSet::sync() {
  for (const Member& member : members_) {
    if (member.handle == 0) continue;
    if (const int error = engine_.sync(member.handle)) platform::throwErrno(error, "sync", member.fileName);
  }
}

void IndexSet::startSync() noexcept {
  for (const Member& member : members_) {
    if (member.handle != 0) engine_.startSync(member.handle);
  }
}

void IndexSet::close() {
  for (Member& member : members_) {
    engine_.close(member.handle);
    member.handle = 0;
  }
}

IndexSet::Reopened IndexSet::reopen(const std::string& dataFileName, int indexSwitch) {
  // Done before the name is checked, so a refused name also leaves the set closed.
  close();
  const IndexNames names = indexNamesFor(dataFileName);
  if (names.numberInName) return {Outcome::NumberInName, indexSwitch, {}, 0};
  for (int k = 0; k < Members; ++k) {
    Member& member = members_[static_cast<std::size_t>(k)];
    member.fileName = names.names[static_cast<std::size_t>(k)];
    indexStatus = engine_.open(member.fileName, member.handle);
    if (indexStatus == ndx::status::Ok) continue;
    // If the second file is missing, the first stays open; `allOpen()` tells whether the set is
    // complete.
    if (indexStatus == ndx::status::FileNotFound) return {Outcome::Off, 0, {}, 0};
    return {Outcome::Unusable, indexSwitch, member.fileName, indexStatus};
  }
  return {Outcome::Opened, indexSwitch, {}, 0};
}

}  // namespace kornix::index
