/*
 * Checks the exact bytes that fields of a fixed-length record take: blank-padded text, two-byte
 * integers, and four- and eight-byte numbers in Microsoft Binary Format. The parameterized tests
 * write one field through bytesAfter, which also fails if a byte outside the field changed; the
 * number tests then write the value into a second record and read it back. The last test covers
 * fields that reach past the end of the record.
 */
#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kornix::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The bytes of a record of `length` zero bytes after `change`, from `offset` on.
template <typename Change>
Bytes bytesAfter(std::size_t length, std::size_t offset, std::size_t width, Change change) {
  // The check below relies on a new record holding only zero bytes; the field itself need not be
  // zero.
  Record record(length);
  change(record);
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i < offset || i >= offset + width) {
      EXPECT_EQ(record.bytes()[i], 0) << "byte " << i << " outside the field";
    }
  }
  // The field must lie inside the record, offset + width <= length, or these iterators run past
  // its end.
  return Bytes(record.bytes().begin() + static_cast<std::ptrdiff_t>(offset),
               record.bytes().begin() + static_cast<std::ptrdiff_t>(offset + width));
}

struct TextCase {
  const char* text;
  std::size_t width;
  const char* stored;
};

class RecordText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RecordText, IsLeftJustifiedAndPaddedWithBlanksOrCut) {
  const auto& [text, width, stored] = GetParam();
  const Bytes bytes = bytesAfter(20, 3, width, [&](Record& r) { r.setText(3, width, text); });
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), stored);
}

// The blanks in `stored` bring it to exactly `width` characters. Bytes above 0x7f must come
// through unconverted: the last case keeps 0x82 and 0xe9 and adds one blank to fill four bytes.
INSTANTIATE_TEST_SUITE_P(Texts, RecordText,
                         ::testing::Values(TextCase{"ABC", 6, "ABC   "}, TextCase{"ABCDEFGH", 4, "ABCD"},
                                           TextCase{"", 3, "   "}, TextCase{"EXACT", 5, "EXACT"},
                                           TextCase{"\x82t\xe9", 4, "\x82t\xe9 "}));

TEST(RecordText, ReadsTheFieldAsItStandsZeroBytesIncluded) {
  Record record(8);
  record.setText(0, 3, "AB");
  // The length 5 is given because a string built from the literal alone would stop at its first
  // zero byte. Bytes 0 to 2 hold "AB ", bytes 3 and 4 were never written.
  EXPECT_EQ(record.text(0, 5), std::string("AB \0\0", 5));
}

struct NumberCase {
  double value;
  Bytes stored;
};

class RecordInteger : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RecordInteger, IsTwoBytesLittleEndianTwosComplement) {
  const auto value = static_cast<std::int16_t>(GetParam().value);
  EXPECT_EQ(bytesAfter(6, 1, 2, [&](Record& r) { r.setInteger(1, value); }), GetParam().stored);
  Record record(6);
  record.setInteger(1, value);
  EXPECT_EQ(record.integer(1), value);
}

// The low byte comes first: 258 is 0x0102 and is stored as 02 01, -32768 is 0x8000 and is stored
// as 00 80.
INSTANTIATE_TEST_SUITE_P(Integers, RecordInteger,
                         ::testing::Values(NumberCase{0, {0x00, 0x00}}, NumberCase{2, {0x02, 0x00}},
                                           NumberCase{9, {0x09, 0x00}}, NumberCase{258, {0x02, 0x01}},
                                           NumberCase{-1, {0xff, 0xff}}, NumberCase{32767, {0xff, 0x7f}},
                                           NumberCase{-32768, {0x00, 0x80}}));

class RecordSingle : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RecordSingle, IsFourBytesOfMicrosoftBinaryFormat) {
  const auto value = static_cast<float>(GetParam().value);
  EXPECT_EQ(bytesAfter(10, 5, 4, [&](Record& r) { r.setSingle(5, value); }), GetParam().stored);
  Record record(10);
  record.setSingle(5, value);
  EXPECT_EQ(record.single(5), value);
}

// The last byte is the exponent plus 0x80 for a mantissa from 0.5 up to 1, and the top bit of the
// byte before it is the sign, in place of the mantissa's leading 1. So 10 = 0.625 * 2^4 gives 0x84
// and 0x20, and -1 differs from 1 only by 0x80. The values are exact in a float, so they can be
// compared with EXPECT_EQ.
INSTANTIATE_TEST_SUITE_P(Singles, RecordSingle,
                         ::testing::Values(NumberCase{0, {0, 0, 0, 0}}, NumberCase{1, {0, 0, 0, 0x81}},
                                           NumberCase{-1, {0, 0, 0x80, 0x81}}, NumberCase{10, {0, 0, 0x20, 0x84}},
                                           NumberCase{0.5, {0, 0, 0, 0x80}}));

class RecordDouble : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RecordDouble, IsEightBytesOfMicrosoftBinaryFormat) {
  const double value = GetParam().value;
  EXPECT_EQ(bytesAfter(12, 2, 8, [&](Record& r) { r.setDoublePrecision(2, value); }), GetParam().stored);
  Record record(12);
  record.setDoublePrecision(2, value);
  EXPECT_EQ(record.doublePrecision(2), value);
}

INSTANTIATE_TEST_SUITE_P(Doubles, RecordDouble,
                         ::testing::Values(NumberCase{0, {0, 0, 0, 0, 0, 0, 0, 0}},
                                           NumberCase{1, {0, 0, 0, 0, 0, 0, 0, 0x81}},
                                           NumberCase{-10, {0, 0, 0, 0, 0, 0, 0xa0, 0x84}}));

// The first three fields end at byte 11 of 10: 8 + 3, 9 + 2 and 7 + 4. The offset size_t(-1) plus
// 8 wraps round to 7, so a bounds check that simply adds offset and width would let it through.
// The last call ends exactly at 10 and must be accepted.
TEST(RecordFields, OutsideTheRecordAreRefused) {
  Record record(10);
  EXPECT_THROW(record.setText(8, 3, "ABC"), std::out_of_range);
  EXPECT_THROW(record.integer(9), std::out_of_range);
  EXPECT_THROW(record.single(7), std::out_of_range);
  EXPECT_THROW(record.doublePrecision(std::size_t(-1)), std::out_of_range);
  EXPECT_NO_THROW(record.setDoublePrecision(2, 1.0));
}

}  // namespace
}  // namespace kornix::platform
