/*
 * Checks where new entries go when entry numbers reach their upper limit or the control file
 * disagrees with the data file. Sparse files stand in for catalogues of millions of records, and
 * the length of VIDEOS.DAT divided by the record length tells how many records there are. Links
 * between entries are compared as floats, which hold whole numbers exactly up to 16,777,216, the
 * highest entry number; the count is a double and can go beyond. In the damaged cases the data
 * file's length decides, not the control file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "catalog/catalog_record.h"
#include "catalog/entry_number.h"
#include "form/form_catalog.h"
#include "support/scenario.h"
#include "support/sparse_file.h"

namespace kornix::testing {
namespace {

using catalog::Field;
using catalog::HighestEntryNumber;

constexpr std::uint64_t DatLength = catalog::DatRecordLength;
const std::string FullMessage = "THE CATALOGUE IS FULL: 16,777,216 ENTRIES. PUSH ANY KEY... ";

// Catalogues whose numbers reach the highest entry number, held in sparse data files: only the last records
// are written.
class EntryNumberRange : public ::testing::Test {
 protected:
  // A data file of `records` records, the last one an entry in use written last, with the count given.
  void catalogueEndingAt(std::uint32_t records, double count) {
    // The file is lengthened first, so that writing the last record finds it at full size and the
    // records before it stay unwritten.
    lengthenSparsely("VIDEOS.DAT", records, DatLength);
    writeEntry(1, records, {{Field::Title, "THE LAST ONE"}});
    writeControl(1, count, static_cast<float>(records));
  }
  std::uintmax_t datRecords() const { return std::filesystem::file_size("VIDEOS.DAT") / DatLength; }

  WorkingDirectory directory;
};

TEST_F(EntryNumberRange, TheHighestEntryNumberIsSavedAndTheEntryAfterItRefused) {
  // One record is still free, although the count already claims 16,777,217 entries. The entry must
  // land at 16,777,216, directly behind the last record.
  catalogueEndingAt(HighestEntryNumber - 1, 16'777'217);
  const RunResult result = runKornix("1ONE MORE{F5}");

  EXPECT_EQ(readEntry(HighestEntryNumber).field(Field::Title), padded("ONE MORE"));
  EXPECT_EQ(readEntry(HighestEntryNumber).previousEntry(), static_cast<float>(HighestEntryNumber - 1));
  EXPECT_EQ(readControl().lastEntry, static_cast<float>(HighestEntryNumber));
  EXPECT_EQ(datRecords(), HighestEntryNumber);
  EXPECT_EQ(result.waitingText(23, 10, static_cast<int>(FullMessage.size())), FullMessage);
  EXPECT_EQ(result.waitingText(1, 60, 18), " ENTRY: 16,777,217") << "the number there is no room for";
}

struct FullCase {
  std::string name;
  std::string keys;
};
// GoogleTest finds this by its name and prints the case's name in messages instead of raw bytes.
void PrintTo(const FullCase& c, std::ostream* out) { *out << c.name; }

class FullCatalogue : public EntryNumberRange, public ::testing::WithParamInterface<FullCase> {};

TEST_P(FullCatalogue, RefusesTheNewEntryAndWritesNothing) {
  catalogueEndingAt(HighestEntryNumber, HighestEntryNumber);
  // Only the way through the search needs indexes. They have to exist before the snapshots below,
  // so that building them cannot pass for a change made by the program.
  if (GetParam().name == "FromTheSearchsOffer") makeIndexes();
  const std::vector<std::uint8_t> control = directory.read("VIDEOS.KXR");
  const auto modified = std::filesystem::last_write_time("VIDEOS.DAT");

  RunResult result = runKornix(GetParam().keys);
  EXPECT_EQ(result.waitingText(23, 10, static_cast<int>(FullMessage.size())), FullMessage);
  // A second run from the start with one more key: the first stopped at the message, this one
  // answers it.
  result = runKornix(GetParam().keys + "x");
  EXPECT_EQ(result.waitingText(5, 28, 22), " <1> Make New Entries ") << "a key goes back to the menu";

  EXPECT_EQ(datRecords(), HighestEntryNumber);
  EXPECT_EQ(std::filesystem::last_write_time("VIDEOS.DAT"), modified);
  EXPECT_EQ(directory.read("VIDEOS.KXR"), control);
  EXPECT_EQ(readEntry(HighestEntryNumber).field(Field::Title), padded("THE LAST ONE"));
}

INSTANTIATE_TEST_SUITE_P(WaysToANewEntry, FullCatalogue,
                         ::testing::Values(FullCase{"FromTheMenu", "1"},
                                           FullCase{"FromTheSearchsOffer", "3NOT THERE{F6}{F1}"}),
                         [](const ::testing::TestParamInfo<FullCase>& param) { return param.param.name; });

struct DamagedControlCase {
  std::string name;
  double count;
  float lastEntry;
};
void PrintTo(const DamagedControlCase& c, std::ostream* out) { *out << c.name; }

class DamagedControlFile : public EntryNumberRange, public ::testing::WithParamInterface<DamagedControlCase> {};

// Three entries, and a control file that counts, or names as written last, an entry far behind the data file's
// end: the new entry goes right behind the last record, and nothing is written farther.
TEST_P(DamagedControlFile, ANewEntryGoesRightBehindTheDataFilesLastRecord) {
  // The data file ends at record 3 whatever the control file says, so the new entry must become 4
  // and the form then offers 5.
  for (std::uint32_t entry = 1; entry <= 3; ++entry) writeEntry(1, entry, {{Field::Title, "OLD"}});
  writeControl(1, GetParam().count, GetParam().lastEntry);

  const RunResult result = runKornix("1NEW{F5}");
  EXPECT_EQ(result.waitingText(1, 60, 18), " ENTRY:          5");
  EXPECT_EQ(readEntry(4).field(Field::Title), padded("NEW"));
  EXPECT_EQ(datRecords(), 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedControlFile,
    ::testing::Values(DamagedControlCase{"CountOfTheLargest32BitNumber", 4'294'967'295.0, 3},
                      DamagedControlCase{"CountBeyondTwoToThe24", 16'777'217, 3},
                      DamagedControlCase{"LastEntryOfTheLargest32BitNumber", 3, 4'294'967'295.0f}),
    [](const ::testing::TestParamInfo<DamagedControlCase>& param) { return param.param.name; });

TEST_F(EntryNumberRange, ALastEntryBehindTheDataFilesEndBeginsTheChainAfresh) {
  for (std::uint32_t entry = 1; entry <= 3; ++entry) writeEntry(1, entry, {{Field::Title, "OLD"}});
  writeControl(1, 3, 4'294'967'295.0f);
  runKornix("1NEW{F5}");
  // With no usable last entry to link to, entry 4 points to itself in both directions and becomes
  // the last one.
  EXPECT_EQ(readEntry(4).previousEntry(), 4.0f);
  EXPECT_EQ(readEntry(4).nextEntry(), 4.0f);
  EXPECT_EQ(readControl().lastEntry, 4.0f);
}

TEST_F(EntryNumberRange, TheEditPromptRefusesNumbersBehindTheDataFilesEnd) {
  for (std::uint32_t entry = 1; entry <= 3; ++entry) writeEntry(1, entry, {{Field::Title, "OLD"}});
  writeControl(1, 4'294'967'295.0, 3);
  // The prompt gets 4. The control file's count would allow it, but the limit shown and applied is
  // the 3 records in the data file.
  const RunResult result = runKornix("24{Enter}");
  EXPECT_EQ(result.waitingPicture(8, 11),
            "This number enter is greater than the\n"
            "\n"
            "number of entries so far (    3).\n"
            "Push any key to start over...\n");
  EXPECT_EQ(datRecords(), 3u);
}

}  // namespace
}  // namespace kornix::testing
