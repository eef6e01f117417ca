#include "utility/reindex.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

#include "catalog/catalog_record.h"
#include "catalog/level.h"
#include "index/index_keys.h"
#include "ndx/bulk_build.h"
#include "ndx/index_engine.h"
#include "utility/catalog_in_use.h"
#include "utility/durable_file.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

constexpr int Members = index::IndexSet::Members;
constexpr const char* Expressions[Members] = {"TITLE", "STARS", "DIRECTOR"};
constexpr auto ProgressInterval = std::chrono::milliseconds(100);
constexpr std::uint32_t RecordsBetweenReports = 4096;

// Kept compact: a rebuild holds every key in memory, 44 bytes each.
struct KeyEntry {
  std::array<char, index::IndexSet::KeyLength> key;
  std::int32_t record;

  std::string_view keyText() const { return {key.data(), key.size()}; }
};

// Keys compare as unsigned bytes, as the index orders them; equal keys stand in entry order.
bool inIndexOrder(const KeyEntry& a, const KeyEntry& b) {
  const int order = std::memcmp(a.key.data(), b.key.data(), a.key.size());
  return order < 0 || (order == 0 && a.record < b.record);
}

bool indexedStatus(int status) { return status == catalog::entrystatus::InUse || status == catalog::entrystatus::Deleted; }

// One member's build: its keys, then its file under the temporary name.
struct MemberBuild {
  std::string fileName;
  std::string path;
  std::vector<KeyEntry> keys;
  std::atomic<std::uint64_t> written{0};
  int status = ndx::status::Ok;
  std::exception_ptr failure;

  void build(int member) {
    try {
      std::sort(keys.begin(), keys.end(), inIndexOrder);
      ndx::IndexLayout layout;
      layout.keyLength = index::IndexSet::KeyLength;
      layout.expression = Expressions[member - 1];
      ndx::BulkBuilder builder(temporaryNameFor(path).string(), layout);
      for (std::size_t i = 0; i < keys.size() && status == ndx::status::Ok; ++i) {
        status = builder.add(keys[i].keyText(), keys[i].record);
        if (i % RecordsBetweenReports == 0) written.store(i, std::memory_order_relaxed);
      }
      if (status == ndx::status::Ok) status = builder.finish();
      if (status == ndx::status::Ok) syncFile(temporaryNameFor(path));
      written.store(keys.size(), std::memory_order_relaxed);
    } catch (const std::bad_alloc&) {
      status = ndx::status::NoMemory;
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

void readKeys(catalog::DataFiles& data, std::array<MemberBuild, Members>& members, std::uint64_t total,
              const ProgressReport& progress) {
  const std::uint32_t records = data.recordCount();
  auto lastReport = std::chrono::steady_clock::now();
  for (std::uint32_t entry = 1; entry <= records; ++entry) {
    const catalog::CatalogRecord record = data.read(entry);
    if (indexedStatus(record.status())) {
      for (int member = 1; member <= Members; ++member) {
        const std::string key = record.field(index::keyField(member));
        if (index::isBlankKey(key)) continue;
        KeyEntry& added = members[static_cast<std::size_t>(member - 1)].keys.emplace_back();
        std::copy_n(key.begin(), added.key.size(), added.key.begin());
        added.record = static_cast<std::int32_t>(entry);
      }
    }
    if (progress && entry % RecordsBetweenReports == 0 &&
        std::chrono::steady_clock::now() - lastReport >= ProgressInterval) {
      progress(entry, total);
      lastReport = std::chrono::steady_clock::now();
    }
  }
}

// Builds the three members side by side, reporting progress from this thread until they are done.
void buildMembers(std::array<MemberBuild, Members>& members, std::uint64_t records, std::uint64_t total,
                  const ProgressReport& progress) {
  std::array<std::thread, Members> threads;
  std::atomic<int> running{Members};
  for (int member = 1; member <= Members; ++member) {
    threads[static_cast<std::size_t>(member - 1)] = std::thread([&members, &running, member] {
      members[static_cast<std::size_t>(member - 1)].build(member);
      running.fetch_sub(1);
    });
  }
  std::uint64_t keys = 0;
  for (const MemberBuild& build : members) keys += build.keys.size();
  while (progress && running.load() > 0) {
    std::this_thread::sleep_for(ProgressInterval);
    std::uint64_t written = 0;
    for (const MemberBuild& build : members) written += build.written.load(std::memory_order_relaxed);
    progress(records + (keys == 0 ? records : written * records / keys), total);
  }
  for (std::thread& thread : threads) thread.join();
}

void removeTemporaries(const std::array<MemberBuild, Members>& members) {
  for (const MemberBuild& build : members) std::remove(temporaryNameFor(build.path).c_str());
}

}  // namespace

ReindexResult reindexCatalog(const console::DriveMap& drives, const ProgressReport& progress) {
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
  ReindexResult result;
  {
    catalog::DataFiles data;
    onFile(where.names.dataFile, [&] {
      data.open(where.names, catalog::CollectorLevel, drives);
      result.records = data.recordCount();
      readKeys(data, members, std::uint64_t{result.records} * 2, progress);
    });
  }
  const std::uint64_t total = std::uint64_t{result.records} * 2;
  buildMembers(members, result.records, total, progress);

  for (const MemberBuild& build : members) {
    if (build.failure || build.status != ndx::status::Ok) {
      removeTemporaries(members);
      if (build.failure) {
        try {
          std::rethrow_exception(build.failure);
        } catch (const console::PlatformError& error) {
          throw UtilityError(build.fileName + ": " + platformFailureText(error.code()));
        }
      }
      throw UtilityError(build.fileName + ": could not be written: " + indexStatusText(build.status));
    }
  }
  for (std::size_t k = 0; k < members.size(); ++k) {
    onFile(members[k].fileName, [&] { renameDurably(temporaryNameFor(members[k].path), members[k].path); });
    result.indexes[k] = {members[k].fileName, members[k].keys.size()};
  }
  if (progress) progress(total, total);
  return result;
}

}  // namespace kornix::utility
