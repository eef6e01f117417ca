#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog_names.h"
#include "catalog/data_files.h"
#include "catalog/level.h"
#include "ndx/ndx_test_support.h"
#include "ndx/tree_check.h"
#include "search/search_scenario.h"
#include "support/scenario.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

using catalog::Field;
using ndx::testing::paddedKey;

// An entry as it is typed on the three pages of the new-entry form.
struct TypedEntry {
  std::string title;
  std::string stars;
  std::string director;
  std::string coStars;  // page 2
  std::string studio;   // page 3
};

const std::vector<TypedEntry> Typed = {
    {"Zulu", "Michael Caine", "Cy Endfield", "Stanley Baker", "Paramount"},                   // 1
    {"alien", "Sigourney Weaver", "Ridley Scott", "John Hurt", "20th Century Fox"},          // 2
    {"Alien", "Sigourney Weaver", "Ridley Scott", "Tom Skerritt", "Brandywine"},             // 3, then deleted
    {"Am{#130}lie", "Audrey Tautou", "", "Mathieu Kassovitz", "UGC"},                          // 4: no director
    {"Brazil", "", "Terry Gilliam", "Robert De Niro", "Universal"},                           // 5: no stars
    {"", "", "", "", "Unlabelled tape"},                                                      // 6: no key at all
};

// The keys: one catalogue program starts a new catalogue at level PROFESSIONAL through the level dialog, types
// the entries on the new-entry form one after another (every page), leaves it, and marks entry 3 deleted on the
// edit screen.
std::string keysMakingTheCatalogue() {
  std::string keys = "6{F5}1";
  for (const TypedEntry& entry : Typed) {
    keys += entry.title + "{Down}" + entry.stars + "{Down}" + entry.director + "{PgDn}" + entry.coStars + "{PgDn}" +
            entry.studio + "{F5}";
  }
  return keys + "{Esc}23{Enter}{F4}{Esc}";
}

// The entries an alphabetical listing of the search screen showed on the form, one F1 after another, for the
// listing key (F1 title, F2 stars, F3 director) of the F4 offer; and whether it ended as a listing ends.
struct Listing {
  std::vector<int> shown;
  bool ended = false;
};
Listing listThrough(const std::string& listingKey, std::size_t entries) {
  std::string keys = "3{F4}" + listingKey;
  for (std::size_t i = 0; i < entries; ++i) keys += "{dump}{F1}";
  const RunResult result = runKornix(keys + "{dump}");
  return {shownEntries(result.dumps), dumpRow(result.dumps.at(entries), 18).substr(47, 22) == "NO OTHER MATCHES FOUND"};
}

std::vector<int> recordsOf(const std::vector<ndx::IndexEntry>& entries) {
  std::vector<int> records;
  for (const ndx::IndexEntry& entry : entries) records.push_back(entry.record);
  return records;
}

// A catalogue typed on the catalogue program's own form and rebuilt by kornix-utility reindex: the catalogue
// program opens the indexes once they are switched on and lists the entries through them in key order (capitals
// before small letters, code page 437 bytes as stored, equal keys in entry order, a deleted entry with its keys,
// blank fields without a key), and an independent reader finds the same keys and entry numbers in sound trees.
TEST(KornixCatalogue, TypedOnTheFormRebuiltByTheUtilityListsInKeyOrderForEveryReader) {
  WorkingDirectory directory;
  runKornix(keysMakingTheCatalogue());
  {
    catalog::DataFiles data;
    data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), catalog::ProfessionalLevel, {});
    ASSERT_EQ(data.recordCount(), Typed.size()) << "the form saved every entry";
    const catalog::CatalogRecord first = data.read(1);
    EXPECT_EQ(first.field(Field::Renamable2).substr(0, 13), "Stanley Baker") << "page 2 saved";
    EXPECT_EQ(first.field(Field::Studio).substr(0, 9), "Paramount") << "page 3 saved";
    EXPECT_EQ(data.read(3).status(), catalog::entrystatus::Deleted);
    EXPECT_EQ(data.read(4).field(Field::Title).substr(0, 6), "Am\x82lie");
  }
  EXPECT_FALSE(directory.exists("VIDEOS01.NDX")) << "the catalogue program makes no index";

  const CommandResult rebuilt = runUtilityCommand({"reindex"});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  EXPECT_EQ(rebuilt.out, "VIDEOS01.NDX: 5 keys\nVIDEOS02.NDX: 4 keys\nVIDEOS03.NDX: 4 keys\n");
  const CommandResult switched = runUtilityCommand({"index", "on"});
  ASSERT_EQ(switched.status, 0) << switched.err;

  const RunResult menu = runKornix("");
  EXPECT_EQ(menu.waitingText(25, 33, 15), " INDEX [ ON  ] ") << "the catalogue program opened all three";

  struct Member {
    const char* file;
    const char* listingKey;
    std::vector<ndx::IndexEntry> entries;
  };
  const std::vector<Member> members = {
      {"VIDEOS01.NDX", "{F1}",
       {{paddedKey("Alien"), 3}, {paddedKey("Am\x82lie"), 4}, {paddedKey("Brazil"), 5}, {paddedKey("Zulu"), 1},
        {paddedKey("alien"), 2}}},
      {"VIDEOS02.NDX", "{F2}",
       {{paddedKey("Audrey Tautou"), 4}, {paddedKey("Michael Caine"), 1}, {paddedKey("Sigourney Weaver"), 2},
        {paddedKey("Sigourney Weaver"), 3}}},
      {"VIDEOS03.NDX", "{F3}",
       {{paddedKey("Cy Endfield"), 1}, {paddedKey("Ridley Scott"), 2}, {paddedKey("Ridley Scott"), 3},
        {paddedKey("Terry Gilliam"), 5}}},
  };
  for (const Member& member : members) {
    const ndx::TreeCheck tree = ndx::checkTree(directory.path() / member.file);
    EXPECT_TRUE(tree.sound()) << member.file << ": " << (tree.problems.empty() ? "" : tree.problems.front());
    EXPECT_EQ(tree.entries, member.entries) << member.file;

    const Listing listing = listThrough(member.listingKey, member.entries.size());
    EXPECT_EQ(listing.shown, recordsOf(member.entries)) << member.file << " through the search screen's F4";
    EXPECT_TRUE(listing.ended) << member.file;

    if (!ndx::testing::perlReaderAvailable()) continue;
    bool failed = false;
    EXPECT_EQ(ndx::testing::readWithPerl(directory.path() / member.file, failed), member.entries) << member.file;
    EXPECT_FALSE(failed) << member.file;
  }
}

}  // namespace
}  // namespace kornix::testing
