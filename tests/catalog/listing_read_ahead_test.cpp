#include "catalog/listing_read_ahead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/level.h"

namespace kornix::catalog {
namespace {

using testing::CatalogDirectory;

constexpr std::uint32_t Entries = 30;
constexpr std::size_t WindowPlaces = 3;
constexpr std::size_t StepPlaces = 7;

// A listing's places: every entry backwards, some twice, places without an entry and one beyond the files.
std::vector<std::uint32_t> listingOf(std::size_t places) {
  std::vector<std::uint32_t> listing;
  for (std::size_t place = 0; place < places; ++place) {
    const auto entry = static_cast<std::uint32_t>(Entries - place % Entries);
    listing.push_back(place % 7 == 3 ? 0 : place % 11 == 5 ? Entries + 4 : entry);
  }
  return listing;
}

class ListingReadAheadTest : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    files.open(names, ProfessionalLevel, directory.drives());
    for (std::uint32_t entry = 1; entry <= Entries; ++entry) files.rewrite(entry, recordNamed("TAPE", entry));
  }

  // The records of an entry as stored, with a word in the DAT, DA2 and DA3 records.
  static CatalogRecord recordNamed(const std::string& name, std::uint32_t entry) {
    CatalogRecord record;
    if (entry > Entries) return record;
    record.setField(Field::Title, name + " " + std::to_string(entry));
    record.setField(Field::Renamable2, name + " CO-STAR " + std::to_string(entry));
    record.setField(Field::Studio, name + " STUDIO " + std::to_string(entry));
    record.setStatus(entrystatus::InUse);
    record.setDa2Status(entrystatus::InUse);
    record.setDa3Status(entrystatus::InUse);
    return record;
  }

  // Changes every entry's records behind the read ahead's back, as another program would.
  void changeAll() {
    DataFiles other;
    other.open(names, ProfessionalLevel, directory.drives());
    for (std::uint32_t entry = 1; entry <= Entries; ++entry) other.rewrite(entry, recordNamed("CHANGED", entry));
  }

  CatalogDirectory directory;
  const CatalogNames names = deriveCatalogNames("B:VIDEO.DAT");
  DataFiles files;
};

// Each window gives its places in the listing's order and the records of their entries as they were read. A
// listing of a few windows reads each window when it is reached, so a change shows from the next window on; a
// longer one reads every record in one pass before its first window, made a few places at a time, so the change
// never shows; neither leaves a file.
TEST_P(ListingReadAheadTest, GivesEachWindowItsPlacesWithTheirRecords) {
  const std::size_t places = GetParam();
  const std::vector<std::uint32_t> listing = listingOf(places);
  const bool onePass = (places + WindowPlaces - 1) / WindowPlaces > ListingReadAhead::WindowsReadEach;
  ListingReadAhead ahead(files, WindowPlaces * files.entryBytes(), StepPlaces);
  for (const std::uint32_t entry : listing) ahead.add(entry);
  std::size_t parts = 1;
  while (!ahead.prepare()) ++parts;
  EXPECT_EQ(parts, onePass ? (places + StepPlaces - 1) / StepPlaces : 1);
  EXPECT_TRUE(ahead.prepare()) << "done stays done";

  std::vector<std::uint32_t> given;
  for (std::vector<std::uint32_t> window; !(window = ahead.nextWindow()).empty();) {
    EXPECT_LE(window.size(), WindowPlaces);
    const std::string name = onePass || given.empty() ? "TAPE" : "CHANGED";
    for (const std::uint32_t entry : window) {
      if (entry != 0) {
        EXPECT_EQ(files.read(entry), recordNamed(name, entry)) << "entry " << entry;
      }
    }
    given.insert(given.end(), window.begin(), window.end());
    if (given.size() == window.size()) changeAll();
  }
  EXPECT_EQ(given, listing);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()), {}), 3)
      << "the three data files alone";
}

INSTANTIATE_TEST_SUITE_P(Lengths, ListingReadAheadTest,
                         ::testing::Values(1, WindowPlaces * ListingReadAhead::WindowsReadEach,
                                           WindowPlaces * ListingReadAhead::WindowsReadEach + 1, 100, 101));

}  // namespace
}  // namespace kornix::catalog
