/*
 * Checks the control file both ways: values set through ControlFile are compared with the raw
 * bytes on disk, and raw bytes planted on disk are read back through ControlFile. Record 1 holds
 * the level and the entry count, record 5 the last entry number, and the labels of the renamable
 * fields lie in records of their own. The fixture opens a file in its own catalogue directory for
 * each test. Its store() patches a record while the control file is closed, and stored() fetches
 * bytes without going through ControlFile.
 */
#include "catalog/control_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/level.h"
#include "platform/record_file.h"
#include "text/mbf.h"

namespace kornix::catalog {
namespace {

using testing::bytesOf;
using testing::CatalogDirectory;

constexpr std::size_t Length = ControlFile::RecordLength;

class ControlFileTest : public ::testing::Test {
 protected:
  ControlFileTest() { control.open(directory.file("VIDEO.KXR")); }

  // Writes `bytes` at `offset` of control record `number`, as another program would have left them.
  void store(std::uint32_t number, std::size_t offset, const std::vector<std::uint8_t>& bytes) {
    // The control file is closed while a second handle changes the record and opened again
    // afterwards, so the tests can go on using `control` straight away. The record is read first
    // and written back whole, which keeps the bytes around the patch; `offset` plus the number of
    // bytes must stay within Length, as std::copy doesn't check it.
    control.close();
    platform::RecordFile file = platform::RecordFile::open(directory.file("VIDEO.KXR"), Length);
    platform::Record record = file.read(number);
    std::copy(bytes.begin(), bytes.end(), record.bytes().begin() + static_cast<std::ptrdiff_t>(offset));
    file.write(number, record);
    file.close();
    control.open(directory.file("VIDEO.KXR"));
  }

  std::vector<std::uint8_t> stored(std::uint32_t number, std::size_t offset, std::size_t length) const {
    return directory.recordBytes("VIDEO.KXR", Length, number, offset, length);
  }

  // Declared before `control`, so the directory is there when the constructor opens the file and
  // outlives the open control file on destruction.
  CatalogDirectory directory;
  ControlFile control;
};

TEST_F(ControlFileTest, MissingFileIsCreatedAndReadsAsANewCatalogue) {
  EXPECT_TRUE(directory.exists("VIDEO.KXR"));
  EXPECT_EQ(control.level(), 0);
  EXPECT_EQ(control.entryCount(), 0u);
  EXPECT_EQ(control.storedLastEntry(), 0.0f);
  // The stored number is 0, but lastEntry() gives 1, so the first entry of a new catalogue has a
  // valid entry to chain behind: itself.
  EXPECT_EQ(control.lastEntry(), 1u);
  EXPECT_EQ(control.labels(), LabelTable());
}

TEST_F(ControlFileTest, StoresEachValueAtItsOffset) {
  control.setLevel(ProfessionalLevel);
  control.setEntryCount(25);
  control.setLastEntry(13);
  EXPECT_EQ(stored(1, 0, 2), (std::vector<std::uint8_t>{5, 0}));
  // The count is an eight-byte MBF double with its exponent last: 0x85 stands for 2 to the 5th,
  // and 0x48 with the implied top bit is 0xC8, or 200/256. 32 times 0.78125 is 25.
  EXPECT_EQ(stored(1, 2, 8), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0x48, 0x85}));
  // The last entry number is a four-byte single, 16 times 208/256 = 13, and the other four bytes
  // of its eight-byte field are filled with blanks.
  EXPECT_EQ(stored(5, 2, 8), (std::vector<std::uint8_t>{0, 0, 0x50, 0x84, ' ', ' ', ' ', ' '}));
  EXPECT_EQ(control.level(), 5);
  EXPECT_EQ(control.entryCount(), 25u);
  EXPECT_EQ(control.storedLastEntry(), 13.0f);
}

