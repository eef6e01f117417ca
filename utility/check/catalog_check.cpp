#include "utility/check/catalog_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "catalog/level.h"
#include "index/index_keys.h"
#include "ndx/tree_check.h"
#include "platform/file_kind.h"
#include "platform/staged_file.h"
#include "state/settings_file.h"
#include "store/catalog_journal.h"
#include "text/blank_trim.h"
#include "text/cp437.h"
#include "text/format.h"
#include "utility/catalog_in_use.h"
#include "utility/check/emptied_entries.h"
#include "utility/check/stored_entries.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

using catalog::entrystatus::Deleted;
using catalog::entrystatus::Empty;
using catalog::entrystatus::InUse;

constexpr int Members = index::IndexSet::Members;
// The keys of an index compared with their entries at a time (about 12 MB of them).
constexpr std::size_t KeysComparedTogether = 262144;
// Problems of one kind beyond this many are counted, not listed.
constexpr std::size_t ListedPerKind = 20;

struct Key {
  std::array<char, index::IndexSet::KeyLength> bytes;
  std::int32_t record;

  std::string_view text() const { return {bytes.data(), bytes.size()}; }
  friend bool operator<(const Key& a, const Key& b) {
    const int order = std::memcmp(a.bytes.data(), b.bytes.data(), a.bytes.size());
    return order < 0 || (order == 0 && a.record < b.record);
  }
  friend bool operator==(const Key& a, const Key& b) { return a.record == b.record && a.bytes == b.bytes; }
};

Key keyOf(std::string_view text, std::int32_t record) {
  Key key{};
  key.bytes.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), key.bytes.size()), key.bytes.begin());
  key.record = record;
  return key;
}

// A key as the user reads it: in quotes, trailing blanks dropped.
std::string shownKey(std::string_view key) {
  std::string shown = "\"";
  shown += text::cp437ToUtf8(text::withoutTrailingBlanks(key));
  shown += '"';
  return shown;
}

// The problems found, each kind listed up to a number and counted beyond it.
class Problems {
 public:
  void add(const std::string& kind, std::string line) {
    if (++counts_[kind] <= ListedPerKind) lines_.push_back(std::move(line));
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> all = lines_;
    for (const auto& [kind, count] : counts_) {
      if (count > ListedPerKind)
        all.push_back(kind + ": " + std::to_string(count - ListedPerKind) + " more like these");
    }
    return all;
  }

 private:
  std::vector<std::string> lines_;
  std::map<std::string, std::size_t> counts_;
};

bool isWhole(double value) { return std::isfinite(value) && value >= 0 && std::floor(value) == value; }
// A whole number in digits, however large.
std::string wholeText(double value) {
  return value < 0x1p63 ? std::to_string(static_cast<std::uint64_t>(value)) : text::numberText(value);
}
bool isIndexed(int status) { return status == InUse || status == Deleted; }

struct DataFileCheck {
  std::string name;
  std::size_t recordLength;
};

class CatalogCheck {
 public:
  CatalogCheck(const platform::DriveMap& drives, const ProgressReport& progress)
      : drives_(drives), progress_(progress) {}

  CheckReport run() {
    const UtilitySettings settings = readSettings(drives_);
    where_ = catalogInUse(settings);
    CheckReport report;
    if (!dataFilesArePlainFiles()) {
      report.problems = problems_.lines();
      return report;
    }
    if (!where_.exists(drives_)) throw UtilityError(noCatalogMessage(where_));
    indexesOn_ = settings.indexSwitch == 1;
    report.notes = leftoverFiles();
    checkFilesOfLevel();
    openCatalog(catalog_, drives_, WhenMissing::Refuse);
    checkLevel();
    onFile(where_.names.dataFile, [&] { scanRecords(); });
    checkCounts();
    onFile(where_.names.dataFile, [&] { checkLinks(); });
    if (!where_.numberInName && indexesOn_) {
      onFile(where_.names.dataFile, [&] {
        for (int member = 1; member <= Members; ++member) report.indexesChecked += checkIndex(member) ? 1 : 0;
      });
    } else if (!where_.numberInName) {
      report.notes.push_back("The indexes are off: " + where_.indexFiles[0] + " to " + where_.indexFiles[2] +
                             " are not checked (reindex, then index on).");
    }
    const std::vector<std::string> emptied = emptied_.notes(where_.names.dataFile);
    report.notes.insert(report.notes.end(), emptied.begin(), emptied.end());
    report.problems = problems_.lines();
    report.records = records_;
    return report;
  }

