/*
 * Checks what KeyDecoder makes of the bytes that different terminals send: PC keys, typed
 * characters, or a refusal for a sequence that is no key. The tables all run through decode(),
 * which feeds a string at one instant, lets a second pass and collects the inputs until none is
 * left. One further test hands the decoder a terminal's own sequences, and another moves the time
 * by hand to check the escape delay. Times are passed in as arguments, so the tests never sleep.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kornix::terminal {
namespace {

using namespace std::chrono_literals;
using Input = DecodedInput;

// The shorthands build expected inputs. Extended keys are given by PC scan code, so ext(72) is the
// Up key.
constexpr Input key(KeyStroke k) { return Input::keyStroke(k); }
// The code is that of the PC code page, not of Unicode: é is expected as chr(130), however its
// bytes came.
constexpr Input chr(std::uint8_t code) { return key(KeyStroke::character(code)); }
constexpr Input ext(std::uint8_t scanCode) { return key(KeyStroke::extended(scanCode)); }
// Used for F1 to F10 only; the tables write F11 and F12 as ext(133) and ext(134).
constexpr Input F(int n) { return ext(scan::functionKey(n)); }
constexpr Input Esc = chr(keycode::Esc);
// One of these stands for a whole sequence or character that was recognised as no key. It differs
// from an empty list, which is what a NUL byte gives.
constexpr Input Refused = Input::refused();

// A fixed instant to count from. The times handed to the decoder are this one or this one plus an
// offset, so the speed of the machine has no influence.
const KeyDecoder::Clock::time_point Start{};

// Feeds the bytes at once, then lets time pass: what the decoder gave.
std::vector<Input> decode(const std::string& bytes, std::vector<KeySequence> terminfo = {}) {
  KeyDecoder decoder(std::move(terminfo));
  for (const char byte : bytes) decoder.feed(static_cast<std::uint8_t>(byte), Start);
  // Without this step a lone Esc would still be held as the possible start of a sequence, and a
  // sequence cut short, such as ESC [ 15, would never be given up as refused.
  decoder.wait(Start + 1s);
  std::vector<Input> inputs;
  while (decoder.hasInput()) inputs.push_back(decoder.take());
  // With no deadline left the decoder waits for nothing more. The check is an EXPECT, so the
  // inputs are still returned and the caller's comparison shows them too.
  EXPECT_FALSE(decoder.deadline()) << "still holding bytes";
  return inputs;
}

struct SequenceCase {
  // Becomes the last part of the test's name, so it must consist of letters, digits or underscores
  // and be unique within its table. Different tables may use the same name, as F1ToF4 does,
  // because the table's prefix tells them apart.
  const char* name;
  // A std::string can hold a NUL byte, but one made from a plain literal ends at the first NUL. A
  // case that needs one must give the length, as NulIsNothing does.
  std::string bytes;
  std::vector<Input> inputs;
};

// Holds no state of its own. Each table below runs the same test body over its cases, with a new
// decoder for each case.
class KeysSentBy : public testing::TestWithParam<SequenceCase> {};

// The vectors are compared whole, so a missing, additional or reordered input fails as well as a
// wrong one.
TEST_P(KeysSentBy, ArriveAsThePcKeys) { EXPECT_EQ(decode(GetParam().bytes), GetParam().inputs); }

std::string caseName(const testing::TestParamInfo<SequenceCase>& testCase) { return testCase.param.name; }

// PC codes of the keys with modifiers: Ctrl+Right 116, Ctrl+Up 141, Alt+Up 152, Shift+F1 84, Shift+F5 88,
// Ctrl+F1 94, Alt+F10 113, Ctrl+End 117, Ctrl+Del 147.
INSTANTIATE_TEST_SUITE_P(
    Xterm, KeysSentBy,
    testing::Values(
        SequenceCase{"F1ToF4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {F(1), F(2), F(3), F(4)}},
        SequenceCase{
            "F5ToF10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {F(5), F(6), F(7), F(8), F(9), F(10)}},
        SequenceCase{"CursorKeysNormal", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
        SequenceCase{"CursorKeysApplication", "\x1bOA\x1bOB\x1bOC\x1bOD", {ext(72), ext(80), ext(77), ext(75)}},
        SequenceCase{"HomeEnd", "\x1b[H\x1b[F\x1bOH\x1bOF", {ext(71), ext(79), ext(71), ext(79)}},
        SequenceCase{"InsDelPgUpPgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {ext(82), ext(83), ext(73), ext(81)}},
        SequenceCase{"CtrlRight", "\x1b[1;5C", {ext(116)}}, SequenceCase{"ShiftRightIsRight", "\x1b[1;2C", {ext(77)}},
        SequenceCase{"AltUp", "\x1b[1;3A", {ext(152)}}, SequenceCase{"ShiftF1", "\x1b[1;2P", {ext(84)}},
        SequenceCase{"ShiftF5", "\x1b[15;2~", {ext(88)}}, SequenceCase{"CtrlShiftF1", "\x1b[1;6P", {ext(94)}},
        SequenceCase{"AltF10", "\x1b[21;3~", {ext(113)}}, SequenceCase{"CtrlEnd", "\x1b[1;5F", {ext(117)}},
        SequenceCase{"CtrlDel", "\x1b[3;5~", {ext(147)}},
        SequenceCase{"F11F12", "\x1b[23~\x1b[24~", {ext(133), ext(134)}}, SequenceCase{"ShiftTab", "\x1b[Z", {ext(15)}},
        SequenceCase{"KeypadApplicationMode", "\x1bOp\x1bOy\x1bOk\x1bOM", {chr('0'), chr('9'), chr('+'), chr(13)}}),
    caseName);

// Rxvt marks modifiers by the final character: $ for Shift, ^ for Ctrl and @ for both, where xterm
// puts a number after a semicolon. Ctrl+Shift+F1 gives 94, the same as Ctrl+F1, so Ctrl wins over
// Shift. Shift with a cursor key or Home gives the plain key.
INSTANTIATE_TEST_SUITE_P(
    Rxvt, KeysSentBy,
    testing::Values(SequenceCase{"F1ToF5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {F(1), F(2), F(3), F(4), F(5)}},
                    SequenceCase{"HomeEnd", "\x1b[7~\x1b[8~", {ext(71), ext(79)}},
                    SequenceCase{"ShiftHomeIsHome", "\x1b[7$", {ext(71)}},
                    SequenceCase{"ShiftF1", "\x1b[11$", {ext(84)}},
                    SequenceCase{"CtrlF1", "\x1b[11^", {ext(94)}},
                    SequenceCase{"CtrlShiftF1", "\x1b[11@", {ext(94)}},
                    SequenceCase{"CtrlDel", "\x1b[3^", {ext(147)}},
                    SequenceCase{"ShiftUpIsUp", "\x1b[a", {ext(72)}},
                    SequenceCase{"CtrlUpCtrlRight", "\x1bOa\x1bOc", {ext(141), ext(116)}},
                    SequenceCase{"AltUpAsEscEsc", "\x1b\x1b[A", {ext(152)}},
                    SequenceCase{"AltF1AsEscEsc", "\x1b\x1b[11~", {ext(104)}}),
    caseName);

// The decoder is not told which terminal is typing, so the tables must hold together. Home is ESC
// [ 1 ~ here and ESC [ 7 ~ in rxvt, and both must give 71.
INSTANTIATE_TEST_SUITE_P(
    PuttyAndVt220, KeysSentBy,
    testing::Values(SequenceCase{"F1ToF4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {F(1), F(2), F(3), F(4)}},
                    SequenceCase{"HomeEnd", "\x1b[1~\x1b[4~", {ext(71), ext(79)}},
                    SequenceCase{"CursorKeys", "\x1bOA\x1b[D", {ext(72), ext(75)}}),
    caseName);

// CtrlLeftThenText checks where a sequence stops: D ends it, and the letters after it arrive as
// typed characters.
INSTANTIATE_TEST_SUITE_P(
    ScreenAndTmux, KeysSentBy,
    testing::Values(SequenceCase{"F1F10", "\x1bOP\x1b[21~", {F(1), F(10)}},
                    SequenceCase{"HomeEnd", "\x1b[1~\x1b[4~", {ext(71), ext(79)}},
                    SequenceCase{"CtrlRightPassedOn", "\x1b[1;5C", {ext(116)}},
                    SequenceCase{"CtrlLeftThenText", "\x1b[1;5Dab", {ext(115), chr('a'), chr('b')}}),
    caseName);

// The second [ would by the general rule already end the sequence and leave the letter to be read
// as typed. The decoder has to take one more byte here: ESC [ [ A is F1 alone, not a refusal and
// an A.
INSTANTIATE_TEST_SUITE_P(
    LinuxConsole, KeysSentBy,
    testing::Values(SequenceCase{"F1ToF5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {F(1), F(2), F(3), F(4), F(5)}},
                    SequenceCase{"F6ToF10", "\x1b[17~\x1b[21~", {F(6), F(10)}},
                    SequenceCase{
                        "HomeEndInsDel", "\x1b[1~\x1b[4~\x1b[2~\x1b[3~", {ext(71), ext(79), ext(82), ext(83)}}),
    caseName);

// Nothing of a sequence that is no key is taken for Esc or typed characters; what follows it is.
INSTANTIATE_TEST_SUITE_P(
    NoKey, KeysSentBy,
    testing::Values(SequenceCase{"UnknownKeyNumber", "\x1b[99~x", {Refused, chr('x')}},
                    SequenceCase{"BracketedPasteMarks", "\x1b[200~a\x1b[201~", {Refused, chr('a'), Refused}},
                    SequenceCase{"DeviceAttributesReply", "\x1b[?62;22cq", {Refused, chr('q')}},
                    SequenceCase{"UnknownFinal", "\x1b[1;5Xz", {Refused, chr('z')}},
                    SequenceCase{"ModifierOutOfRange", "\x1b[1;99A", {Refused}},
                    SequenceCase{"ArrowWithAKeyNumber", "\x1b[5A", {Refused}},
                    SequenceCase{"LinuxConsoleUnknown", "\x1b[[Z", {Refused}},
                    SequenceCase{"UnknownSingleShift", "\x1bOz", {Refused}},
                    SequenceCase{"RunsOnPastAnyKey", "\x1b[" + std::string(200, '1') + "~k", {Refused, chr('k')}},
                    SequenceCase{"BrokenByAControlCharacter", "\x1b[1;\x01", {Refused, chr(1)}},
                    SequenceCase{"BrokenByEsc", "\x1b[1\x1b[A", {Refused, ext(72)}},
                    SequenceCase{"CutShort", "\x1b[15", {Refused}},
                    SequenceCase{"IntroducerAlone", "\x1bO", {Refused}}),
    caseName);

// Alt arrives as Esc before the key. Only digits are joined with it, 1 to 9 as F1 to F9 and 0 as
// F10; before other characters the Esc stays a key. The literals are split because a hex escape
// takes in every hex digit that follows. In the last case E9 could begin a UTF-8 character, but
// Esc cannot continue one, so the byte is read as Latin-1 é, code 130.
INSTANTIATE_TEST_SUITE_P(
    EscAndAlt, KeysSentBy,
    testing::Values(SequenceCase{"LoneEsc", "\x1b", {Esc}},
                    SequenceCase{"EscEsc", "\x1b\x1b", {Esc, Esc}},
                    SequenceCase{"AltDigitsAreFunctionKeys", "\x1b" "1\x1b" "9\x1b" "0", {F(1), F(9), F(10)}},
                    SequenceCase{"AltLetterIsEscThenTheLetter", "\x1bx", {Esc, chr('x')}},
                    SequenceCase{"AltEnterIsEscThenEnter", "\x1b\r", {Esc, chr(13)}},
                    SequenceCase{"EscEscThenLetter", "\x1b\x1bx", {Esc, Esc, chr('x')}},
                    SequenceCase{"EscAfterAPartialCharacter", "\xe9\x1b", {chr(130), Esc}}),
    caseName);

// The nine characters that share their codes with F1 to F9 are characters, however they come.
INSTANTIATE_TEST_SUITE_P(Characters, KeysSentBy,
                         testing::Values(SequenceCase{"TheNineInUtf8",
                                                      "⌐¬½¼¡«»░▒",
                                                      {chr(169), chr(170), chr(171), chr(172), chr(173), chr(174),
                                                       chr(175), chr(176), chr(177)}},
                                         SequenceCase{"HalfAsALatin1Byte", "\xbd", {chr(171)}},
                                         SequenceCase{"AccentedLetter", "é", {chr(130)}},
                                         SequenceCase{"CharacterTheCodePageLacks", "Łx", {Refused, chr('x')}},
                                         SequenceCase{"BackspaceBytes", "\x7f\x08", {chr(8), chr(8)}},
                                         SequenceCase{"EnterBytes", "\r\n", {chr(13), chr(13)}},
                                         SequenceCase{"CtrlCIsACharacter", "\x03", {chr(3)}},
                                         SequenceCase{"NulIsNothing", std::string(1, '\0'), {}}),
                         caseName);

// Each entry contradicts or extends the general reading: ESC [ 11 ~ would be F1 and is F7 here,
// and ESC a would be Esc and a letter but is Home. ESC [ 12 ~ is not listed and still gives F2, so
// the terminal's list adds to the built-in one and does not replace it.
TEST(TerminalOwnSequences, ComeBeforeWhatOtherTerminalsMeanByThem) {
  const std::vector<KeySequence> terminfo{{"\x1b[25~", KeyStroke::extended(scan::functionKey(3))},
                                          {"\x1b[11~", KeyStroke::extended(scan::functionKey(7))},
                                          {"\x1b" "a", KeyStroke::extended(scan::Home)}};
  EXPECT_EQ(decode("\x1b[25~\x1b[11~\x1b" "a\x1b[12~", terminfo), (std::vector<Input>{F(3), F(7), ext(71), F(2)}));
}

TEST(EscapeDelay, TellsALoneEscFromTheStartOfASequence) {
  KeyDecoder decoder({}, 25ms);
  decoder.feed(0x1b, Start);
  EXPECT_EQ(decoder.deadline(), Start + 25ms);
  // One millisecond short of the deadline, the Esc must still be held back.
  decoder.wait(Start + 24ms);
  EXPECT_FALSE(decoder.hasInput());
  decoder.feed('[', Start + 24ms);
  // At 30 ms the first deadline, 25 ms, has passed. The sequence survives because the [ at 24 ms
  // moved the deadline on to 49 ms.
  decoder.feed('A', Start + 30ms);  // each byte within the delay of the one before
  ASSERT_TRUE(decoder.hasInput());
  EXPECT_EQ(decoder.take(), ext(72));
  EXPECT_FALSE(decoder.deadline());

  decoder.feed(0x1b, Start + 100ms);
  // No wait() comes between the two bytes, so feed() itself has to notice that the held Esc has
  // run out before it looks at the digit.
  decoder.feed('1', Start + 200ms);  // too late for Alt+1: Esc, then the digit
  ASSERT_TRUE(decoder.hasInput());
  EXPECT_EQ(decoder.take(), Esc);
  ASSERT_TRUE(decoder.hasInput());
  EXPECT_EQ(decoder.take(), chr('1'));
  EXPECT_FALSE(decoder.hasInput());

  decoder.feed(0x1b, Start + 300ms);
  // Exactly 25 ms after the Esc: the delay is over at the deadline itself, not only after it.
  decoder.wait(Start + 325ms);
  ASSERT_TRUE(decoder.hasInput());
  EXPECT_EQ(decoder.take(), Esc);
}

}  // namespace
}  // namespace kornix::terminal
