/*
 * Runs check, export, reindex and import on a catalogue whose entry count and data file disagree,
 * or whose data file is billions of records long with a hole in the middle. The fixture stores
 * three entries; farEntryAt lengthens the data file and writes one entry at its end, and setCount
 * puts any number into the control file. The tests then expect results that follow the records
 * really held, and for check and reindex also a bound on memory, which reading the hole into
 * memory would break.
 */
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalog/entry_number.h"
#include "catalog/level.h"
#include "support/index_entries.h"
#include "support/sparse_file.h"
#include "utility/check/catalog_check.h"
#include "utility/export/catalog_export.h"
#include "utility/import/catalog_import.h"
#include "utility/reindex/reindex.h"
#include "utility/utility_error.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

using catalog::EntryNumber;
using catalog::Field;
using catalog::HighestEntryNumber;

// The largest unsigned 32-bit number, so adding one to it in that width would wrap to 0.
constexpr EntryNumber Billions = 4'294'967'295;

// The peak memory of this process so far, in bytes.
std::uint64_t peakMemory() {
  // Linux gives ru_maxrss in kibibytes, hence the factor. The peak never falls during the life of
  // the process, so the tests take it before and after a call and look at the growth.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// Three entries, then, in a sparse data file, an entry far behind them with nothing between: the shape a save
// behind a damaged count left.
class SparseCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    storeEntries(catalog::CollectorLevel, {entry("Zulu", "Michael Caine", "Cy Endfield"),
                                           entry("Alien", "Sigourney Weaver", "Ridley Scott"),
                                           entry("Brazil", "", "Terry Gilliam")});
  }
  // The data file made `records` records long, the last of them the entry FAR AWAY; the count as given.
  void farEntryAt(EntryNumber records, EntryNumber count) {
    // The order matters: the file is lengthened first, the last record is then written over, and
    // the count is set at the end so that the value given is the one that stands.
    lengthenSparsely("VIDEOS.DAT", records, catalog::DatRecordLength);
    catalog::DataFiles data;
    data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), catalog::CollectorLevel, {});
    catalog::CatalogRecord record;
    record.setField(Field::Title, "FAR AWAY");
    data.rewrite(records, record);
    setCount(count);
  }
  void setCount(EntryNumber count) {
    catalog::ControlFile control;
    control.open("VIDEOS.KXR");
    control.setEntryCount(count);
  }
  // Measured from the file's size, independent of the count in the control file; a hole counts as
  // records too.
  std::uintmax_t datRecords() const { return std::filesystem::file_size("VIDEOS.DAT") / catalog::DatRecordLength; }

  WorkingDirectory directory;
};

