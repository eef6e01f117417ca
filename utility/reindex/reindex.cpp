#include "utility/reindex/reindex.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "catalog/catalog_record.h"
#include "catalog/entry_number.h"
#include "catalog/level.h"
#include "index/index_keys.h"
#include "ndx/bulk_build.h"
#include "ndx/index_engine.h"
#include "platform/directory_sync.h"
#include "platform/side_by_side.h"
#include "platform/sorted_runs.h"
#include "store/index_file_build.h"
#include "store/sortable_key.h"
#include "utility/catalog_in_use.h"
#include "utility/reindex/grouped_merge.h"
#include "utility/reindex/replaced_file.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

constexpr int Members = index::IndexSet::Members;
constexpr auto ProgressInterval = std::chrono::milliseconds(100);
constexpr std::uint32_t RecordsBetweenReports = 4096;
// The data file is read in parts side by side, each part's keys sorted by its reader, by as many threads as the
// machine runs at once, within these bounds.
constexpr std::uint32_t FewestReaders = 4;
constexpr std::uint32_t MostReaders = 16;

std::uint32_t readingThreads() {
  return std::clamp<std::uint32_t>(std::thread::hardware_concurrency(), FewestReaders, MostReaders);
}

// The runs of a member are read back through buffers that share this many bytes.
constexpr std::size_t MergeBufferBytes = 8u << 20;
// The sorted parts are merged this many to a thread (with the runs of the same parts of the stretches spilled),
// and the merges of these merged, so that no one thread compares a key with many others.
constexpr std::size_t PartsMergedTogether = 4;

// The keys of one member: room for one per record of a stretch of the data file, filled by the readers part by
// part, each part sorted where its reader left it. The room is not touched before the readers write it, so the
// threads share the work of the pages.
struct KeyTable {
  std::unique_ptr<store::SortableKey[]> entries;
  std::vector<std::span<const store::SortableKey>> parts;  // in entry order

  store::SortableKey* begin() const { return entries.get(); }
  std::size_t size() const {
    std::size_t keys = 0;
    for (const std::span<const store::SortableKey> part : parts) keys += part.size();
    return keys;
  }
};

// A stretch of the data file's records, first to last.
struct Stretch {
  std::uint32_t first;
  std::uint32_t last;
};

bool indexedStatus(int status) {
  return status == catalog::entrystatus::InUse || status == catalog::entrystatus::Deleted;
}

// Runs the tasks side by side; meanwhile reports progress from this thread as `sample` tells it.
void sideBySide(std::vector<std::function<void()>> tasks, const std::function<std::uint64_t()>& sample,
                std::uint64_t total, const ProgressReport& progress) {
  std::function<void()> report;
  if (progress) report = [&] { progress(sample(), total); };
  platform::runSideBySide(std::move(tasks), ProgressInterval, report);
}

// One part of the data file, read by a thread of its own: the keys of its entries for each member.
struct RangeRead {
  std::uint32_t first = 1;
  std::uint32_t last = 0;
  std::array<store::SortableKey*, Members> out{};  // where its keys go, from the room of its first record on
  std::array<std::size_t, Members> found{};
  std::atomic<std::uint64_t> read{0};

  void run(const catalog::CatalogNames& names, const platform::DriveMap& drives) {
    catalog::DataFiles data;
    data.open(names, catalog::CollectorLevel, drives);
    // The holes of a sparse data file hold only empty records, which have no keys.
    data.forEachStoredEntry(first, last, [&](catalog::EntryNumber entry) {
      const std::span<const std::uint8_t> bytes = data.viewDat(entry);
      if (indexedStatus(catalog::statusOf(bytes))) {
        const std::array<std::string_view, Members> keys = index::keysOfRecord(bytes);
        for (std::size_t k = 0; k < keys.size(); ++k) {
          if (!index::isBlankKey(keys[k])) out[k][found[k]++] = store::SortableKey::of(keys[k], entry);
        }
      }
      if ((entry - first) % RecordsBetweenReports == 0) read.store(entry - first, std::memory_order_relaxed);
    });
    for (std::size_t k = 0; k < out.size(); ++k) std::sort(out[k], out[k] + found[k], store::inIndexOrder);
    read.store(last - first + 1, std::memory_order_relaxed);
  }
};

// One member's build: its keys sorted, then its file under a temporary name of the program's own, made durable. A catalogue whose
// keys do not fit in the memory of a rebuild is read a stretch at a time; the sorted keys of every stretch but
// the last go to runs on disk, which the build merges with the last stretch's. The parts a thread merges
// together (PartsMergedTogether of them) have a file of runs of their own, so that the runs are written side by
// side and each such thread reads those of its parts.
struct MemberBuild {
  using Runs = platform::SortedRuns<store::SortableKey>;
  using Merge = GroupedMerge<store::SortableKey, store::InIndexOrder>;
  using Parts = std::span<const std::span<const store::SortableKey>>;