 private:
  // A data or control file that is a FIFO, a directory or a device is named as what it is before anything opens
  // it (opening a FIFO would wait for a writer); nothing more is checked then.
  bool dataFilesArePlainFiles() {
    bool plain = true;
    const std::array<std::pair<const std::string*, const char*>, 4> files = {{
        {&where_.names.dataFile, "data file"},
        {&where_.names.secondFile, "data file"},
        {&where_.names.thirdFile, "data file"},
        {&where_.names.controlFile, "control file"},
    }};
    for (const auto& [name, kind] : files) {
      struct stat info {};
      if (::stat(where_.path(drives_, *name).c_str(), &info) != 0 || S_ISREG(info.st_mode)) continue;
      problems_.add("kinds", *name + " is " + platform::fileKindName(info.st_mode) + ", not a " + kind);
      plain = false;
    }
    return plain;
  }

  // The files "NAME.new" a change that did not finish (a rebuild of an index, a rewritten settings or label
  // file) left beside the catalogue's own; the catalogue does not use them.
  std::vector<std::string> leftoverFiles() const {
    std::vector<std::string> files = {where_.names.dataFile, where_.names.secondFile, where_.names.thirdFile,
                                      where_.names.controlFile};
    if (!where_.numberInName) files.insert(files.end(), where_.indexFiles.begin(), where_.indexFiles.end());
    std::vector<std::filesystem::path> leftovers;
    for (const std::string& file : files) leftovers.push_back(platform::temporaryNameFor(where_.path(drives_, file)));
    leftovers.push_back(platform::temporaryNameFor(state::SettingsFile::FileName));  // in the current directory
    std::vector<std::string> notes;
    for (const std::filesystem::path& leftover : leftovers) {
      std::error_code error;
      if (!std::filesystem::exists(std::filesystem::symlink_status(leftover, error))) continue;
      notes.push_back(leftover.filename().string() +
                      ": left by an unfinished change; unused, the next one replaces it.");
    }
    for (const std::filesystem::path& kept : keptIndexes()) {
      std::error_code error;
      if (!std::filesystem::exists(std::filesystem::symlink_status(kept, error))) continue;
      notes.push_back(
          kept.filename().string() +
          ": an old index an import kept aside and did not get to remove; unused, the next one removes it.");
    }
    return notes;
  }

  // Where an import keeps the indexes as they were while it writes them anew.
  std::vector<std::filesystem::path> keptIndexes() const {
    if (where_.numberInName) return {};
    const store::JournalledFiles journalled =
        store::catalogueJournalFiles(where_.names, drives_, where_.indexFiles);
    std::vector<std::filesystem::path> kept;
    for (const std::string& index : where_.indexFiles) {
      const std::filesystem::path path = where_.path(drives_, index);
      kept.push_back(path.parent_path() / journalled.find(path.filename().string())->keptAs);
    }
    return kept;
  }