TEST_F(ControlFileTest, WritesCarryTheRestOfTheRecordOver) {
  // Filler of 0xAA makes a byte that a setter wrongly clears or overwrites stand out, which zeros
  // would hide. The level is set after the count because both share record 1, so writing the level
  // could destroy the count.
  const std::vector<std::uint8_t> foreign(Length, 0xAA);
  store(1, 0, foreign);
  store(5, 0, foreign);
  control.setEntryCount(25);
  control.setLevel(5);
  control.setLastEntry(1);

  EXPECT_EQ(control.entryCount(), 25u) << "the level dialog keeps the count";
  EXPECT_EQ(stored(1, 10, 4), std::vector<std::uint8_t>(4, 0xAA));
  EXPECT_EQ(stored(5, 0, 2), std::vector<std::uint8_t>(2, 0xAA));
  EXPECT_EQ(stored(5, 10, 4), std::vector<std::uint8_t>(4, 0xAA));
}

struct LastEntryCase {
  float stored;
  EntryNumber startsFrom;
};

class StoredLastEntry : public ControlFileTest, public ::testing::WithParamInterface<LastEntryCase> {};

TEST_P(StoredLastEntry, GivesTheEntryToChainBehind) {
  const auto single = text::toMbfSingle(GetParam().stored);
  store(5, 2, std::vector<std::uint8_t>(single.begin(), single.end()));
  EXPECT_EQ(control.lastEntry(), GetParam().startsFrom);
}

// Numbers are rounded, so 12.6 gives 13, and whatever comes out below 1 is raised to 1, as -3
// shows; the result can be used as a record number without another test.
INSTANTIATE_TEST_SUITE_P(Values, StoredLastEntry,
                         ::testing::Values(LastEntryCase{0.0f, 1}, LastEntryCase{0.5f, 1}, LastEntryCase{-3.0f, 1},
                                           LastEntryCase{0.9f, 1}, LastEntryCase{7.0f, 7},
                                           LastEntryCase{12.6f, 13}));

struct EntryCountCase {
  double stored;
  EntryNumber counted;
};

class StoredEntryCount : public ControlFileTest, public ::testing::WithParamInterface<EntryCountCase> {};

TEST_P(StoredEntryCount, CountsWholeEntriesUpToTheHighestEntryNumber) {
  const auto stored = text::toMbfDouble(GetParam().stored);
  store(1, 2, std::vector<std::uint8_t>(stored.begin(), stored.end()));
  EXPECT_EQ(control.entryCount(), GetParam().counted);
}

