/*
 * Checks how DataFiles spreads an entry over the DAT, DA2 and DA3 files and keeps the entries
 * chained. The level given to open() decides which files take part; a record is then written with
 * rewrite() or writeNew() and checked through read() or straight from the bytes on disk.
 * writeNew() also needs the control file and a running last entry number, which it moves on to the
 * entry just written. Further tests cover reading ahead, the delete toggle and the search for a
 * free record. The fixture sets up the directory and names; a test calls openAt() itself, after
 * planting any records it needs.
 */
#include "catalog/data_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "catalog/catalog_files.h"
#include "catalog/level.h"
#include "platform/platform_error.h"
#include "platform/record_file.h"
#include "support/raised_code.h"

namespace kornix::catalog {
namespace {

using testing::CatalogDirectory;
using Bytes = std::vector<std::uint8_t>;

// Entry links as MBF singles, exponent byte last. 0x81 gives 2 times 0.5 = 1 and 0x82 gives 4
// times 0.5 = 2; with 0x40 in the mantissa the fraction becomes 0.75, so 4 times 0.75 = 3.
const Bytes MbfOne{0, 0, 0, 0x81};
const Bytes MbfTwo{0, 0, 0, 0x82};
const Bytes MbfThree{0, 0, 0x40, 0x82};

class DataFilesTest : public ::testing::Test {
 protected:
  // May be called again in a test to reopen the same catalogue at another level; the files already
  // written stay in the directory.
  void openAt(int level) {
    files.open(names, level, directory.drives());
    control.open(directory.drives().resolve(names.controlFile));
  }

  // Leaves a record as an earlier run or another program wrote it; call before openAt.
  void storeRaw(const std::string& name, std::size_t length, std::uint32_t number, const platform::Record& record) {
    platform::RecordFile file = platform::RecordFile::open(directory.file(name), length);
    file.write(number, record);
  }

  // Reads from disk without going through `files`, so the check can't be satisfied by something
  // DataFiles holds in memory.
  Bytes datBytes(std::uint32_t number, std::size_t offset, std::size_t length) const {
    return directory.recordBytes("VIDEO.DAT", DatRecordLength, number, offset, length);
  }

  // Fills only two DAT fields and leaves the links, status and reserved bytes at zero, like a form
  // typed in from scratch. What a written entry has in those places therefore comes from the
  // write, not from here.
  CatalogRecord formWithTitle(const std::string& title) const {
    CatalogRecord form;
    form.setField(Field::Title, title);
    form.setField(Field::Stars, "STARS OF " + title);
    return form;
  }

  CatalogDirectory directory;
  const CatalogNames names = deriveCatalogNames("B:VIDEO.DAT");
  DataFiles files;
  ControlFile control;
};

struct FieldCase {
  std::string name;
  Field field;
  std::string file;
  std::size_t recordLength;
  std::size_t offset;
  std::size_t width;
};

void PrintTo(const FieldCase& field, std::ostream* out) { *out << field.name; }

class StoredField : public DataFilesTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(StoredField, LiesAtItsOffsetAndReadsBack) {
  const FieldCase& field = GetParam();
  openAt(ProfessionalLevel);
  std::string text;
  // Neighbouring letters differ, so a field written one byte too early or too late, or cut short,
  // doesn't match.
  for (std::size_t i = 0; i < field.width; ++i) text += static_cast<char>('A' + i % 26);
  CatalogRecord record;
  record.setField(field.field, text);
  files.rewrite(2, record);

