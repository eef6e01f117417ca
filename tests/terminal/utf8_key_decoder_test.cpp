/*
 * Feeds bytes one at a time to the decoder and collects the characters it has ready after each.
 * Valid UTF-8 comes out as its character; a byte that fits no valid sequence comes out as the
 * character of the same number, so no key is lost. A sequence may stay unfinished between feeds
 * until flush ends the wait.
 */
#include "terminal/utf8_key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kornix::terminal {
namespace {

struct DecodingCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::u32string characters;  // after the bytes and a pause
};

class Utf8KeyDecoding : public testing::TestWithParam<DecodingCase> {};

TEST_P(Utf8KeyDecoding, LosesNoKey) {
  Utf8KeyDecoder decoder;
  std::u32string decoded;
  for (const std::uint8_t byte : GetParam().bytes) {
    decoder.feed(byte);
    while (decoder.hasCharacter()) decoded += decoder.takeCharacter();
  }
  // Stands for the pause: after 'a', E2, 94 two bytes still wait for a third, and this releases
  // them as U+00E2 and U+0094.
  decoder.flush();
  while (decoder.hasCharacter()) decoded += decoder.takeCharacter();
  EXPECT_EQ(decoded, GetParam().characters);
  EXPECT_FALSE(decoder.holdsPartialCharacter());
}

// E0 80 8A would spell U+000A in three bytes and ED A0 80 the surrogate U+D800; UTF-8 allows
// neither, so the bytes come out singly.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8KeyDecoding,
    testing::Values(
        DecodingCase{"AsciiAndZero", {'A', 'm', 0}, std::u32string{U'A', U'm', 0}},
        DecodingCase{"TwoByteCharacter", {'A', 0xC3, 0xA9, 'b'}, U"A\u00E9b"},
        DecodingCase{"ThreeAndFourBytes", {0xE2, 0x94, 0x80, 0xF0, 0x9F, 0x8E, 0xAC}, U"\u2500\U0001F3AC"},
        DecodingCase{"Latin1ByteAmongAscii", {'A', 'm', 0xE9, 'l', 'i', 'e'}, U"Am\u00E9lie"},
        DecodingCase{"SequenceCutShortByAnAsciiByte", {0xC3, 'x', 'y'}, U"\u00C3xy"},
        DecodingCase{"SequenceCutShortAtThePause", {'a', 0xE2, 0x94}, U"a\u00E2\u0094"},
        DecodingCase{"StrayContinuationByte", {0xA9, 'z'}, U"\u00A9z"},
        DecodingCase{"OverlongSpelling", {0xE0, 0x80, 0x8A, 'k'}, U"\u00E0\u0080\u008Ak"},
        DecodingCase{"Surrogate", {0xED, 0xA0, 0x80}, U"\u00ED\u00A0\u0080"},
        DecodingCase{"LeadByteAfterAnUnfinishedOne", {0xC3, 0xC3, 0xA9}, U"\u00C3\u00E9"}),
    [](const testing::TestParamInfo<DecodingCase>& testCase) { return std::string(testCase.param.name); });

TEST(Utf8KeyDecoder, HoldsAnUnfinishedSequenceUntilItsLastByte) {
  Utf8KeyDecoder decoder;
  decoder.feed(0xE2);
  decoder.feed(0x96);
  EXPECT_TRUE(decoder.holdsPartialCharacter());
  EXPECT_FALSE(decoder.hasCharacter());
  // The payload bits 2, 16 and 13 (hex) join to 2000 + 580 + 13 = 2593.
  decoder.feed(0x93);
  ASSERT_TRUE(decoder.hasCharacter());
  EXPECT_EQ(decoder.takeCharacter(), U'\u2593');
  EXPECT_FALSE(decoder.holdsPartialCharacter());
}

}  // namespace
}  // namespace kornix::terminal
