/*
 * Checks how a CatalogRecord keeps an entry in memory as three fixed-length parts, DAT, DA2 and
 * DA3. Values go in through setters and come back as field text or as raw part bytes, so the byte
 * layout is tested along with the text. The last tests turn a float entry number into a record
 * number.
 */
#include "catalog/catalog_record.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kornix::catalog {
namespace {

TEST(CatalogRecord, NeverWrittenEntryIsAllZeroBytes) {
  const CatalogRecord record;
  EXPECT_EQ(record.part(RecordPart::Dat).size(), 200u);
  EXPECT_EQ(record.part(RecordPart::Da2).size(), 340u);
  EXPECT_EQ(record.part(RecordPart::Da3).size(), 136u);
  EXPECT_EQ(record.status(), entrystatus::Empty);
  // The count constructor is needed because a literal would end at its first zero byte. An unset
  // field holds zero bytes, not blanks.
  EXPECT_EQ(record.field(Field::Title), std::string(40, '\0'));
}

TEST(CatalogRecord, FieldTextIsPaddedWithBlanksOrCutToItsWidth) {
  CatalogRecord record;
  record.setField(Field::CatalogNo, "VHS-17");
  // Renamable11 fills bytes 130 to 133 of DA3, so without the cut its fifth letter, F, would land
  // in the status word at 134.
  record.setField(Field::Renamable11, "SHELF B");
  EXPECT_EQ(record.field(Field::CatalogNo), "VHS-17        ");
  EXPECT_EQ(record.field(Field::Renamable11), "SHEL");
  EXPECT_EQ(record.part(RecordPart::Da3).bytes()[134], 0) << "the cut text stays out of the status word";
}

TEST(CatalogRecord, RenamableFieldsAreNumberedOneToEleven) {
  EXPECT_EQ(renamableField(1), Field::Renamable1);
  EXPECT_EQ(renamableField(7), Field::Renamable7);
  EXPECT_EQ(renamableField(11), Field::Renamable11);
  EXPECT_THROW(renamableField(0), std::out_of_range);
  EXPECT_THROW(renamableField(12), std::out_of_range);
}

TEST(CatalogRecord, CopyingTheFieldsOfOneFileKeepsLinksAndReservedBytes) {
  CatalogRecord target;
  target.setPreviousEntry(4);
  target.setNextEntry(9);
  target.setStatus(entrystatus::Deleted);
  // `dat` is a copy, taken after the links and status are set; taken earlier, setPart would write
  // zeros back over them.
  platform::Record dat = target.part(RecordPart::Dat);
  dat.bytes()[123] = 0x5A;
  dat.bytes()[199] = 0xA5;
  target.setPart(RecordPart::Dat, dat);

  CatalogRecord source;
  source.setField(Field::Title, "THE THIRD MAN");
  source.setField(Field::Value, "19.95");
  source.setField(Field::Studio, "LONDON FILMS");
  target.copyFields(source, RecordPart::Dat);

  EXPECT_EQ(target.field(Field::Title), source.field(Field::Title));
  EXPECT_EQ(target.field(Field::Value), source.field(Field::Value));
  EXPECT_EQ(target.field(Field::Studio), std::string(35, '\0')) << "a DA3 field is not a DAT field";
  EXPECT_EQ(target.previousEntry(), 4.0f);
  EXPECT_EQ(target.nextEntry(), 9.0f);
  EXPECT_EQ(target.status(), entrystatus::Deleted);
  EXPECT_EQ(target.part(RecordPart::Dat).bytes()[123], 0x5A);
  EXPECT_EQ(target.part(RecordPart::Dat).bytes()[199], 0xA5);
}

TEST(CatalogRecord, RefusesARecordOfAnotherFile) {
  CatalogRecord record;
  EXPECT_THROW(record.setPart(RecordPart::Da2, platform::Record(DatRecordLength)), std::invalid_argument);
}

struct EntryNumberCase {
  float entry;
  std::uint32_t record;
};

class EntryNumber : public ::testing::TestWithParam<EntryNumberCase> {};

TEST_P(EntryNumber, NamesTheRecordOfItsNearestWholeNumber) {
  EXPECT_EQ(recordNumberOf(GetParam().entry), GetParam().record);
}

// 12.4 rounds down to 12 and 12.6 up to 13, while -2 gives 0 instead of wrapping round. Up to
// 16777216, 2 to the 24th, a float holds each whole number exactly.
INSTANTIATE_TEST_SUITE_P(Values, EntryNumber,
                         ::testing::Values(EntryNumberCase{1.0f, 1}, EntryNumberCase{0.9f, 1},
                                           EntryNumberCase{12.4f, 12}, EntryNumberCase{12.6f, 13},
                                           EntryNumberCase{0.0f, 0}, EntryNumberCase{-2.0f, 0},
                                           EntryNumberCase{16777216.0f, 16777216}));

}  // namespace
}  // namespace kornix::catalog
