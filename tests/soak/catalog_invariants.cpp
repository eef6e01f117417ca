/*
 * Checks the catalogues of the current directory by reading their files directly, and gathers
 * broken rules as a list of problems. Each check makes a fresh checker for each data file; it
 * loads the DAT records first, because the link, count and index checks all go by them. Between
 * checks the watch remembers for each catalogue whether its indexes held every key. That flag and
 * the index switch, read when a turn starts, decide together whether a key now missing is a
 * problem or merely leaves the indexes out of step.
 */
#include "soak/catalog_invariants.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "catalog/catalog_names.h"
#include "catalog/catalog_record.h"
#include "catalog/level.h"
#include "index/index_keys.h"
#include "index/index_set.h"
#include "ndx/ndx_test_support.h"
#include "ndx/tree_check.h"
#include "platform/drive_map.h"
#include "platform/platform_error.h"
#include "platform/record_file.h"
#include "state/settings_file.h"
#include "text/cp437.h"

namespace kornix::testing {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using catalog::entrystatus::Deleted;
using catalog::entrystatus::Empty;
using catalog::entrystatus::InUse;

constexpr int Members = index::IndexSet::Members;
constexpr std::size_t ControlRecordLength = 14;
// Problems of one kind beyond this many in one catalogue are left out: the first ones tell the fault.
constexpr std::size_t ShownPerKind = 5;

// A file that cannot be opened reads as empty, and recordOf then answers zero bytes for any of its
// records.
Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Changes only a to z, whatever the locale; bytes above 127 stay as they are.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCase(std::string text) {
  std::ranges::transform(text, text.begin(), upperAscii);
  return text;
}

// The record `number` (from 1) of a file of `length`-byte records, zero bytes beyond its end.
platform::Record recordOf(const Bytes& file, std::size_t length, std::size_t number) {
  platform::Record record(length);
  const std::size_t start = (number - 1) * length;
  if (start < file.size()) {
    // A record cut short is copied as far as it goes: in a file of 590 bytes with 200 to a record,
    // record 3 starts at 400 and gets 190 bytes.
    const std::size_t available = std::min(length, file.size() - start);
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(start), available, record.bytes().begin());
  }
  return record;
}

// Infinity equals its own floor, so without the isfinite test it would pass as a whole number.
bool isWhole(double value) { return std::isfinite(value) && value >= 0 && std::floor(value) == value; }
// Wider than isEntry: a status word of 7 is reported as a problem, yet the walk in checkCount
// still steps over it as taken.
bool isTaken(int status) { return status >= 1 && status <= 12; }  // as the placing of a new entry reads it
bool isEntry(int status) { return status == InUse || status == Deleted; }

// The data files of the current directory, one per name regardless of letter case (the first in name order,
// the one the program opens).
std::vector<std::string> dataFilesHere() {
  // The directory is read in no particular order. The set sorts the names by their bytes, so of
  // VIDEOS.DAT and videos.dat the one in capitals comes first and is kept below.
  std::set<std::string> names;
  for (const auto& file : fs::directory_iterator(".")) {
    const std::string name = file.path().filename().string();
    if (file.is_regular_file() && name.size() > 4 && upperCase(name.substr(name.size() - 4)) == ".DAT") {
      names.insert(name);
    }
  }
  std::vector<std::string> distinct;
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (seen.insert(upperCase(name)).second) distinct.push_back(name);
  }
  return distinct;
}

// Without a settings file the switch counts as off. Otherwise it is the integer at the start of
// the second record, and only 1 means on.
bool indexSwitchOn() {
  const std::string path = platform::DriveMap().resolve(state::SettingsFile::FileName);
  if (!fs::exists(path)) return false;
  return recordOf(readBytes(path), state::SettingsFile::RecordLength, 2).integer(0) == 1;
}

// One catalogue checked against the rules, its problems added to a list.
class CatalogueCheck {
 public:
  // The problem list is held by reference and must outlive the checker. Call checkData before
  // checkIndexes: with no records loaded, no key would be looked for and incomplete indexes could
  // pass as in step.
  CatalogueCheck(std::string dataFile, catalog::CatalogNames names, std::vector<Problem>& problems)
      : dataFile_(std::move(dataFile)), names_(std::move(names)), problems_(problems) {}

  void checkData() {
    const Bytes dat = readBytes(dataFile_);
    // Rounds up so that a cut last record is examined too: 590 bytes give (590 + 199) / 200 = 3
    // records.
    records_ = (dat.size() + catalog::DatRecordLength - 1) / catalog::DatRecordLength;
    entries_.reserve(records_);
    for (std::size_t number = 1; number <= records_; ++number) {
      catalog::CatalogRecord record;
      record.setPart(catalog::RecordPart::Dat, recordOf(dat, catalog::DatRecordLength, number));
      entries_.push_back(std::move(record));
    }
    checkSizes(dat.size());
    checkStatusWords();
    checkLinks();
    checkCount();
  }