  std::string fileName;
  std::string path;
  KeyTable keys;
  std::vector<std::unique_ptr<Runs>> runs;  // by group of parts
  std::vector<std::exception_ptr> spillFailures;  // by group of parts
  std::atomic<std::uint64_t> written{0};
  int status = ndx::status::Ok;
  std::exception_ptr failure;
  std::optional<store::IndexFileBuild> file;

  std::size_t keyCount() const {
    std::size_t count = keys.size();
    for (const std::unique_ptr<Runs>& group : runs) count += group ? group->values() : 0;
    return count;
  }

  static std::size_t groupsOf(std::size_t parts) { return (parts + PartsMergedTogether - 1) / PartsMergedTogether; }
  static Parts partsOfGroup(const std::vector<std::span<const store::SortableKey>>& parts, std::size_t group) {
    const std::size_t first = std::min(parts.size(), group * PartsMergedTogether);
    return Parts(parts).subspan(first, std::min(PartsMergedTogether, parts.size() - first));
  }

  // The tasks that write the sorted parts of the stretch read as runs, to make room for the next stretch, each
  // group's to its file; endSpill() after them.
  void addSpills(const std::string& directory, std::vector<std::function<void()>>& tasks) {
    const std::size_t groups = groupsOf(keys.parts.size());
    if (runs.size() < groups) runs.resize(groups);
    spillFailures.assign(groups, nullptr);
    for (std::size_t group = 0; group < groups; ++group) {
      tasks.push_back([this, &directory, group] {
        try {
          if (!runs[group]) runs[group] = std::make_unique<Runs>(directory, "the keys of " + fileName);
          for (const std::span<const store::SortableKey> part : partsOfGroup(keys.parts, group)) runs[group]->add(part);
        } catch (...) {
          spillFailures[group] = std::current_exception();
        }
      });
    }
  }
  void endSpill() {
    keys.parts.clear();
    for (const std::exception_ptr& spillFailure : spillFailures) {
      if (spillFailure && !failure) failure = spillFailure;
    }
  }

  // The keys in groups merged side by side: the parts in memory a few at a time, each group with its runs.
  std::vector<Merge::Group> mergeGroups(const std::vector<std::span<const store::SortableKey>>& parts) {
    std::vector<Merge::Group> groups;
    const std::size_t bufferBytes = MergeBufferBytes / std::max<std::size_t>(1, runs.size());
    for (std::size_t group = 0; group < std::max(runs.size(), groupsOf(parts.size())); ++group) {
      const Parts together = partsOfGroup(parts, group);
      if (group < runs.size() && runs[group]) {
        groups.push_back(Merge::groupOf(std::make_shared<Runs::Merge<store::InIndexOrder>>(
            *runs[group], together, store::inIndexOrder, bufferBytes)));
      } else {
        groups.push_back(Merge::groupOf(std::make_shared<platform::PartsMerge<store::SortableKey, store::InIndexOrder>>(
            together, store::inIndexOrder)));
      }
    }
    return groups;
  }

