/*
 * Brings an emptied catalogue entry back into use and, while the indexes are on, puts its keys
 * into them again. undeleteEntry opens the catalogue, checks the number and the record, and opens
 * the indexes before it starts a CatalogChange, so a refusal comes ahead of the rewriting. The
 * record and its keys are then written between the construction of that change and its done().
 * entryNumberOf and undeletedText serve the callers on either side, turning typed text into a
 * number and the result into a sentence.
 */
#include "utility/edits/undelete.h"

#include <algorithm>

#include "index/index_keys.h"
#include "index/key_updates.h"
#include "state/program_state.h"
#include "store/catalog_change.h"
#include "text/blank_trim.h"
#include "text/cp437.h"
#include "utility/catalog_in_use.h"
#include "utility/csv/csv_columns.h"
#include "utility/edits/index_switch.h"
#include "utility/utility_error.h"

namespace kornix::utility {

namespace {

// Why the entry cannot be brought back, or nothing when it can.
std::string refusal(const catalog::CatalogRecord& record, int level, const std::string& entry) {
  // Only status Empty with data in a field of the level gives the empty answer that lets the entry
  // through. Each other case returns a reason, to which undeleteEntry adds that nothing was
  // changed.
  switch (record.status()) {
    case catalog::entrystatus::Empty:
      if (holdsData(record, level)) return "";
      return "entry " + entry + " is empty: it holds no data to bring back";
    case catalog::entrystatus::InUse: return "entry " + entry + " is in use already";
    case catalog::entrystatus::Deleted:
      return "entry " + entry + " is marked deleted, not emptied: in kornix (menu item 2, entry " + entry +
             ") F5 saves it as an entry in use, F4 empties it";
    default:
      return "entry " + entry + " has the status " + std::to_string(record.status()) +
             ", not 0: only an entry emptied by F4 is brought back";
  }
}

index::EntryKeys keysOf(const catalog::CatalogRecord& record) {
  index::EntryKeys keys;
  for (int member = 1; member <= index::IndexSet::Members; ++member) {
    // Members are numbered from 1 and the key slots from 0, so member 1 fills slot 0.
    keys[static_cast<std::size_t>(member - 1)] = record.field(index::keyField(member));
  }
  return keys;
}

// The catalogue's index set, open, for a change while the indexes are on.
void openIndexes(index::IndexSet& indexes, const platform::DriveMap& drives, const CatalogInUse& where) {
  // This check comes before reopen, so a missing or damaged file is reported by its own problem
  // text and not by an index status.
  if (const std::vector<std::string> problems = indexFileProblems(drives, where); !problems.empty()) {
    throw UtilityError("the indexes are on, but " + problems.front() +
                       " (rebuild the indexes or switch them off first); nothing was changed");
  }
  if (indexes.reopen(where.dataFileName, 1).outcome == index::IndexSet::Outcome::Opened) return;
  std::string file;
  // Counting down makes the last assignment the lowest member without a handle: if 2 and 3 are not
  // open, file ends up as the name of 2.
  for (int k = index::IndexSet::Members; k >= 1; --k) {
    if (indexes.member(k).handle == 0) file = indexes.member(k).fileName;  // the first one not open failed
  }
  throw UtilityError(file + ": " + indexStatusText(indexes.indexStatus) + "; nothing was changed");
}

}  // namespace

bool holdsData(const catalog::CatalogRecord& record, int level) {
  const std::vector<catalog::Field> fields = fieldsOfLevel(level);
  return std::ranges::any_of(fields, [&record](catalog::Field field) {
    const std::string text = record.field(field);
    // The length 2 is needed because the set itself holds a zero byte. Without it the set would
    // end after the blank, and a field filled with zero bytes would count as data.
    return text.find_first_not_of(std::string_view(" \0", 2)) != std::string::npos;
  });
}

Undeleted undeleteEntry(const platform::DriveMap& drives, std::uint64_t entry) {
  OpenCatalog open;
  openCatalog(open, drives, WhenMissing::Refuse);
  const std::string& dataFile = open.where.names.dataFile;
  const std::uint32_t records = open.data.recordCount();
  // Checked in 64 bits, before the number is narrowed: 4294967297 would otherwise become entry 1.
  // In an empty data file every number is refused.
  if (entry < 1 || entry > records) {
    throw UtilityError("there is no entry " + std::to_string(entry) + ": " + dataFile +
                       (records == 0 ? " holds no entries" : " holds entries 1 to " + std::to_string(records)));
  }
  const auto number = static_cast<std::uint32_t>(entry);
  catalog::CatalogRecord record = onFile(dataFile, [&] { return open.data.read(number); });
  if (const std::string why = refusal(record, open.level, std::to_string(entry)); !why.empty()) {
    throw UtilityError(why + "; nothing was changed");
  }

  state::Catalog catalogue;
  catalogue.names = open.where.names;
  catalogue.level = open.level;
  // From here on the data files and the control file belong to catalogue, and open must not be
  // used for them. dataFile stays valid, because it refers to the names in open.where, which are
  // copied and not moved.
  catalogue.dataFiles = std::move(open.data);
  catalogue.control = std::move(open.control);
  index::IndexSet indexes(drives);
  // Read once, so that opening the indexes, updating the keys and the answer's keysAdded all
  // agree.
  const bool withIndexes = readSettings(drives).indexSwitch == 1;
  if (withIndexes) openIndexes(indexes, drives, open.where);

  try {
    // Declared inside the try, so an exception destroys the change, without done(), before the
    // handler below runs.
    store::CatalogChange change(catalogue, indexes, drives);
    catalogue.dataFiles.rewrite(number, record);
    if (withIndexes) {
      const index::EntryKeys keys = keysOf(record);
      const auto record32 = static_cast<std::int32_t>(number);
      int status = index::removeOldKeys(indexes, keys, record32).status;
      // The keys are added only after the removal answered 0. A status other than 0 from either
      // step leads to the throw below, which skips done().
      if (status == 0) status = index::addEntryKeys(indexes, keys, record32);
      if (status != 0) {
        throw UtilityError("the indexes could not take the entry's keys (" + indexStatusText(status) +
                           "); nothing was changed");
      }
    }
    change.done();
  } catch (const platform::PlatformError& error) {
    // The change is put back as the journal has it, or at the catalogue's next opening when even that fails.
    throw UtilityError(dataFile + ": " + platformFailureText(error.code()) + "; nothing was changed");
  }
  return {number, std::string(text::withoutTrailingPadding(record.field(catalog::Field::Title))), withIndexes};
}

std::optional<std::uint64_t> entryNumberOf(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  // For "  12 " first is 2 and the last digit is at 3, so 3 - 2 + 1 gives the two characters "12".
  // A blank between digits stays in and is refused below.
  const std::string_view digits = text.substr(first, text.find_last_not_of(' ') - first + 1);
  // Nine digits at most keep stoull from overflowing. Leading zeros count as well, so "0000000012"
  // is refused although its value is small.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return std::stoull(std::string(digits));
}

std::string undeletedText(const Undeleted& entry) {
  std::string text = "Entry " + std::to_string(entry.entry);
  if (!entry.title.empty()) text += " (" + text::cp437ToUtf8(entry.title) + ")";
  text += " is in use again";
  return text + (entry.keysAdded ? "; its keys are in the indexes." : ".");
}

}  // namespace kornix::utility
