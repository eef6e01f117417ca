// Damaged and foreign catalogue files at start-up, in the main menu, its dialogs and the index set: each opens
// to the program's ordinary behaviour or to its message, never a crash or a hang, and the files it only reads
// keep their bytes and their modification time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace kornix::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path NdxFixtures = fs::path(KORNIX_FIXTURE_DIR) / "ndx";

Bytes fixture(const std::string& name) {
  std::ifstream in(NdxFixtures / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes repeated(std::size_t count, std::uint8_t byte) { return Bytes(count, byte); }

Bytes text(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }

Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A control file whose record 1 holds `level`; the rest zero bytes.
Bytes controlWithLevel(int level, std::size_t size = 14 * 15) {
  Bytes bytes(size, 0);
  bytes[0] = static_cast<std::uint8_t>(level & 0xFF);
  bytes[1] = static_cast<std::uint8_t>((level >> 8) & 0xFF);
  return bytes;
}

// Three DAT records of an ordinary catalogue: status 2, blank-padded texts.
Bytes threeEntries() {
  Bytes bytes(3 * 200, ' ');
  for (int entry = 0; entry < 3; ++entry) {
    bytes[static_cast<std::size_t>(entry * 200 + 187)] = 2;
    bytes[static_cast<std::size_t>(entry * 200 + 188)] = 0;
  }
  return bytes;
}

// The index file with its root page number replaced.
Bytes withRoot(Bytes index, std::uint32_t root) {
  for (int i = 0; i < 4; ++i) index[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(root >> (8 * i));
  return index;
}

const Bytes IndexOn = settingsBytes(7, 0, "VIDEOS.DAT", 1);
const std::string Unusable = "CAN'T USE and/or FIND THE INDEXES";

struct DamageCase {
  const char* name;
  std::map<std::string, Bytes> files;
  std::string keys;      // typed at the main menu, or at the screen shown first
  int row;               // where the screen shown when the keys ran out says what it must
  std::string expected;
  std::vector<std::string> written;  // files the program may write (the settings file always may)
};

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, OpensToTheProgramsBehaviourAndLeavesWhatItOnlyReads) {
  const DamageCase& c = GetParam();
  WorkingDirectory directory;
  // An old modification time, so that any write, even of the same bytes, shows.
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  for (const auto& [name, bytes] : c.files) {
    directory.write(name, bytes);
    fs::last_write_time(directory.path() / name, longAgo);
  }

  const RunResult result = runKornix(c.keys);

  std::string shown;
  for (int row = 1; row <= terminal::Screen::Rows; ++row) shown += result.waitingRow(row) + "\n";
  EXPECT_NE(result.waitingRow(c.row).find(c.expected), std::string::npos) << "row " << c.row << " of\n" << shown;
  for (const auto& [name, bytes] : c.files) {
    if (name == "KORNIX.KXF" || std::find(c.written.begin(), c.written.end(), name) != c.written.end()) continue;
    EXPECT_EQ(directory.read(name), bytes) << name << " was changed";
    EXPECT_EQ(fs::last_write_time(directory.path() / name), longAgo) << name << " was written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    AtStartUp, DamagedFile,
    ::testing::Values(
        // Data files: a last record only partly there, or bytes beyond the last record.
        DamageCase{"DatCutInsideItsLastRecord", {{"VIDEOS.DAT", cut(threeEntries(), 450)}}, "", 5,
                   " <1> Make New Entries ", {}},
        DamageCase{"DatLongerThanItsRecords", {{"VIDEOS.DAT", joined(threeEntries(), repeated(199, 0xFF))}}, "", 5,
                   " <1> Make New Entries ", {}},
        DamageCase{"Da2AndDa3CutShort",
                   {{"VIDEOS.KXR", controlWithLevel(5)}, {"VIDEOS.DAT", threeEntries()},
                    {"VIDEOS.DA2", repeated(100, 'x')}, {"VIDEOS.DA3", repeated(50, 'y')}},
                   "", 15, "PROFESSIONAL", {}},
        // The control file: odd sizes, garbage, levels out of range.
        DamageCase{"KxrOfOddSize", {{"VIDEOS.KXR", controlWithLevel(3, 20)}}, "", 15, "[ ADVANCED     ]", {}},
        DamageCase{"KxrOfGarbage", {{"VIDEOS.KXR", repeated(100, 0xFF)}}, "", 15, "[ COLLECTOR    ]", {}},
        DamageCase{"LevelAboveTheScale", {{"VIDEOS.KXR", controlWithLevel(7)}}, "", 15, "[ NOT SET      ]", {}},
        DamageCase{"LevelAtTheTopOfItsWord", {{"VIDEOS.KXR", controlWithLevel(32767)}}, "", 15, "[ NOT SET      ]", {}},
        DamageCase{"NegativeLevel", {{"VIDEOS.KXR", controlWithLevel(-3)}}, "", 15, "[ COLLECTOR    ]", {}},
        // A control file of a size no control file has is read, never written: the level dialog says so.
        DamageCase{"LevelDialogOnAKxrOfSevenBytes",
                   {{"VIDEOS.KXR", controlWithLevel(1, 7)}, {"VIDEOS.DAT", threeEntries()}}, "6{F3}", 6,
                   "VIDEOS.KXR: not a control file", {}},
        // The settings file: odd size, garbage, colours out of range.
        DamageCase{"KxfOfOddSize", {{"KORNIX.KXF", cut(IndexOn, 30)}}, "", 5,
                   " <1> Make New Entries ", {}},
        DamageCase{"KxfOfOddSizeIsNamedOnTheMenu", {{"KORNIX.KXF", cut(IndexOn, 30)}}, "", 23,
                   "KORNIX.KXF: not a settings file (30 bytes, not whole 22-byte records): only read", {}},
        DamageCase{"KxfOfGarbage", {{"KORNIX.KXF", repeated(44, 0xFF)}}, "", 13, "[ VIDEO      ]", {}},
        // A zero byte cannot stand in a file name: the name is refused before anything is opened.
        DamageCase{"NameWithAZeroByteInside", {{"KORNIX.KXF", settingsBytes(7, 0, std::string("AB\0CD.DAT", 9))}},
                   "", 8, "THE SPECIFIED FILE OR DISK DRIVE DOES NOT EXIST.", {}},
        DamageCase{"NameWithASlash", {{"KORNIX.KXF", settingsBytes(7, 0, "A/B.DAT")}}, "", 8,
                   "THE SPECIFIED FILE OR DISK DRIVE DOES NOT EXIST.", {}},
        DamageCase{"ColoursOutOfRange", {{"KORNIX.KXF", settingsBytes(31, 31)}}, "", 5, " <1> Make New Entries ", {}},
        // A settings file of a size no settings file has is read, never written: the dialog says so.
        DamageCase{"FileNameDialogOnAKxfOfOddSize", {{"KORNIX.KXF", cut(IndexOn, 30)}}, "5FILMS{Enter}", 6,
                   "KORNIX.KXF: not a settings file", {}},
        // A name cut before its dot names no companion files: the error screen of code 5, pass after pass.
        DamageCase{"KxfCutInsideTheName", {{"KORNIX.KXF", cut(IndexOn, 9)}, {"VIDEOS.DAT", threeEntries()}}, "x", 3,
                   "ERROR CODE:  5 ", {}},
        // Index files: not an index, a page count past the file's end, a key count larger than a page holds,
        // a root page past the end or at 0, a loop in the page pointers or a child past the end on the way to
        // the first leaf: the screen that asks for a rebuild.
        DamageCase{"NdxOfText", {{"KORNIX.KXF", IndexOn}, {"VIDEOS01.NDX", text("not an index at all")}}, "", 18,
                   Unusable, {}},
        DamageCase{"NdxCutInHalf", {{"KORNIX.KXF", IndexOn}, {"VIDEOS01.NDX", fixture("damaged/titles-truncate.ndx")}},
                   "", 18, Unusable, {}},
        DamageCase{"NdxKeyCountLargerThanAPage",
                   {{"KORNIX.KXF", IndexOn}, {"VIDEOS01.NDX", fixture("damaged/small-bad-count.ndx")}}, "", 18,
                   Unusable, {}},
        DamageCase{"NdxRootPastTheEnd", {{"KORNIX.KXF", IndexOn}, {"VIDEOS01.NDX", withRoot(fixture("small.ndx"), 9)}},
                   "", 18, Unusable, {}},
        DamageCase{"NdxRootZero", {{"KORNIX.KXF", IndexOn}, {"VIDEOS01.NDX", fixture("damaged/titles-root-zero.ndx")}},
                   "", 18, Unusable, {}},
        DamageCase{"NdxWrongKeyLength",
                   {{"KORNIX.KXF", IndexOn}, {"VIDEOS01.NDX", fixture("damaged/titles-keylen.ndx")}}, "", 18,
                   Unusable, {}},
        DamageCase{"NdxLoopBelowTheRoot",
                   {{"KORNIX.KXF", IndexOn}, {"VIDEOS01.NDX", fixture("damaged/titles-cycle.ndx")},
                    {"VIDEOS02.NDX", fixture("small.ndx")}, {"VIDEOS03.NDX", fixture("small.ndx")}},
                   "", 18, Unusable, {}},
        DamageCase{"NdxChildPastTheEnd",
                   {{"KORNIX.KXF", IndexOn}, {"VIDEOS01.NDX", fixture("damaged/titles-bad-child.ndx")},
                    {"VIDEOS02.NDX", fixture("small.ndx")}, {"VIDEOS03.NDX", fixture("small.ndx")}},
                   "", 18, Unusable, {}},
        DamageCase{"UnusableIndexThenTheMenu",
                   {{"KORNIX.KXF", IndexOn}, {"VIDEOS01.NDX", fixture("damaged/small-short.ndx")},
                    {"VIDEOS.DAT", threeEntries()}},
                   "x", 5, " <1> Make New Entries ", {}}),
    [](const ::testing::TestParamInfo<DamageCase>& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace kornix::testing
