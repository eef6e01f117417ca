/*
 * Checks the conversion of floats and doubles to and from Microsoft Binary Format, in four and
 * eight bytes. The last byte is the exponent, the one before it carries the sign in its top bit,
 * and the mantissa is stored lowest byte first with its leading 1 left out. Values too large are
 * clamped, while NaN and values too small become zero.
 */
#include "text/mbf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kornix::text {
namespace {

using Single = std::array<std::uint8_t, 4>;
using Double = std::array<std::uint8_t, 8>;

TEST(MbfSingle, KnownValuesHaveTheirBytePatterns) {
  struct Case {
    float value;
    Single bytes;
  };
  // The value is the mantissa, from 1 up to 2, times two to the power of the exponent byte less
  // 129. For 10, 0x84 gives 2^3 and 0x20 of 0x80 gives 1.25, and 8 * 1.25 = 10.
  const Case cases[] = {
      {0.0f, {0x00, 0x00, 0x00, 0x00}},   {1.0f, {0x00, 0x00, 0x00, 0x81}},  {0.5f, {0x00, 0x00, 0x00, 0x80}},
      {-1.0f, {0x00, 0x00, 0x80, 0x81}},  {10.0f, {0x00, 0x00, 0x20, 0x84}}, {3.0f, {0x00, 0x00, 0x40, 0x82}},
      {12.5f, {0x00, 0x00, 0x48, 0x84}},  {-0.0f, {0x00, 0x00, 0x00, 0x00}},
      {16777215.0f, {0xFF, 0xFF, 0x7F, 0x98}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toMbfSingle(c.value), c.bytes) << c.value;
    // Holds for -0.0 too: it is stored as plain zero, and the two zeros compare equal.
    EXPECT_EQ(fromMbfSingle(c.bytes), c.value) << c.value;
  }
}

TEST(MbfSingle, EveryStoredNumberReadsBackExactly) {
  for (const float value : {0.0f, 0.5f, 1.0f, 3.0f, 12.5f, 1e6f, 16777215.0f, 0.1f, 1.7e38f, 1.2e-38f}) {
    for (const float signed_value : {value, -value}) {
      // Both formats keep 24 mantissa bits, so nothing is rounded within the range.
      const Single bytes = toMbfSingle(signed_value);
      EXPECT_EQ(fromMbfSingle(bytes), signed_value) << signed_value;
    }
  }
}

TEST(MbfSingle, NumbersOutsideItsRangeAreClampedOrZero) {
  const float largest = fromMbfSingle(Single{0xFF, 0xFF, 0x7F, 0xFF});
  EXPECT_FLOAT_EQ(largest, 1.7014117e38f);
  // The top exponent 0xFF stands for 2^126, so the format ends just below 2^127, about 1.7e38, and
  // 3e38 is beyond it.
  EXPECT_EQ(toMbfSingle(3e38f), (Single{0xFF, 0xFF, 0x7F, 0xFF}));
  EXPECT_EQ(toMbfSingle(-std::numeric_limits<float>::infinity()), (Single{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(toMbfSingle(std::numeric_limits<float>::quiet_NaN()), Single{});
  EXPECT_EQ(toMbfSingle(std::numeric_limits<float>::denorm_min()), Single{});
  // The smallest normal float is 2^-126, and -126 + 129 = 3.
  EXPECT_EQ(toMbfSingle(std::numeric_limits<float>::min()), (Single{0x00, 0x00, 0x00, 0x03}));
}

TEST(MbfSingle, AZeroExponentReadsAsZeroWhateverTheMantissa) {
  EXPECT_EQ(fromMbfSingle(Single{0x12, 0x34, 0xD6, 0x00}), 0.0f);
}

TEST(MbfDouble, KnownValuesHaveTheirBytePatterns) {
  struct Case {
    double value;
    Double bytes;
  };
  // A double has 52 fraction bits and this format 55, so the three lowest bits are zero: the
  // fraction 0x999999999999A of 0.1 shifted left by three ends in 0xD0.
  const Case cases[] = {
      {0.0, {0, 0, 0, 0, 0, 0, 0x00, 0x00}},  {1.0, {0, 0, 0, 0, 0, 0, 0x00, 0x81}},
      {0.5, {0, 0, 0, 0, 0, 0, 0x00, 0x80}},  {-1.0, {0, 0, 0, 0, 0, 0, 0x80, 0x81}},
      {10.0, {0, 0, 0, 0, 0, 0, 0x20, 0x84}}, {12.5, {0, 0, 0, 0, 0, 0, 0x48, 0x84}},
      {0.1, {0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toMbfDouble(c.value), c.bytes) << c.value;
    EXPECT_EQ(fromMbfDouble(c.bytes), c.value) << c.value;
  }
}

TEST(MbfDouble, EveryStoredNumberReadsBackExactly) {
  for (const double value : {0.0, 0.5, 1.0, 3.0, 12.5, 1e6, 16777215.0, 0.1, 123456789.123456789, 1e-38}) {
    for (const double signed_value : {value, -value}) {
      EXPECT_EQ(fromMbfDouble(toMbfDouble(signed_value)), signed_value) << signed_value;
    }
  }
}

// With exponent 0x81 one unit of the lowest byte is 2^-55, so 0x04 is 2^-53 and 0x06 is 3 * 2^-54.
TEST(MbfDouble, TheWiderMantissaIsRoundedToNearestWhenRead) {
  // 1 + 2^-53 and 1 + 3 * 2^-54 lie between doubles: the first is a tie (to even: 1), the second rounds up.
  EXPECT_EQ(fromMbfDouble(Double{0x04, 0, 0, 0, 0, 0, 0, 0x81}), 1.0);
  EXPECT_EQ(fromMbfDouble(Double{0x06, 0, 0, 0, 0, 0, 0, 0x81}), 1.0 + std::ldexp(1.0, -52));
  // All 55 mantissa bits set rounds up to the next power of two.
  EXPECT_EQ(fromMbfDouble(Double{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x81}), 2.0);
}

TEST(MbfDouble, NumbersOutsideItsRangeAreClampedOrZero) {
  const Double largest{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF};
  EXPECT_EQ(toMbfDouble(1e39), largest);
  EXPECT_EQ(toMbfDouble(std::numeric_limits<double>::infinity()), largest);
  EXPECT_EQ(toMbfDouble(-1e300)[6], 0xFF);
  // The smallest exponent byte in use, 1, stands for 2^-128, about 2.9e-39, and 1e-39 lies below
  // it.
  EXPECT_EQ(toMbfDouble(1e-39), Double{});
  EXPECT_EQ(toMbfDouble(std::numeric_limits<double>::quiet_NaN()), Double{});
  EXPECT_EQ(toMbfDouble(std::numeric_limits<double>::denorm_min()), Double{});
  // Its 55 set bits do not fit a double, so reading rounds up to the power of two itself.
  EXPECT_EQ(fromMbfDouble(largest), std::ldexp(1.0, 127));
}

}  // namespace
}  // namespace kornix::text