  void build(int member) {
    try {
      file.emplace(path, member);
      std::size_t added = 0;
      // Up to the first key that fails.
      Merge(mergeGroups(keys.parts), store::inIndexOrder).give([&](const store::SortableKey& entry) {
        status = file->add(entry);
        if (added++ % RecordsBetweenReports == 0) written.store(added, std::memory_order_relaxed);
        return status == ndx::status::Ok;
      });
      if (status == ndx::status::Ok) status = file->finish();
      written.store(keyCount(), std::memory_order_relaxed);
    } catch (const std::bad_alloc&) {
      status = ndx::status::NoMemory;
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

[[noreturn]] void raiseFailure(const MemberBuild& build) {
  if (build.failure) {
    try {
      std::rethrow_exception(build.failure);
    } catch (const platform::PlatformError& error) {
      throw UtilityError(build.fileName + ": " + platformFailureText(error.code()));
    }
  }
  throw UtilityError(build.fileName + ": could not be written: " + indexStatusText(build.status));
}

// Reads the keys of the entries of one stretch of the data file, split among threads, into the members' empty
// key tables; each member's sorted parts of the stretch stand in entry order.
void readKeys(const CatalogInUse& where, const platform::DriveMap& drives, Stretch stretch,
              std::array<MemberBuild, Members>& members, std::uint64_t total, const ProgressReport& progress) {
  const std::uint32_t records = stretch.last - stretch.first + 1;
  const std::uint32_t readers = records < 4 * RecordsBetweenReports ? 1 : readingThreads();
  std::vector<RangeRead> ranges(readers);
  std::vector<std::function<void()>> tasks;
  for (std::uint32_t i = 0; i < readers; ++i) {
    ranges[i].first = stretch.first + static_cast<std::uint32_t>(std::uint64_t{records} * i / readers);
    ranges[i].last = stretch.first + static_cast<std::uint32_t>(std::uint64_t{records} * (i + 1) / readers) - 1;
    for (std::size_t k = 0; k < members.size(); ++k) {
      ranges[i].out[k] = members[k].keys.begin() + (ranges[i].first - stretch.first);
    }
    tasks.push_back([&range = ranges[i], &where, &drives] { range.run(where.names, drives); });
  }
  sideBySide(std::move(tasks), [&ranges, &stretch] {
    std::uint64_t read = stretch.first - 1;
    for (const RangeRead& range : ranges) read += range.read.load(std::memory_order_relaxed);
    return read;
  }, total, progress);
  for (std::size_t k = 0; k < members.size(); ++k) {
    for (const RangeRead& range : ranges) members[k].keys.parts.emplace_back(range.out[k], range.found[k]);
  }
}

// Reads the keys of the whole data file a stretch at a time, each stretch but the last spilled to runs.
void readAllKeys(const CatalogInUse& where, const platform::DriveMap& drives, std::uint32_t records,
                 std::uint32_t recordsInMemory, std::array<MemberBuild, Members>& members, std::uint64_t total,
                 const ProgressReport& progress) {
  const std::uint32_t stretchRecords = std::max<std::uint32_t>(1, std::min(records, recordsInMemory));
  for (MemberBuild& member : members)
    member.keys.entries = std::make_unique_for_overwrite<store::SortableKey[]>(stretchRecords);
  const std::string directory = platform::directoryOf(members.front().path);
  for (std::uint32_t first = 1; first <= records; first += stretchRecords) {
    if (first > 1) {
      std::vector<std::function<void()>> spills;
      for (MemberBuild& member : members) member.addSpills(directory, spills);
      sideBySide(std::move(spills), [] { return std::uint64_t{0}; }, total, {});
      for (MemberBuild& member : members) member.endSpill();
      for (const MemberBuild& member : members) {
        if (member.failure) raiseFailure(member);
      }
    }
    const Stretch stretch{
        first, static_cast<std::uint32_t>(std::min<std::uint64_t>(records, std::uint64_t{first} + stretchRecords - 1))};
    readKeys(where, drives, stretch, members, total, progress);
    if (stretch.last == records) break;
  }
}

// Builds the three members side by side.
void buildMembers(std::array<MemberBuild, Members>& members, std::uint64_t records, std::uint64_t total,
                  const ProgressReport& progress) {
  std::vector<std::function<void()>> tasks;
  for (int member = 1; member <= Members; ++member) {
    tasks.push_back([&members, member] { members[static_cast<std::size_t>(member - 1)].build(member); });
  }
  std::uint64_t keys = 0;
  for (const MemberBuild& build : members) keys += build.keyCount();
  sideBySide(std::move(tasks), [&] {
    std::uint64_t written = 0;
    for (const MemberBuild& build : members) written += build.written.load(std::memory_order_relaxed);
    return records + (keys == 0 ? records : written * records / keys);
  }, total, progress);
}

}  // namespace

ReindexResult reindexCatalog(const platform::DriveMap& drives, const ProgressReport& progress,
                             std::uint32_t recordsInMemory) {
  const CatalogInUse where = catalogInUse(readSettings(drives));
  if (where.numberInName) {
    throw UtilityError(where.dataFileName + ": numbers may not be used in a file name, so it has no indexes");
  }
  if (!where.exists(drives)) throw UtilityError(noCatalogMessage(where));

  std::array<MemberBuild, Members> members;
  for (std::size_t k = 0; k < members.size(); ++k) {
    members[k].fileName = where.indexFiles[k];
    members[k].path = where.path(drives, where.indexFiles[k]);
  }
  // The old files' pages go while the data file is read.
  std::array<std::optional<ReplacedFile>, Members> replaced;
  for (std::size_t k = 0; k < members.size(); ++k) replaced[k].emplace(members[k].path);
  std::jthread dropCaches([&replaced] {
    for (const std::optional<ReplacedFile>& file : replaced) file->dropCachedPages();
  });
  ReindexResult result;
  onFile(where.names.dataFile, [&] {
    catalog::DataFiles data;
    data.open(where.names, catalog::CollectorLevel, drives);
    // Records behind the highest entry number are no entries of the catalogue (nor record numbers of an index).
    result.records = std::min(data.recordCount(), catalog::HighestEntryNumber);
  });
  const std::uint64_t total = std::uint64_t{result.records} * 2;
  onFile(where.names.dataFile,
         [&] { readAllKeys(where, drives, result.records, recordsInMemory, members, total, progress); });
  buildMembers(members, result.records, total, progress);

  for (const MemberBuild& build : members) {
    if (build.failure || build.status != ndx::status::Ok) {
      raiseFailure(build);
    }
  }
  for (std::size_t k = 0; k < members.size(); ++k) {
    onFile(members[k].fileName, [&] { members[k].file->install(); });
    result.indexes[k] = {members[k].fileName, members[k].keyCount()};
  }
  dropCaches.join();  // before a file it drops is let go of
  std::vector<std::function<void()>> lettingGo;
  for (std::optional<ReplacedFile>& file : replaced) lettingGo.push_back([&file] { file->letGo(); });
  platform::runSideBySide(std::move(lettingGo));
  onFile(members.front().fileName, [&] { platform::syncDirectory(platform::directoryOf(members.front().path)); });
  if (progress) progress(total, total);
  return result;
}

}  // namespace kornix::utility