  // The whole record is compared, not just the field, so a write that spills into a neighbour
  // fails as well. The record starts from zeros, and the only other byte expected is the low byte
  // of the status word, 2 for in use, which rewrite() sets in all three files.
  Bytes expected(field.recordLength, 0);
  std::copy(text.begin(), text.end(), expected.begin() + static_cast<std::ptrdiff_t>(field.offset));
  const std::size_t statusOffset = field.file == "VIDEO.DAT" ? 187 : field.file == "VIDEO.DA2" ? 318 : 134;
  expected[statusOffset] = 2;
  EXPECT_EQ(directory.recordBytes(field.file, field.recordLength, 2, 0, field.recordLength), expected);
  EXPECT_EQ(files.read(2).field(field.field), text);
}

// The gaps between the fields are taken by other data. In DAT, Renamable1 ends at 119, where the
// next link starts; the previous link is at 127, and the title ends at 187, where the status word
// begins. In DA2 the status word at 318 separates Renamable10 from Renamable7, and in DA3 it
// follows Renamable11 at 134.
INSTANTIATE_TEST_SUITE_P(
    Layout, StoredField,
    ::testing::Values(FieldCase{"Stars", Field::Stars, "VIDEO.DAT", 200, 0, 40},
                      FieldCase{"Director", Field::Director, "VIDEO.DAT", 200, 40, 40},
                      FieldCase{"CatalogNo", Field::CatalogNo, "VIDEO.DAT", 200, 80, 14},
                      FieldCase{"Note", Field::Renamable1, "VIDEO.DAT", 200, 94, 25},
                      FieldCase{"Value", Field::Value, "VIDEO.DAT", 200, 139, 8},
                      FieldCase{"Title", Field::Title, "VIDEO.DAT", 200, 147, 40},
                      FieldCase{"CoStars", Field::Renamable2, "VIDEO.DA2", 340, 0, 40},
                      FieldCase{"Producer", Field::Renamable3, "VIDEO.DA2", 340, 40, 40},
                      FieldCase{"Other", Field::Renamable4, "VIDEO.DA2", 340, 80, 40},
                      FieldCase{"Type", Field::Renamable5, "VIDEO.DA2", 340, 120, 10},
                      FieldCase{"Year", Field::Renamable6, "VIDEO.DA2", 340, 130, 8},
                      FieldCase{"Review1", Field::Renamable8, "VIDEO.DA2", 340, 138, 60},
                      FieldCase{"Review2", Field::Renamable9, "VIDEO.DA2", 340, 198, 60},
                      FieldCase{"Review3", Field::Renamable10, "VIDEO.DA2", 340, 258, 60},
                      FieldCase{"RatingBehindTheStatusWord", Field::Renamable7, "VIDEO.DA2", 340, 320, 20},
                      FieldCase{"Studio", Field::Studio, "VIDEO.DA3", 136, 0, 35},
                      FieldCase{"Soundtrack", Field::Soundtrack, "VIDEO.DA3", 136, 35, 35},
                      FieldCase{"Screenplay", Field::Screenplay, "VIDEO.DA3", 136, 70, 30},
                      FieldCase{"Comment", Field::Comment, "VIDEO.DA3", 136, 100, 16},
                      FieldCase{"Time", Field::Time, "VIDEO.DA3", 136, 116, 14},
                      FieldCase{"Location", Field::Renamable11, "VIDEO.DA3", 136, 130, 4}),
    [](const auto& tested) { return tested.param.name; });

struct LevelFilesCase {
  int level;
  bool secondFile;
  bool thirdFile;
};

class LevelFiles : public DataFilesTest, public ::testing::WithParamInterface<LevelFilesCase> {};

// Each file that takes part is exactly one record long after entry 1 is written, and a file the
// level doesn't use must not even be created.
TEST_P(LevelFiles, AreCreatedAndWrittenAsTheLevelAsks) {
  openAt(GetParam().level);
  files.rewrite(1, formWithTitle("METROPOLIS"));
  EXPECT_EQ(directory.read("VIDEO.DAT").size(), DatRecordLength);
  EXPECT_EQ(directory.exists("VIDEO.DA2"), GetParam().secondFile);
  EXPECT_EQ(directory.exists("VIDEO.DA3"), GetParam().thirdFile);
  if (GetParam().secondFile) {
    EXPECT_EQ(directory.read("VIDEO.DA2").size(), Da2RecordLength);
  }
  if (GetParam().thirdFile) {
    EXPECT_EQ(directory.read("VIDEO.DA3").size(), Da3RecordLength);
  }
}

// The second file comes in at level 3 and the third at level 5. Level 7 shows that higher levels
// keep both files.
INSTANTIATE_TEST_SUITE_P(Levels, LevelFiles,
                         ::testing::Values(LevelFilesCase{0, false, false}, LevelFilesCase{1, false, false},
                                           LevelFilesCase{3, true, false}, LevelFilesCase{4, true, false},
                                           LevelFilesCase{5, true, true}, LevelFilesCase{7, true, true}),
                         [](const auto& tested) { return "Level" + std::to_string(tested.param.level); });

TEST_F(DataFilesTest, ReadingGivesZeroBytesForFilesTheLevelDoesNotUse) {
  openAt(ProfessionalLevel);
  CatalogRecord record = formWithTitle("NOSFERATU");
  record.setField(Field::Renamable2, "MAX SCHRECK");
  record.setField(Field::Studio, "PRANA");
  files.rewrite(1, record);

  // DA2 and DA3 are still on disk with text in them, so the zero bytes show that the level, not
  // the presence of a file, decides what is read.
  openAt(CollectorLevel);
  const CatalogRecord collector = files.read(1);
  EXPECT_EQ(collector.field(Field::Title), record.field(Field::Title));
  EXPECT_EQ(collector.part(RecordPart::Da2), CatalogRecord().part(RecordPart::Da2));
  EXPECT_EQ(collector.part(RecordPart::Da3), CatalogRecord().part(RecordPart::Da3));
}

TEST_F(DataFilesTest, ReadingAheadGivesTheSameRecordsInTheOrderAskedFor) {
  openAt(AdvancedLevel);
  for (std::uint32_t entry = 1; entry <= 2000; ++entry) {
    CatalogRecord record = formWithTitle("TAPE " + std::to_string(entry));
    record.setField(Field::Renamable2, "CO-STAR " + std::to_string(entry));
    files.rewrite(entry, record);
  }
  // A second DataFiles that is never told to read ahead serves as the reference for the records
  // `files` returns.
  DataFiles direct;
  direct.open(names, AdvancedLevel, directory.drives());
  // The order jumps back and forth, asks for 999 twice and includes an entry past the end of the
  // files, which must read as never written instead of failing.
  const std::vector<std::uint32_t> order = {1700, 3, 2500, 999, 1000, 999, 4, 1};  // 2500 was never written
  files.readAhead(order);
  for (const std::uint32_t entry : order) EXPECT_EQ(files.read(entry), direct.read(entry)) << entry;
  std::vector<std::uint32_t> more(2000);
  // 7 and 2000 have no common factor, so the expression visits each entry from 1 to 2000 once, in
  // scattered order: place 0 gives 2000, place 1 gives 1993 and place 286 gives 1998.
  for (std::uint32_t place = 0; place < more.size(); ++place) more[place] = 2000 - place * 7 % 2000;
  files.readAhead(more);
  // ASSERT stops at the first mismatch, where EXPECT could report up to 2000 of them.
  for (const std::uint32_t entry : more) ASSERT_EQ(files.read(entry), direct.read(entry)) << entry;

  // The order begins with 1700, but 3 is asked for first. Leaving the announced order must still
  // give the right record, and 1700 must be readable afterwards.
  files.readAhead(order);
  EXPECT_EQ(files.read(3).field(Field::Title), formWithTitle("TAPE 3").field(Field::Title))
      << "an entry out of the order given is read from the files";
  EXPECT_EQ(files.read(1700).field(Field::Renamable2).substr(0, 12), "CO-STAR 1700");
}

TEST_F(DataFilesTest, AWriteForgetsWhatWasReadAhead) {
  openAt(CollectorLevel);
  files.rewrite(1, formWithTitle("BEFORE"));
  files.readAhead(std::vector<std::uint32_t>{1});
  // The write falls between reading ahead and reading. If the record read ahead were kept, the
  // next read would give BEFORE.
  files.rewrite(1, formWithTitle("AFTER"));
  EXPECT_EQ(files.read(1).field(Field::Title).substr(0, 5), "AFTER");
}

TEST_F(DataFilesTest, EntryBeyondTheEndReadsAsNeverWritten) {
  openAt(ProfessionalLevel);
  EXPECT_EQ(files.read(40), CatalogRecord());
}

TEST_F(DataFilesTest, FilesAreNamedThroughTheDriveMap) {
  const CatalogNames elsewhere = deriveCatalogNames("Q:VIDEO.DAT");
  // A valid catalogue is opened first so that the failed open has something to replace: afterwards
  // no catalogue is open, not the earlier one.
  files.open(names, AdvancedLevel, directory.drives());
  EXPECT_EQ(kornix::testing::raisedCode([&] { files.open(elsewhere, AdvancedLevel, directory.drives()); }),
            platform::errorcode::PathNotFound)
      << "opened a catalogue on a drive without a directory";
  EXPECT_FALSE(files.isOpen());
}

TEST_F(DataFilesTest, FirstNewEntryOfANewCatalogueLinksToItself) {
  openAt(CollectorLevel);
  // Nothing is stored yet, so lastEntry() gives 1. Entry 1 is thus chained behind itself, and both
  // of its links are 1.
  EntryNumber lastEntry = control.lastEntry();
  files.writeNew(1, formWithTitle("M"), control, lastEntry);

  EXPECT_EQ(lastEntry, 1u);
  EXPECT_EQ(datBytes(1, 119, 4), MbfOne) << "next";
  EXPECT_EQ(datBytes(1, 127, 4), MbfOne) << "previous";
  EXPECT_EQ(datBytes(1, 187, 2), (Bytes{2, 0}));
  EXPECT_EQ(files.read(1).field(Field::Title), formWithTitle("M").field(Field::Title));
  EXPECT_EQ(directory.recordBytes("VIDEO.KXR", ControlFile::RecordLength, 5, 2, 8),
            (Bytes{0, 0, 0, 0x81, ' ', ' ', ' ', ' '}));
}

// Each new entry gets the last one as its previous link and itself as its next link, and the last
// one's next link is turned to the new entry. Entry 2 is written with previous 1 and next 2, and
// entry 1 then points to 2; writing entry 3 changes entry 2's next link from 2 to 3. `lastEntry`
// has to be carried from call to call for this to work.
TEST_F(DataFilesTest, NewEntriesInARowAreChainedAndTheLastPointsToItself) {
  openAt(CollectorLevel);
  EntryNumber lastEntry = control.lastEntry();
  for (std::uint32_t entry = 1; entry <= 3; ++entry) {
    files.writeNew(entry, formWithTitle("PART " + std::to_string(entry)), control, lastEntry);
  }

  const Bytes previous[] = {MbfOne, MbfOne, MbfTwo};
  const Bytes next[] = {MbfTwo, MbfThree, MbfThree};
  for (std::uint32_t entry = 1; entry <= 3; ++entry) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(datBytes(entry, 127, 4), previous[entry - 1]);
    EXPECT_EQ(datBytes(entry, 119, 4), next[entry - 1]);
  }
  EXPECT_EQ(lastEntry, 3u);
  EXPECT_EQ(control.storedLastEntry(), 3.0f);
}

TEST_F(DataFilesTest, NewEntryTakesTheReservedBytesOfTheEntryWrittenLast) {
  platform::Record last(DatRecordLength);
  // The pattern has no zero bytes, so reserved bytes copied from entry 4 can't be confused with
  // the zeros of an untouched record.
  for (std::size_t i = 0; i < DatRecordLength; ++i) last.bytes()[i] = static_cast<std::uint8_t>(0x20 + i % 90);
  storeRaw("VIDEO.DAT", DatRecordLength, 4, last);
  openAt(CollectorLevel);
  // Set by hand to the planted entry; the control file of this new catalogue has no last entry
  // stored.
  EntryNumber lastEntry = 4;

  const CatalogRecord form = formWithTitle("THE GENERAL");
  files.writeNew(7, form, control, lastEntry);

  const Bytes lastBefore(last.bytes().begin(), last.bytes().end());
  Bytes lastAfter = directory.recordBytes("VIDEO.DAT", DatRecordLength, 4, 0, DatRecordLength);
  EXPECT_EQ(Bytes(lastAfter.begin() + 119, lastAfter.begin() + 123), (Bytes{0, 0, 0x60, 0x83})) << "next is 7";
  // Putting the old link back into the copy read from disk lets the rest of entry 4 be compared in
  // one go. The link was checked just before: 8 times 0.875 is 7.
  std::copy(lastBefore.begin() + 119, lastBefore.begin() + 123, lastAfter.begin() + 119);
  EXPECT_EQ(lastAfter, lastBefore) << "only the next entry number of entry 4 changes";

  // The DAT bytes that belong to no field, link or status word: between the two links, between the
  // previous link and Value, and from the status word to the end at 200.
  const struct {
    std::size_t offset;
    std::size_t width;
  } reserved[] = {{123, 4}, {131, 8}, {189, 11}};
  for (const auto& bytes : reserved) {
    EXPECT_EQ(datBytes(7, bytes.offset, bytes.width), datBytes(4, bytes.offset, bytes.width)) << bytes.offset;
  }
  const CatalogRecord written = files.read(7);
  EXPECT_EQ(written.previousEntry(), 4.0f);
  EXPECT_EQ(written.nextEntry(), 7.0f);
  EXPECT_EQ(written.status(), entrystatus::InUse);
  EXPECT_EQ(written.field(Field::Title), form.field(Field::Title));
  EXPECT_EQ(written.field(Field::Director), form.field(Field::Director)) << "the form's empty fields replace entry 4's";
}

TEST_F(DataFilesTest, NewEntryWritesTheHigherLevelRecordsFromTheFormAsInUse) {
  openAt(ProfessionalLevel);
  // The form's own status words are still zero, so the in-use status found in DA2 and DA3 must
  // have been set by writeNew().
  CatalogRecord form = formWithTitle("RASHOMON");
  form.setField(Field::Renamable7, "*****");
  form.setField(Field::Time, "88 MIN");
  EntryNumber lastEntry = control.lastEntry();
  files.writeNew(1, form, control, lastEntry);

  const CatalogRecord written = files.read(1);
  EXPECT_EQ(written.field(Field::Renamable7), form.field(Field::Renamable7));
  EXPECT_EQ(written.field(Field::Time), form.field(Field::Time));
  EXPECT_EQ(written.da2Status(), entrystatus::InUse);
  EXPECT_EQ(written.da3Status(), entrystatus::InUse);
}

TEST_F(DataFilesTest, RewriteKeepsLinksAndReservedBytesAndPutsTheEntryInUse) {
  openAt(ProfessionalLevel);
  EntryNumber lastEntry = control.lastEntry();
  files.writeNew(1, formWithTitle("FIRST"), control, lastEntry);
  files.writeNew(2, formWithTitle("SECOND"), control, lastEntry);
  // Deleting first gives the entry status 9, so the in-use status at the end can only come from
  // rewrite().
  files.toggleDeleted(1);
  CatalogRecord shown = files.read(1);
  platform::Record dat = shown.part(RecordPart::Dat);
  // Byte 131 is changed in memory only, yet 0x77 is expected on disk: rewrite() takes the reserved
  // bytes from the record it is given, not from the file. An existing entry should therefore be
  // read before it is changed and written back.
  dat.bytes()[131] = 0x77;
  shown.setPart(RecordPart::Dat, dat);
  shown.setField(Field::Title, "FIRST, CHANGED");

  files.rewrite(1, shown);

  const CatalogRecord stored = files.read(1);
  EXPECT_EQ(stored.field(Field::Title), shown.field(Field::Title));
  EXPECT_EQ(stored.nextEntry(), 2.0f);
  EXPECT_EQ(stored.previousEntry(), 1.0f);
  EXPECT_EQ(datBytes(1, 131, 1), Bytes{0x77});
  EXPECT_EQ(stored.status(), entrystatus::InUse);
  EXPECT_EQ(stored.da2Status(), entrystatus::InUse);
  EXPECT_EQ(stored.da3Status(), entrystatus::InUse);
}

// The toggle goes from in use, 2, to deleted, 9, then to empty, 0, and back to 9. The second press
// doesn't return to 2, so code that needs to know whether an entry was in use can't rely on
// toggling twice. DA2 and DA3 must stay the same byte for byte.
TEST_F(DataFilesTest, DeleteKeyTogglesTheDatStatusOnly) {
  openAt(ProfessionalLevel);
  CatalogRecord record = formWithTitle("VERTIGO");
  record.setField(Field::Renamable2, "KIM NOVAK");
  record.setField(Field::Studio, "PARAMOUNT");
  files.rewrite(1, record);
  const Bytes da2 = directory.read("VIDEO.DA2");
  const Bytes da3 = directory.read("VIDEO.DA3");

  EXPECT_EQ(files.toggleDeleted(1), entrystatus::Deleted);
  EXPECT_EQ(datBytes(1, 187, 2), (Bytes{9, 0}));
  EXPECT_EQ(files.toggleDeleted(1), entrystatus::Empty);
  EXPECT_EQ(datBytes(1, 187, 2), (Bytes{0, 0}));
  EXPECT_EQ(files.toggleDeleted(1), entrystatus::Deleted);

  EXPECT_EQ(files.read(1).field(Field::Title), record.field(Field::Title)) << "a deleted entry keeps its data";
  EXPECT_EQ(directory.read("VIDEO.DA2"), da2);
  EXPECT_EQ(directory.read("VIDEO.DA3"), da3);
}

// The search starts at the given entry itself and moves upwards: from 11 it passes 11 and 12 and
// stops at 13. That record lies past the end of the file and reads as zeros, so it counts as free.
TEST_F(DataFilesTest, NewEntryIsPlacedBehindEntriesAlreadyTaken) {
  platform::Record inUse(DatRecordLength);
  inUse.setInteger(187, entrystatus::InUse);
  for (std::uint32_t entry = 1; entry <= 12; ++entry) storeRaw("VIDEO.DAT", DatRecordLength, entry, inUse);
  openAt(CollectorLevel);
  EXPECT_EQ(files.firstFree(11), 13u);
  EXPECT_EQ(files.firstFree(13), 13u);
}

struct PlacingCase {
  int status;
  bool taken;
};

class StatusWhenPlacing : public DataFilesTest, public ::testing::WithParamInterface<PlacingCase> {};

// Only record 1 exists, so a taken record sends the search to 2 and a free one gives 1 back.
TEST_P(StatusWhenPlacing, TakesTheRecordFromOneToTwelve) {
  platform::Record record(DatRecordLength);
  record.setInteger(187, static_cast<std::int16_t>(GetParam().status));
  storeRaw("VIDEO.DAT", DatRecordLength, 1, record);
  openAt(CollectorLevel);
  EXPECT_EQ(files.firstFree(1), GetParam().taken ? 2u : 1u);
}

// The cases lie on both sides of the limits: 1 and 12 are taken, while 0, 13 and -1 are free.
// Status 9 is inside the range, so a deleted entry keeps its place and isn't given to a new one.
INSTANTIATE_TEST_SUITE_P(Statuses, StatusWhenPlacing,
                         ::testing::Values(PlacingCase{0, false}, PlacingCase{1, true}, PlacingCase{2, true},
                                           PlacingCase{9, true}, PlacingCase{12, true}, PlacingCase{13, false},
                                           PlacingCase{-1, false}),
                         [](const auto& tested) {
                           // GoogleTest names may not contain a minus sign, so -1 becomes
                           // StatusMinus1, which also keeps it apart from Status1.
                           return "Status" + std::string(tested.param.status < 0 ? "Minus" : "") +
                                  std::to_string(std::abs(tested.param.status));
                         });

}  // namespace
}  // namespace kornix::catalog
