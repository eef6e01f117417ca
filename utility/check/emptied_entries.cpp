#include "utility/check/emptied_entries.h"

#include "text/blank_trim.h"
#include "text/cp437.h"
#include "utility/edits/undelete.h"

namespace kornix::utility {

namespace {

std::string shownTitle(const std::string& title) {
  // Built by appending: GCC 12 takes a prefix put before a string for an overlapping copy (-Wrestrict).
  std::string shown = "\"";
  shown += text::cp437ToUtf8(text::withoutTrailingPadding(title));
  shown += '"';
  return shown;
}

}  // namespace

void EmptiedEntries::look(catalog::EntryNumber entry, const catalog::CatalogRecord& record, int level) {
  // The same test undelete makes: every entry listed here is one it brings back.
  if (record.status() != catalog::entrystatus::Empty || !holdsData(record, level)) return;
  if (listed_.size() < Listed) {
    listed_.emplace_back(entry, record.field(catalog::Field::Title));
  } else {
    ++unlisted_;
  }
}

std::vector<std::string> EmptiedEntries::notes(const std::string& dataFile) const {
  std::vector<std::string> lines;
  for (const auto& [entry, title] : listed_) {
    lines.push_back(dataFile + ", entry " + std::to_string(entry) + " " + shownTitle(title) +
                    ": emptied (status 0), its data still there");
  }
  if (unlisted_ > 0) lines.push_back(dataFile + ": " + std::to_string(unlisted_) + " more emptied entries like these");
  if (!lines.empty()) {
    lines.push_back("An emptied entry is brought back, as it was, with kornix-utility undelete N.");
  }
  return lines;
}

}  // namespace kornix::utility