bool mentions(const utility::CheckReport& report, const std::string& text) {
  for (const std::string& problem : report.problems) {
    if (problem.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(SparseCatalogue, CheckReadsOnlyTheRecordsTheDataFileHolds) {
  farEntryAt(Billions, Billions);
  const std::uint64_t before = peakMemory();
  const utility::CheckReport report = utility::checkCatalog({});
  // 256 << 20 is 256 MiB. Even one byte for each of the 4294967295 records would need close to 4
  // GiB.
  EXPECT_LT(peakMemory() - before, std::uint64_t{256} << 20);

  EXPECT_EQ(report.records, Billions);
  EXPECT_TRUE(mentions(report, "VIDEOS.KXR: the entry count 4294967295 is beyond the highest entry number, 16777216"));
  EXPECT_TRUE(mentions(report, "VIDEOS.DAT, entry 4294967295: not on the chain of links from the last entry"));
  EXPECT_FALSE(mentions(report, "entry 4: ")) << "the records in the hole are empty";
  // Exactly two: the hole of more than four billion records must not add a problem for each record
  // in it.
  EXPECT_EQ(report.problems.size(), 2u);
}

TEST_F(SparseCatalogue, CheckReportsACountBehindTheDataFilesEnd) {
  setCount(Billions);
  const utility::CheckReport report = utility::checkCatalog({});
  EXPECT_TRUE(mentions(report, "VIDEOS.KXR: the entry count 4294967295 is more than the 3 records of VIDEOS.DAT"));
}

TEST_F(SparseCatalogue, ExportWritesTheEntriesTheDataFileHolds) {
  farEntryAt(Billions, 3);
  std::ostringstream csv;
  // Three entries at the front and the far one; the count of 3 does not end the export early, and
  // the empty records between give no rows.
  EXPECT_EQ(utility::exportCatalog({}, csv), 4u);
  const std::string text = csv.str();
  EXPECT_NE(text.find("\r\n3,2,Brazil,"), std::string::npos);
  EXPECT_NE(text.find("\r\n4294967295,2,FAR AWAY,"), std::string::npos);
}

TEST_F(SparseCatalogue, ReindexReadsOnlyTheRecordsTheDataFileHolds) {
  farEntryAt(Billions, 3);
  {
    // A second entry at 16777216, the highest number an entry can have, while FAR AWAY stays
    // behind it. The block closes the data file before the rebuild reads it.
    catalog::DataFiles data;
    data.open(catalog::deriveCatalogNames("VIDEOS.DAT"), catalog::CollectorLevel, {});
    catalog::CatalogRecord record;
    record.setField(Field::Title, "LAST ENTRY");
    data.rewrite(HighestEntryNumber, record);
  }
  const std::uint64_t before = peakMemory();
  const utility::ReindexResult result = utility::reindexCatalog({});
  EXPECT_LT(peakMemory() - before, std::uint64_t{256} << 20);

  EXPECT_EQ(result.records, HighestEntryNumber) << "the records behind the highest entry number are no entries";
  const IndexEntries titles = indexEntries(directory.path(), "VIDEOS01.NDX");
  ASSERT_EQ(titles.size(), 4u);
  // In key order the titles are Alien, Brazil, LAST ENTRY, Zulu. FAR AWAY would sort right after
  // Brazil and take this place if it were indexed.
  EXPECT_EQ(titles.at(2).first.substr(0, 10), "LAST ENTRY");
  EXPECT_EQ(titles.at(2).second, static_cast<std::int32_t>(HighestEntryNumber));
}

// One state of the catalogue and the number of rows to import into it. A zero in farEntry or
// firstImported is a marker, which is possible because entries are numbered from 1.
struct ImportCase {
  std::string name;
  EntryNumber farEntry;  // 0: none, the data file holds the three entries only
  EntryNumber count;
  int rows;
  EntryNumber firstImported;  // 0: the import is refused as the catalogue is full
};

void PrintTo(const ImportCase& c, std::ostream* out) { *out << c.name; }

class ImportBehindTheCount : public SparseCatalogue, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportBehindTheCount, NumbersTheRowsAsTheFormWouldOrRefusesAFullCatalogue) {
  const ImportCase& c = GetParam();
  if (c.farEntry != 0) {
    farEntryAt(c.farEntry, c.count);
  } else {
    setCount(c.count);
  }
  // The stream is a temporary that ends with this statement, so in.csv is complete and closed
  // before the import opens it.
  std::ofstream("in.csv") << "TITLE\r\n" << [&] {
    std::string rows;
    for (int row = 1; row <= c.rows; ++row) rows += "Imported " + std::to_string(row) + "\r\n";
    return rows;
  }();
  const std::uintmax_t recordsBefore = datRecords();
  const std::vector<std::uint8_t> controlBefore = directory.read("VIDEOS.KXR");

  if (c.firstImported == 0) {
    try {
      utility::importCatalog({}, "in.csv");
      ADD_FAILURE() << "imported into a full catalogue";
    } catch (const utility::UtilityError& error) {
      EXPECT_NE(std::string(error.what()).find("the catalogue is full"), std::string::npos) << error.what();
    }
    // A refusal must come before anything is written: even with room for one of two rows, neither
    // file may change.
    EXPECT_EQ(datRecords(), recordsBefore);
    EXPECT_EQ(directory.read("VIDEOS.KXR"), controlBefore);
    return;
  }
  const utility::ImportResult result = utility::importCatalog({}, "in.csv");
  // Two rows from entry 4 take 4 and 5, so the last is 4 + 2 - 1 = 5 and the data file ends at 5
  // records.
  EXPECT_EQ(result.first, c.firstImported);
  EXPECT_EQ(result.last, c.firstImported + static_cast<EntryNumber>(c.rows) - 1);
  EXPECT_EQ(datRecords(), c.firstImported + static_cast<EntryNumber>(c.rows) - 1);
}

// A count far too high over three records is passed over and the rows start at 4. With 16777215
// records one number is left: one row takes 16777216, two rows are refused. Records beyond the
// highest number leave no room either.
INSTANTIATE_TEST_SUITE_P(
    Counts, ImportBehindTheCount,
    ::testing::Values(ImportCase{"CountOfTheLargest32BitNumber", 0, Billions, 2, 4},
                      ImportCase{"CountBeyondTwoToThe24", 0, 16'777'217, 2, 4},
                      ImportCase{"TheLastNumberLeft", HighestEntryNumber - 1, HighestEntryNumber - 1, 1,
                                 HighestEntryNumber},
                      ImportCase{"OneRowTooMany", HighestEntryNumber - 1, HighestEntryNumber - 1, 2, 0},
                      ImportCase{"AFullCatalogue", HighestEntryNumber, HighestEntryNumber, 1, 0},
                      ImportCase{"BillionsOfSparseRecords", Billions, Billions, 1, 0}),
    [](const ::testing::TestParamInfo<ImportCase>& param) { return param.param.name; });

}  // namespace
}  // namespace kornix::testing