// Negative counts give 0 and fractions are rounded. 16'777'216 is still counted as itself, and the
// larger values stop at HighestEntryNumber; 1e30 doesn't fit a 32-bit integer, so the limit has to
// be applied before the conversion.
INSTANTIATE_TEST_SUITE_P(Values, StoredEntryCount,
                         ::testing::Values(EntryCountCase{0, 0}, EntryCountCase{25, 25}, EntryCountCase{-4, 0},
                                           EntryCountCase{2.4, 2}, EntryCountCase{2.6, 3},
                                           EntryCountCase{16'777'216, 16'777'216},
                                           EntryCountCase{16'777'217, HighestEntryNumber},
                                           EntryCountCase{4'294'967'295.0, HighestEntryNumber},
                                           EntryCountCase{1e30, HighestEntryNumber}));

struct LabelCase {
  std::string name;
  std::uint32_t record;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
  int field;
  std::string label;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of dumping
// its bytes.
void PrintTo(const LabelCase& label, std::ostream* out) { *out << label.name; }

class StoredLabel : public ControlFileTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(StoredLabel, IsReadAtItsRecordAndWidth) {
  const LabelCase& label = GetParam();
  store(label.record, label.offset, label.bytes);
  const LabelTable labels = control.labels();
  EXPECT_EQ(labels.label(label.field), label.label);
  // The other labels must still be at their defaults, which shows that the planted bytes are read
  // for one label only.
  for (int other = 1; other <= LabelTable::Count; ++other) {
    if (other != label.field) {
      EXPECT_EQ(labels.label(other), LabelTable().label(other)) << "label " << other;
    }
  }
}

// The first byte decides whether a label counts as stored: codes 0 and 31 give the default, while
// a blank, code 32, begins a label like a letter does. Text is cut at the field's width, and
// trailing blanks inside it are kept.
INSTANTIATE_TEST_SUITE_P(
    Labels, StoredLabel,
    ::testing::Values(
        LabelCase{"FirstFromRecord2", 2, 10, bytesOf("CAST"), 1, "CAST"},
        LabelCase{"SecondCutToTen", 7, 0, bytesOf("GUEST STARS XY"), 2, "GUEST STAR"},
        LabelCase{"SecondBeginningWithABlank", 7, 0, bytesOf(" ALSO WITH    "), 2, " ALSO WITH"},
        LabelCase{"ThirdFiveLettersAndBlanks", 8, 0, bytesOf("XXXXX         "), 3, "XXXXX   "},
        LabelCase{"FourthBeginningWithCode31", 9, 0, {31, 'M', 'O', 'R', 'E'}, 4, "OTHER"},
        LabelCase{"SeventhBeginningWithCode0", 12, 0, {0, 'S', 'C', 'O', 'R', 'E'}, 7, "RATING"},
        LabelCase{"TenthFromRecord15", 15, 0, bytesOf("CRITIC  "), 10, "CRITIC  "},
        LabelCase{"EleventhFromRecord3", 3, 2, bytesOf("SHELF 12"), 11, "SHELF 12"}),
    [](const auto& tested) { return tested.param.name; });

struct LabelPlace {
  int field;
  std::uint32_t record;
  std::size_t offset;
};

class WrittenLabel : public ControlFileTest, public ::testing::WithParamInterface<LabelPlace> {};

TEST_P(WrittenLabel, GoesToItsFieldPaddedToItsWidthAndCarriesTheRecordOver) {
  const LabelPlace place = GetParam();
  // The width must be at least 2, since "AB" is written into the expected bytes and `width - 2` is
  // unsigned.
  const std::size_t width = LabelTable::width(place.field);
  store(place.record, 0, std::vector<std::uint8_t>(Length, 0xAA));

  control.setLabel(place.field, "AB");
  std::vector<std::uint8_t> expected(Length, 0xAA);
  std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(place.offset), width, ' ');
  expected[place.offset] = 'A';
  expected[place.offset + 1] = 'B';
  EXPECT_EQ(stored(place.record, 0, Length), expected);
  EXPECT_EQ(control.labels().label(place.field), "AB" + std::string(width - 2, ' '));

  control.setLabel(place.field, "A NAME FAR TOO LONG FOR ANY FIELD");
  EXPECT_EQ(control.labels().label(place.field), std::string("A NAME FAR TOO LONG").substr(0, width));

  // Clearing writes zero bytes, not blanks, because a field beginning with a blank would be read
  // as a stored label. The 0xAA filler can't disturb the final comparison, as no two labels share
  // a record.
  control.clearLabel(place.field);
  std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(place.offset), width, 0);
  EXPECT_EQ(stored(place.record, 0, Length), expected);
  EXPECT_EQ(control.labels(), LabelTable()) << "every label at its default again";
}

// Labels 2 to 10 lie at the start of record field + 5, so label 7 is in record 12; labels 1 and 11
// are the exceptions, inside records 2 and 3.
INSTANTIATE_TEST_SUITE_P(EveryLabel, WrittenLabel,
                         ::testing::Values(LabelPlace{1, 2, 10}, LabelPlace{2, 7, 0}, LabelPlace{3, 8, 0},
                                           LabelPlace{4, 9, 0}, LabelPlace{5, 10, 0}, LabelPlace{6, 11, 0},
                                           LabelPlace{7, 12, 0}, LabelPlace{8, 13, 0}, LabelPlace{9, 14, 0},
                                           LabelPlace{10, 15, 0}, LabelPlace{11, 3, 2}),
                         [](const auto& place) { return "Label" + std::to_string(place.param.field); });

TEST_F(ControlFileTest, OnlyRenamableFieldsHaveLabels) {
  EXPECT_THROW(control.setLabel(0, "X"), std::out_of_range);
  EXPECT_THROW(control.clearLabel(12), std::out_of_range);
}

}  // namespace
}  // namespace kornix::catalog