  // Answers whether the three indexes are there, sound and hold the key of every entry in use; reports a
  // missing key only when `keysKept`.
  bool checkIndexes(bool keysKept, bool withPerl) {
    const index::IndexNames names = index::indexNamesFor(dataFile_);
    if (names.numberInName) return false;
    bool inStep = true;
    for (int member = 1; member <= Members; ++member) {
      const std::string path = resolved(names.names[static_cast<std::size_t>(member - 1)]);
      if (!fs::exists(path)) {
        // An absent index is not reported as a problem, but the catalogue no longer counts as in
        // step.
        inStep = false;
        continue;
      }
      const ndx::TreeCheck tree = ndx::checkTree(path);
      for (const std::string& problem : tree.problems) add("index tree", path + ": " + problem);
      if (withPerl) compareWithPerl(path, tree.entries);
      // holdsEveryKey stands first because && stops at the first false: with inStep in front, an
      // index after a faulty one would never have its missing keys reported.
      inStep = holdsEveryKey(member, path, tree.entries, keysKept) && tree.sound() && inStep;
    }
    return inStep;
  }

 private:
  std::string resolved(const std::string& name) const { return platform::DriveMap().resolve(name); }

  void add(const std::string& kind, std::string text) {
    // The count is raised before it is compared, so the fifth problem of a kind is still stored
    // and the sixth dropped. A new checker starts again from zero.
    if (++shown_[kind] <= ShownPerKind) problems_.push_back({kind, std::move(text)});
  }

  int level() const {
    const std::string path = resolved(names_.controlFile);
    return fs::exists(path) ? recordOf(readBytes(path), ControlRecordLength, 1).integer(0) : 0;
  }

  void checkSizes(std::size_t datSize) {
    const auto wholeRecords = [&](const std::string& name, std::size_t size, std::size_t length) {
      if (size % length != 0) {
        add("sizes", name + ": " + std::to_string(size) + " bytes are no whole number of " + std::to_string(length) +
                         "-byte records");
      }
    };
    wholeRecords(dataFile_, datSize, catalog::DatRecordLength);
    // An absent DA2 or DA3 file is no problem, since not every level uses them.
    for (const auto& [name, length] : {std::pair{names_.secondFile, catalog::Da2RecordLength},
                                       std::pair{names_.thirdFile, catalog::Da3RecordLength}}) {
      const std::string path = resolved(name);
      if (fs::exists(path)) wholeRecords(path, fs::file_size(path), length);
    }
  }

  std::string entryText(std::size_t number) const { return dataFile_ + ", entry " + std::to_string(number); }

  void checkStatusWords() {
    for (std::size_t number = 1; number <= records_; ++number) {
      const int status = entries_[number - 1].status();
      if (status != Empty && !isEntry(status)) {
        add("status words", entryText(number) + ": status word " + std::to_string(status));
      }
    }
  }

  // Links are stored as single-precision numbers. With 3 records, 1 to 3 pass, while 0, 2.5, 99
  // and NaN fail.
  bool isRecord(float link) const { return isWhole(link) && link >= 1 && link <= static_cast<float>(records_); }

  void checkLinks() {
    for (std::size_t number = 1; number <= records_; ++number) {
      const catalog::CatalogRecord& entry = entries_[number - 1];
      // Links are judged only in entries in use or deleted; what an empty record holds there does
      // not matter.
      if (!isEntry(entry.status())) continue;
      for (const auto& [name, link] :
           {std::pair{"previous", entry.previousEntry()}, std::pair{"next", entry.nextEntry()}}) {
        if (!isRecord(link))
          add("links", entryText(number) + ": its " + name + " entry " + std::to_string(link) + " is no record");
      }
    }
    const std::string control = resolved(names_.controlFile);
    if (!fs::exists(control)) return;
    const float last = recordOf(readBytes(control), ControlRecordLength, 5).single(2);
    // Negative values count as none stored too. NaN is not less than 0.9, so it goes on and is
    // reported as no record.
    if (last < 0.9f) return;  // none stored
    // This test must come before the value serves as an index. A last entry of 3 then reads
    // entries_[2], whose next entry has to be 3 again.
    if (!isRecord(last)) {
      add("links", control + ": the entry written last, " + std::to_string(last) + ", is no record");
    } else if (const float next = entries_[static_cast<std::size_t>(last) - 1].nextEntry(); next != last) {
      add("links",
          entryText(static_cast<std::size_t>(last)) + ", written last, has the next entry " + std::to_string(next));
    }
  }