  // Before the catalogue is opened, which would create the files its level is missing.
  void checkFilesOfLevel() {
    int level = 0;
    {
      catalog::ControlFile control;
      const std::string path = where_.path(drives_, where_.names.controlFile);
      if (std::filesystem::exists(path)) {
        checkControlFileSize(path);
        onFile(where_.names.controlFile, [&] {
          control.open(path);
          level = control.level();
        });
      }
    }
    std::vector<DataFileCheck> files = {{where_.names.dataFile, catalog::DatRecordLength}};
    if (catalog::usesSecondFile(level)) files.push_back({where_.names.secondFile, catalog::Da2RecordLength});
    if (catalog::usesThirdFile(level)) files.push_back({where_.names.thirdFile, catalog::Da3RecordLength});
    std::uintmax_t datRecords = 0;
    for (const DataFileCheck& file : files) {
      const std::string path = where_.path(drives_, file.name);
      std::error_code error;
      const std::uintmax_t size = std::filesystem::file_size(path, error);
      if (error) {
        problems_.add("missing files", file.name + " is missing; the level " + std::string(catalog::levelName(level)) +
                                           " keeps fields in it");
        continue;
      }
      if (size % file.recordLength != 0) {
        problems_.add("sizes", file.name + ": " + std::to_string(size) + " bytes are not a whole number of " +
                                   std::to_string(file.recordLength) + "-byte records");
      }
      const std::uintmax_t records = (size + file.recordLength - 1) / file.recordLength;
      if (file.recordLength == catalog::DatRecordLength) {
        datRecords = records;
      } else if (records > datRecords) {
        problems_.add("sizes", file.name + " has " + std::to_string(records) + " records, more than the " +
                                   std::to_string(datRecords) + " of " + where_.names.dataFile);
      }
    }
  }

  void checkControlFileSize(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const std::size_t length = catalog::ControlFile::RecordLength;
    if (error || size % length == 0) return;
    problems_.add("sizes", where_.names.controlFile + ": its last record is partial: " + std::to_string(size) +
                               " bytes are " + std::to_string(size / length) + " whole " + std::to_string(length) +
                               "-byte records and " + std::to_string(size % length) + " bytes of one more");
  }

  void checkLevel() {
    const int level = catalog_.level;
    if (level != 0 && level != catalog::CollectorLevel && level != catalog::AdvancedLevel &&
        level != catalog::ProfessionalLevel) {
      problems_.add("level", where_.names.controlFile + ": level " + std::to_string(level) +
                                 " is not one of 1 (COLLECTOR), 3 (ADVANCED) and 5 (PROFESSIONAL)");
    }
  }

  // Reads the records the data file holds: those in the holes of a sparse file are empty, as never written.
  void scanRecords() {
    catalog::DataFiles& data = catalog_.data;
    records_ = data.recordCount();
    data.forEachStoredEntry(1, records_, [&](catalog::EntryNumber entry) { scanRecord(entry); });
  }

  void scanRecord(catalog::EntryNumber entry) {
    catalog::DataFiles& data = catalog_.data;
    const catalog::CatalogRecord record = data.read(entry);
    const int status = record.status();
    emptied_.look(entry, record, catalog_.level);
    stored_.add(entry);
    statuses_.push_back(static_cast<std::int16_t>(status));
    previous_.push_back(record.previousEntry());
    next_.push_back(record.nextEntry());
    if (status != Empty && status != InUse && status != Deleted) {
      problems_.add("status words", where_.names.dataFile + ", entry " + std::to_string(entry) + ": status word " +
                                        std::to_string(status) + " is not 0 (empty), 2 (in use) or 9 (deleted)");
    }
    checkFurtherStatus(record.da2Status(), catalog::usesSecondFile(data.level()), where_.names.secondFile, entry);
    checkFurtherStatus(record.da3Status(), catalog::usesThirdFile(data.level()), where_.names.thirdFile, entry);
    if (progress_ && entry % 65536 == 0) progress_(entry, records_);
  }

  // What the scan read of an entry; an entry it did not read (in a hole, or behind the end) is empty.
  int statusOf(catalog::EntryNumber entry) const {
    const auto place = stored_.placeOf(entry);
    return place ? statuses_[*place] : Empty;
  }
  float previousOf(catalog::EntryNumber entry) const {
    const auto place = stored_.placeOf(entry);
    return place ? previous_[*place] : 0.0f;
  }
  float nextOf(catalog::EntryNumber entry) const {
    const auto place = stored_.placeOf(entry);
    return place ? next_[*place] : 0.0f;
  }

