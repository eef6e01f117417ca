#include "utility/csv.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(out.str(), "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",,caf\xC3\xA9\r\n");
}

TEST(CsvReader, ReadsWhatTheWriterWrites) {
  const std::vector<std::string> fields = {"a,b", "\"", "\n", "\r\n", "", " blank around ", ",,,"};
  std::ostringstream out;
  writeCsvRecord(out, fields);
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

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvFaults,
    ::testing::Values(FaultCase{"UnclosedQuote", "a\r\nb\r\n\"open,\r\nc\r\n", 3, "a quoted field is not closed"},
                      FaultCase{"QuoteInsideAField", "a\r\nab\"c\r\n", 2, "a quote inside a field that is not quoted"},
                      FaultCase{"TextAfterTheClosingQuote", "\"a\"b\r\n", 1, "text after the closing quote of a field"},
                      FaultCase{"CarriageReturnAlone", "a\rb\r\n", 1, "a line break inside a field that is not quoted"}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace kornix::utility