  void checkCount() {
    const std::string control = resolved(names_.controlFile);
    const double count =
        fs::exists(control) ? recordOf(readBytes(control), ControlRecordLength, 1).doublePrecision(2) : 0;
    // A negative, fractional or non-finite count ends the check, because the walk below starts
    // from it as a position.
    if (!isWhole(count)) {
      add("count", control + ": the entry count " + std::to_string(count) + " is no whole number");
      return;
    }
    if (count > static_cast<double>(records_)) {
      add("count", control + ": the entry count " + std::to_string(count) + " is more than the " +
                       std::to_string(records_) + " records of " + dataFile_);
    }
    // Record n stands at n - 1, so entries_[placed] is the first record beyond the count. With a
    // count of 1, status words 2, 2, 9 carry it to 3 and nothing is reported; with 2, 0, 2 it
    // stays at 1 and entry 3 is reported.
    auto placed = static_cast<std::size_t>(count);
    while (placed < records_ && isTaken(entries_[placed].status())) ++placed;
    for (std::size_t number = placed + 1; number <= records_; ++number) {
      if (isEntry(entries_[number - 1].status())) {
        add("count", entryText(number) + " is beyond the entry count " + std::to_string(count) +
                         " and the entries the next new entry's placing counts");
      }
    }
  }

  // Looks up each key together with its record number, so the same title filed under another entry
  // does not count. Deleted entries and blank keys are passed over, and surplus keys in the index
  // are not reported. A missing key makes the answer false even when keysKept is off.
  bool holdsEveryKey(int member, const std::string& path, const std::vector<ndx::IndexEntry>& entries, bool keysKept) {
    std::multiset<std::pair<std::string, std::int32_t>> held;
    for (const ndx::IndexEntry& entry : entries) held.emplace(entry.key, entry.record);
    bool holdsAll = true;
    for (std::size_t number = 1; number <= records_; ++number) {
      const catalog::CatalogRecord& entry = entries_[number - 1];
      if (entry.status() != InUse) continue;
      const std::string key = entry.field(index::keyField(member));
      if (index::isBlankKey(key) || held.contains({key, static_cast<std::int32_t>(number)})) continue;
      holdsAll = false;
      if (keysKept)
        add("index keys", path + " lacks the key \"" + text::cp437ToUtf8(key) + "\" of " + entryText(number));
    }
    return holdsAll;
  }

  void compareWithPerl(const std::string& path, const std::vector<ndx::IndexEntry>& entries) {
    bool failed = false;
    const std::vector<ndx::IndexEntry> read = ndx::testing::readWithPerl(fs::absolute(path), failed);
    if (failed) {
      add("index reader", path + ": Perl's XBase::Index reported an error");
    } else if (read != entries) {
      // The mismatch stops at the end of the shorter list if all before it agrees: with 3 entries
      // against 2, the position is 2 and the text names entry 3.
      const auto at = static_cast<std::size_t>(std::ranges::mismatch(read, entries).in1 - read.begin());
      add("index reader", path + ": Perl's XBase::Index reads " + std::to_string(read.size()) + " entries, the tree " +
                              std::to_string(entries.size()) + "; they part at entry " + std::to_string(at + 1));
    }
  }

  std::string dataFile_;
  catalog::CatalogNames names_;
  std::vector<Problem>& problems_;
  std::size_t records_ = 0;
  // Only the DAT part of each record is filled in.
  std::vector<catalog::CatalogRecord> entries_;
  std::map<std::string, std::size_t> shown_;
};

// The catalogue a data file of the directory is, or nothing for a name the program would not use as it is.
std::optional<catalog::CatalogNames> catalogueNames(const std::string& dataFile) {
  try {
    catalog::CatalogNames names = catalog::deriveCatalogNames(dataFile);
    if (names.replacedByDefault) return std::nullopt;
    return names;
  } catch (const platform::PlatformError&) {
    return std::nullopt;
  }
}

}  // namespace

// Runs to fill inStep_ and drops the problems found; those that last are reported by the next
// check.
CatalogueWatch::CatalogueWatch() { check(false); }

void CatalogueWatch::turnStarting(const ProgramTurn& turn) {
  // The switch is read before the program runs, so a change made during the turn counts only from
  // the next one. After a turn of any other program, missing keys are not reported.
  indexesKept_ = turn.program == Program::Catalogue && indexSwitchOn();
}

std::vector<Problem> CatalogueWatch::turnEnded() { return check(false); }

std::vector<Problem> CatalogueWatch::finalCheck() {
  indexesKept_ = false;  // no program has run since the last turn's check
  return check(true);
}

std::vector<Problem> CatalogueWatch::check(bool withPerl) {
  std::vector<Problem> problems;
  for (const std::string& dataFile : dataFilesHere()) {
    const std::optional<catalog::CatalogNames> names = catalogueNames(dataFile);
    if (!names) continue;
    CatalogueCheck catalogue(dataFile, *names, problems);
    catalogue.checkData();
    // Capitals keep the flag with its catalogue even if the file's name changes its letter case.
    const std::string key = upperCase(dataFile);
    // A catalogue met for the first time gets false here, so its indexes must be found complete
    // once before a missing key is a problem.
    const bool wasInStep = inStep_[key];
    // The old flag is read before this line replaces it. A lost key is therefore reported at one
    // check only: the flag is then false, and stays so until the indexes are found complete again.
    inStep_[key] = catalogue.checkIndexes(indexesKept_ && wasInStep, withPerl);
  }
  return problems;
}

}  // namespace kornix::testing