  void checkFurtherStatus(int status, bool used, const std::string& file, std::uint32_t entry) {
    if (used && status != Empty && status != InUse) {
      problems_.add("status words", file + ", entry " + std::to_string(entry) + ": status word " +
                                        std::to_string(status) + " is not 2");
    }
  }

  void checkCounts() {
    const std::string& control = where_.names.controlFile;
    const double count = catalog_.control.storedEntryCount();
    if (!isWhole(count)) {
      problems_.add("counts", control + ": the entry count " + std::to_string(count) + " is not a whole number");
    } else {
      const std::string counted = control + ": the entry count " + wholeText(count);
      if (count > records_) {
        problems_.add("counts", counted + " is more than the " + std::to_string(records_) + " records of " +
                                    where_.names.dataFile);
      }
      if (count > catalog::HighestEntryNumber) {
        problems_.add("counts", counted + " is beyond the highest entry number, " +
                                    std::to_string(catalog::HighestEntryNumber));
      }
    }
    const bool anyEntry = std::ranges::any_of(statuses_, [](std::int16_t status) { return isIndexed(status); });
    const float stored = catalog_.control.storedLastEntry();
    if (stored < 0.9f) {
      if (anyEntry) problems_.add("counts", control + ": no last entry is stored, yet there are entries");
      return;
    }
    if (!isWhole(stored) || stored > static_cast<float>(records_)) {
      problems_.add("counts", control + ": the last entry " + text::numberText(stored) + " is no record of " +
                                  where_.names.dataFile);
      return;
    }
    lastEntry_ = static_cast<std::uint32_t>(stored);
  }

  std::string entryText(std::uint32_t entry) const {
    return where_.names.dataFile + ", entry " + std::to_string(entry);
  }

  void checkLinks() {
    if (lastEntry_ == 0) return;
    // By place in the scan: an entry in a hole is empty and ends the walk, so it needs no mark.
    std::vector<bool> onChain(stored_.size(), false);
    const auto isOnChain = [&](catalog::EntryNumber e) {
      const auto place = stored_.placeOf(e);
      return place && onChain[*place];
    };
    const auto putOnChain = [&](catalog::EntryNumber e) {
      if (const auto place = stored_.placeOf(e)) onChain[*place] = true;
    };
    const auto linkText = [](float link) { return text::numberText(link); };
    if (nextOf(lastEntry_) != static_cast<float>(lastEntry_)) {
      problems_.add("links", entryText(lastEntry_) + ": the last entry written has next entry " +
                                 linkText(nextOf(lastEntry_)) + "; it should point to itself");
    }
    std::uint32_t entry = lastEntry_;
    putOnChain(entry);
    for (;;) {
      const float link = previousOf(entry);
      if (link == static_cast<float>(entry)) break;  // the first entry written
      if (!isWhole(link) || link < 1 || link > static_cast<float>(records_)) {
        problems_.add("links", entryText(entry) + ": the previous entry " + linkText(link) + " is no entry");
        break;
      }
      const auto previous = static_cast<std::uint32_t>(link);
      if (isOnChain(previous)) {
        problems_.add("links", entryText(entry) + ": the links go round in a loop through entry " + linkText(link));
        break;
      }
      if (nextOf(previous) != static_cast<float>(entry)) {
        problems_.add("links", entryText(entry) + ": broken link: its previous entry " + linkText(link) +
                                   " has next entry " + linkText(nextOf(previous)));
      }
      putOnChain(previous);
      // A record that is only the start of the chain (record 1 of a catalogue whose first entry went elsewhere)
      // was never an entry and has no previous entry.
      if (statusOf(previous) == Empty && previousOf(previous) == 0) break;
      entry = previous;
    }
    stored_.forEach([&](catalog::EntryNumber e, std::size_t place) {
      if (isIndexed(statuses_[place]) && !onChain[place]) {
        problems_.add("entries off the chain", entryText(e) + ": not on the chain of links from the last entry");
      }
    });
  }

