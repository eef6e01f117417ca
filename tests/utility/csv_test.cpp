/*
 * Checks the CSV reader and writer on texts in memory: what is quoted, how text is split into
 * records and fields, and which faults are reported. The tests call next() until it returns false
 * or throws a CsvError, which carries the row and, for the limits, the field's place or the number
 * of fields. The limits are tested for the right fault, for reading on with the next record and
 * for how little is kept of a huge input, which a stream buffer makes on demand.
 */
#include "utility/csv/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace kornix::utility {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows readAll(const std::string& text) {
  std::istringstream in(text);
  CsvReader reader(in);
  Rows rows;
  std::vector<std::string> fields;
  while (reader.next(fields)) rows.push_back(fields);
  return rows;
}

TEST(CsvWriter, QuotesOnlyFieldsThatNeedItAndEndsRecordsInCrLf) {
  std::ostringstream out;
  writeCsvRecord(out, {"plain", "a,b", "say \"hi\"", "two\r\nlines", "", "caf\xC3\xA9"});
  // Empty text and UTF-8 text stay bare; a comma, a quote or a line break brings quotes, and a
  // quote inside is doubled.
  EXPECT_EQ(out.str(), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",,caf\xC3\xA9\r\n");
}

TEST(CsvReader, ReadsWhatTheWriterWrites) {
  const std::vector<std::string> fields = {"a,b", "\"", "\n", "\r\n", "", " blank around ", ",,,"};
  std::ostringstream out;
  writeCsvRecord(out, fields);
  // The second record shows that the line breaks inside the first did not end it early and that
  // its own line end was found.
  writeCsvRecord(out, {"x"});
  EXPECT_EQ(readAll(out.str()), (Rows{fields, {"x"}}));
}

struct ReadCase {
  const char* name;
  std::string text;
  Rows rows;
};

class CsvReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvReading, GivesTheRecords) { EXPECT_EQ(readAll(GetParam().text), GetParam().rows); }

// An empty line gives a record with no fields, not one with an empty field, while two commas give
// three empty ones. A last record without a line end still counts, but an empty text gives no
// record at all.
INSTANTIATE_TEST_SUITE_P(
    Texts, CsvReading,
    ::testing::Values(ReadCase{"LineFeedsAlone", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
                      ReadCase{"NoLineEndAtTheEnd", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
                      ReadCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFTITLE\r\n", {{"TITLE"}}},
                      ReadCase{"EmptyLineIsARecordOfNoFields", "a\r\n\r\nb\r\n", {{"a"}, {}, {"b"}}},
                      ReadCase{"EmptyFields", ",,\r\n", {{"", "", ""}}},
                      ReadCase{"QuotedLineBreak", "\"one\ntwo\",x\r\n", {{"one\ntwo", "x"}}},
                      ReadCase{"Empty", "", {}}),
    [](const auto& tested) { return std::string(tested.param.name); });

struct FaultCase {
  const char* name;
  std::string text;
  std::uint64_t row;
  const char* message;
};

class CsvFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CsvFaults, AreReportedWithTheirRow) {
  try {
    readAll(GetParam().text);
    FAIL() << "read without complaint";
  } catch (const CsvError& error) {
    EXPECT_EQ(error.row(), GetParam().row);
    EXPECT_STREQ(error.what(), GetParam().message);
  }
}

// The row is that of the record with the fault: the quote opened in row 3 runs on to the end of
// the text and is still reported as row 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, CsvFaults,
    ::testing::Values(FaultCase{"UnclosedQuote", "a\r\nb\r\n\"open,\r\nc\r\n", 3, "a quoted field is not closed"},
                      FaultCase{"QuoteInsideAField", "a\r\nab\"c\r\n", 2, "a quote inside a field that is not quoted"},
                      FaultCase{"TextAfterTheClosingQuote", "\"a\"b\r\n", 1, "text after the closing quote of a field"},
                      FaultCase{"CarriageReturnAlone", "a\rb\r\n", 1, "a line break inside a field that is not quoted"}),
    [](const auto& tested) { return std::string(tested.param.name); });


// A field of `length` characters, `character` (one UTF-8 character) repeated.
std::string repeated(const std::string& character, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += character;
  return text;
}

TEST(CsvReaderLongestField, TakesFieldsOfThatManyCharactersCountingUtf8CharactersNotBytes) {
  const std::string sixty = repeated("\xC3\xA9", 60);
  // Sixty times a character of two bytes is 120 bytes but 60 characters; the quotes around them do
  // not count either.
  std::istringstream in("a,\"" + sixty + "\"\r\n" + repeated("x", 60) + "\r\n");
  CsvReader reader(in, 60);
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.next(fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"a", sixty}));
  ASSERT_TRUE(reader.next(fields));
  EXPECT_EQ(fields, (std::vector<std::string>{repeated("x", 60)}));
}

struct LongFieldCase {
  const char* name;
  std::string record;
  // Counted from 0, unlike the row, which starts at 1.
  std::size_t field;
};

class CsvReaderLongField : public ::testing::TestWithParam<LongFieldCase> {};

TEST_P(CsvReaderLongField, IsRefusedWithItsRowAndPlaceAndTheNextRecordIsRead) {
  std::istringstream in("head\r\n" + GetParam().record + "\r\nnext,row\r\n");
  CsvReader reader(in, 60);
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.next(fields));
  try {
    reader.next(fields);
    FAIL() << "read without complaint";
  } catch (const CsvError& error) {
    EXPECT_EQ(error.row(), 2u);
    EXPECT_EQ(error.field(), GetParam().field);
    EXPECT_STREQ(error.what(), "more than 60 characters");
  }
  // The fault does not leave the reader inside the bad record: that one is passed over to its end,
  // so row 3 comes whole.
  ASSERT_TRUE(reader.next(fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"next", "row"}));
  EXPECT_EQ(reader.row(), 3u);
}