  // Answers whether the index was there to check.
  bool checkIndex(int member) {
    const std::size_t k = static_cast<std::size_t>(member - 1);
    const std::string& file = where_.indexFiles[k];
    const std::string path = where_.path(drives_, file);
    if (!std::filesystem::exists(path)) {
      if (indexesOn_) problems_.add("indexes", file + " is missing, though the indexes are on");
      return false;
    }
    IndexKeys keys(member, stored_.size());
    const ndx::TreeCheck tree = ndx::checkTree(path, [&](std::string_view key, std::int32_t record) {
      if (key.size() != index::IndexSet::KeyLength) return;
      keys.met.push_back(keyOf(key, record));
      if (keys.met.size() == KeysComparedTogether) compareKeys(keys);
    });
    compareKeys(keys);
    for (const std::string& problem : tree.problems) problems_.add(file + " tree", file + ": " + problem);
    if (tree.keyLength != index::IndexSet::KeyLength || tree.keyType != 0) {
      if (tree.sound())
        problems_.add("indexes", file + ": its keys are not text of " + std::to_string(index::IndexSet::KeyLength) +
                                     " characters");
      return true;
    }
    reportKeys(keys, file);
    return true;
  }

  // What the walk through one index found: which entries' own keys it met, and the keys that are not an entry's
  // own. Memory for one bit an entry, the wrong keys and a batch of keys met.
  struct WrongKey {
    enum class Kind { Twice, NoEntry, OfABlankField, OfAnotherText };
    Kind kind;
    Key key;
    std::string field;  // the entry's text, for a key of another text
  };
  struct IndexKeys {
    IndexKeys(int theMember, std::size_t entries) : member(theMember), found(entries, false) {}
    int member;
    std::vector<bool> found;  // by place: the entry's own key was met
    std::vector<WrongKey> wrong;
    std::vector<Key> met;  // the keys met and not yet compared
  };

  // The keys met are compared in the order of their entries, whose records are then read one after another
  // instead of all over the data file: what is found does not depend on the order.
  void compareKeys(IndexKeys& keys) {
    std::sort(keys.met.begin(), keys.met.end(), [](const Key& a, const Key& b) { return a.record < b.record; });
    for (const Key& key : keys.met) compareKey(keys, key);
    keys.met.clear();
  }

  bool isEntry(std::int32_t record) const {
    return record >= 1 && isIndexed(statusOf(static_cast<catalog::EntryNumber>(record)));
  }

  std::string keyFieldOf(int member, catalog::EntryNumber entry) {
    return std::string(index::keysOfRecord(catalog_.data.viewDat(entry))[static_cast<std::size_t>(member - 1)]);
  }

  // F4 keeps an entry's keys when it empties the entry (status 0), so that it can be brought back as it was:
  // such a key is its own, not damage.
  bool isKeyOfEmptiedEntry(int member, const Key& key) {
    if (key.record < 1 || !stored_.placeOf(static_cast<catalog::EntryNumber>(key.record))) return false;
    const auto entry = static_cast<catalog::EntryNumber>(key.record);
    if (statusOf(entry) != Empty) return false;
    const std::string field = keyFieldOf(member, entry);
    return !index::isBlankKey(field) && field == key.text();
  }

  void compareKey(IndexKeys& keys, const Key& key) {
    if (!isEntry(key.record)) {
      if (!isKeyOfEmptiedEntry(keys.member, key)) keys.wrong.push_back({WrongKey::Kind::NoEntry, key, {}});
      return;
    }
    const auto entry = static_cast<catalog::EntryNumber>(key.record);
    const std::size_t place = *stored_.placeOf(entry);
    const std::string field = keyFieldOf(keys.member, entry);
    if (index::isBlankKey(field)) {
      keys.wrong.push_back({WrongKey::Kind::OfABlankField, key, {}});
    } else if (field == key.text()) {
      if (keys.found[place]) keys.wrong.push_back({WrongKey::Kind::Twice, key, {}});
      keys.found[place] = true;
    } else {
      keys.wrong.push_back({WrongKey::Kind::OfAnotherText, key, field});
    }
  }

  // What the entry a key names is when it is none in use or deleted.
  static std::string whatEntryIs(std::int32_t record) {
    if (record >= 1 && static_cast<std::uint32_t>(record) > catalog::HighestEntryNumber) {
      return "beyond the highest entry number, " + std::to_string(catalog::HighestEntryNumber);
    }
    return "no entry in use or deleted";
  }

  // The wrong keys in the order of keys and entries, a key met again as there twice; then the entries whose keys
  // are missing, in entry order. A wrong key of an entry whose own key is missing tells how the entry changed,
  // once.
  void reportKeys(IndexKeys& keys, const std::string& file) {
    const std::string field(index::memberName(keys.member));
    const std::string kind = file + " keys";
    std::stable_sort(keys.wrong.begin(), keys.wrong.end(),
                     [](const WrongKey& a, const WrongKey& b) { return a.key < b.key; });
    std::vector<bool> told(keys.found.size(), false);
    for (std::size_t i = 0; i < keys.wrong.size(); ++i) {
      const WrongKey& wrong = keys.wrong[i];
      const std::string shown = shownKey(wrong.key.text());
      const std::string entry = "entry " + std::to_string(wrong.key.record);
      const bool again = i > 0 && keys.wrong[i - 1].key == wrong.key;
      switch (again ? WrongKey::Kind::Twice : wrong.kind) {
        case WrongKey::Kind::Twice:
          problems_.add(kind, file + ": the key " + shown + " of " + entry + " is there twice");
          break;
        case WrongKey::Kind::NoEntry:
          problems_.add(kind,
                        file + ": the key " + shown + " of " + entry + ", which is " + whatEntryIs(wrong.key.record));
          break;
        case WrongKey::Kind::OfABlankField:
          problems_.add(kind,
                        file + ": the key " + shown + " of " + entry + " is not its " + field + ", which is blank");
          break;
        case WrongKey::Kind::OfAnotherText: {
          const std::size_t place = *stored_.placeOf(static_cast<catalog::EntryNumber>(wrong.key.record));
          if (!keys.found[place] && !told[place]) {
            told[place] = true;
            problems_.add(kind, file + ": " + entry + " has the key " + shown + ", but its " + field + " is " +
                                    shownKey(wrong.field));
          } else {
            problems_.add(kind, file + ": the key " + shown + " of " + entry + " is not its " + field + " " +
                                    shownKey(wrong.field));
          }
          break;
        }
      }
    }
    stored_.forEach([&](catalog::EntryNumber entry, std::size_t place) {
      if (!isIndexed(statuses_[place]) || keys.found[place] || told[place]) return;
      const std::string text = keyFieldOf(keys.member, entry);
      if (index::isBlankKey(text)) return;
      problems_.add(kind, file + ": entry " + std::to_string(entry) + " is missing with its " + field + " " +
                              shownKey(text));
    });
  }

  const platform::DriveMap& drives_;
  const ProgressReport& progress_;
  CatalogInUse where_;
  OpenCatalog catalog_;
  bool indexesOn_ = false;
  Problems problems_;
  EmptiedEntries emptied_;
  std::uint32_t records_ = 0;
  std::uint32_t lastEntry_ = 0;
  // What the scan read of each entry the data file holds, by its place in `stored_`.
  StoredEntries stored_;
  std::vector<std::int16_t> statuses_;
  std::vector<float> previous_;
  std::vector<float> next_;
};

}  // namespace

CheckReport checkCatalog(const platform::DriveMap& drives, const ProgressReport& progress) {
  return CatalogCheck(drives, progress).run();
}

}  // namespace kornix::utility