// A doubled quote counts as one character: 31 times a quote, CR and LF make 93, over the limit,
// though written as 124. Of two long fields in a record the first is reported.
INSTANTIATE_TEST_SUITE_P(
    Records, CsvReaderLongField,
    ::testing::Values(LongFieldCase{"Plain", "a," + repeated("x", 61), 1},
                      LongFieldCase{"Quoted", "\"" + repeated("x", 61) + "\",b", 0},
                      LongFieldCase{"QuotedWithLineBreaksAndQuotes", "a,b,\"" + repeated("\"\"\r\n", 31) + "\"", 2},
                      LongFieldCase{"Utf8", "a," + repeated("\xE2\x99\xA5", 61), 1},
                      LongFieldCase{"FirstOfTwo", repeated("x", 61) + "," + repeated("y", 100), 0}),
    [](const auto& tested) { return std::string(tested.param.name); });

struct WideRecordCase {
  const char* name;
  std::string record;
  std::uint64_t fields;
};

class CsvReaderWideRecord : public ::testing::TestWithParam<WideRecordCase> {};

TEST_P(CsvReaderWideRecord, IsRefusedWithItsCountKeepingNoMoreFieldsAndTheNextRecordIsRead) {
  std::istringstream in("a,b\r\n" + GetParam().record + "\r\nnext,row\r\n");
  CsvReader reader(in, 60, 2);
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.next(fields));
  try {
    reader.next(fields);
    FAIL() << "read without complaint";
  } catch (const CsvError& error) {
    EXPECT_EQ(error.row(), 2u);
    EXPECT_EQ(error.fields(), GetParam().fields);
    EXPECT_TRUE(error.readOn());
    EXPECT_STREQ(error.what(), "more than 2 fields");
    EXPECT_EQ(fields.size(), 2u) << "the fields kept";
  }
  ASSERT_TRUE(reader.next(fields));
  EXPECT_EQ(fields, (std::vector<std::string>{"next", "row"}));
}

// Commas inside quotes part nothing, so the third record has 4 fields. In the last, a field of 100
// characters lies past the limit of 2 fields, and the fault is the number of fields, not that
// length.
INSTANTIATE_TEST_SUITE_P(
    Records, CsvReaderWideRecord,
    ::testing::Values(WideRecordCase{"OneTooMany", "a,b,c", 3}, WideRecordCase{"EmptyFields", ",,,,", 5},
                      WideRecordCase{"QuotedCommasAndLineBreaks", "a,\"b,\r\n,\",\"c,\",d", 4},
                      WideRecordCase{"LongFieldsBeyondTheLimit", "a,b," + std::string(100, 'x') + ",y", 4}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(CsvReaderMostFields, AreOnlyThoseOfTheRecordsAfterTheLimitIsSet) {
  std::istringstream in("a,b,c,d\r\na,b,c\r\n");
  CsvReader reader(in, 60, 4);
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.next(fields));
  // Lowers the limit from 4 to 3 for what is read from now on: the first record is already out,
  // and the next one fits exactly.
  reader.limitFields(fields.size() - 1);
  EXPECT_TRUE(reader.next(fields));
  EXPECT_EQ(fields.size(), 3u);
}

// Characters made as they are read, so that a field of any length costs no memory to give.
class EndlessField : public std::streambuf {
 public:
  explicit EndlessField(std::uint64_t length, char fill = 'x') : left_(length), fill_(fill) {}
  std::uint64_t left() const { return left_; }

 protected:
  // Called when the block is used up: refills it with up to 4096 characters and points the stream
  // at them, so 20,000,000 take 4882 full blocks and one of 3328. After that it returns end of
  // file.
  int_type underflow() override {
    if (left_ == 0) return traits_type::eof();
    const std::size_t block = static_cast<std::size_t>(std::min<std::uint64_t>(left_, sizeof block_));
    std::fill_n(block_, block, fill_);
    left_ -= block;
    setg(block_, block_, block_ + block);
    return traits_type::to_int_type(block_[0]);
  }

 private:
  std::uint64_t left_;
  char fill_;
  char block_[4096];
};

TEST(CsvReaderLongestField, KeepsNoMoreOfAHugeFieldThanTheLongestOne) {
  EndlessField huge(20'000'000);
  std::istream in(&huge);
  CsvReader reader(in, 60);
  std::vector<std::string> fields;
  EXPECT_THROW(reader.next(fields), CsvError);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].size(), 60u) << "the text kept of the field";
  EXPECT_LE(fields[0].capacity(), 128u);
}

TEST(CsvReaderMostFields, KeepNoMoreOfAHugeRecordOfEmptyFieldsThanThat) {
  EndlessField commas(20'000'000, ',');
  std::istream in(&commas);
  CsvReader reader(in, 60, 8);
  std::vector<std::string> fields;
  try {
    reader.next(fields);
    FAIL() << "read without complaint";
  } catch (const CsvError& error) {
    // The fields are counted to the end, one more than the commas, although only 8 of them are
    // kept.
    EXPECT_EQ(error.fields(), 20'000'001u);
  }
  EXPECT_EQ(fields.size(), 8u);
  EXPECT_LE(fields.capacity(), 16u);
}

}  // namespace
}  // namespace kornix::utility
