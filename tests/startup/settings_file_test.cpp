/*
 * Checks the settings file at two levels: the bytes that the setters of SettingsFile leave on
 * disk, and the free functions that turn stored values into usable ones. The first test compares
 * whole file images; the other two call dataFileNameInUse and coloursInUse directly and touch no
 * file.
 */
#include <gtest/gtest.h>

#include <functional>

#include "state/settings_file.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

// Each field of KORNIX.KXF written on its own lands at its offset, reads back, and leaves every other byte of
// the file as it was.
TEST(SettingsFile, EachFieldStandsAtItsOffset) {
  struct Case {
    const char* field;
    std::function<void(state::SettingsFile&)> write;
    std::function<bool(state::SettingsFile&)> readsBack;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
  };
  // Integers take two bytes, low byte first, negative ones in two's complement: -2 is stored as FE
  // FF and 0x1234 as 34 12. The 11 characters of "B:FILMS.DAT" gain three blanks to fill 14.
  const std::vector<Case> cases = {
      {"colours", [](auto& f) { f.setColours({15, 1}); },
       [](auto& f) { return f.colours().foreground == 15 && f.colours().background == 1; }, 0, {15, 0, 1, 0}},
      {"data file name", [](auto& f) { f.setDataFileName("B:FILMS.DAT"); },
       [](auto& f) { return f.dataFileName() == "B:FILMS.DAT   "; }, 4,
       {'B', ':', 'F', 'I', 'L', 'M', 'S', '.', 'D', 'A', 'T', ' ', ' ', ' '}},
      {"index switch", [](auto& f) { f.setIndexSwitch(-2); }, [](auto& f) { return f.indexSwitch() == -2; }, 22,
       {0xFE, 0xFF}},
      {"launch marker", [](auto& f) { f.setLaunchMarker(0x1234); }, [](auto& f) { return f.launchMarker() == 0x1234; },
       40, {0x34, 0x12}},
  };
  for (const Case& c : cases) {
    WorkingDirectory directory;
    std::vector<std::uint8_t> before(44);
    // The 44 bytes run from 0xA0 to 0xCB without a repeat, so a stray or shifted write shows up in
    // the comparison.
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>(0xA0 + i);
    directory.write("KORNIX.KXF", before);
    {
      // The inner scope ends the life of the SettingsFile before the raw bytes are read below.
      auto file = state::SettingsFile::open("KORNIX.KXF");
      c.write(file);
      EXPECT_TRUE(c.readsBack(file)) << c.field;
    }
    std::vector<std::uint8_t> expected = before;
    std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.offset));
    EXPECT_EQ(directory.read("KORNIX.KXF"), expected) << c.field;
  }
}

// The first character decides: a code below that of '0' (48) brings VIDEOS.DAT, while '0' itself
// is accepted. Padding is dropped from the end only, so the blank inside "AB CD.DAT" stays.
TEST(SettingsFile, DataFileNameInUse) {
  EXPECT_EQ(state::dataFileNameInUse(std::string(14, '\0')), "VIDEOS.DAT");
  EXPECT_EQ(state::dataFileNameInUse(" FILMS.DAT    "), "VIDEOS.DAT") << "a blank is below the code of 0";
  EXPECT_EQ(state::dataFileNameInUse("0FILMS.DAT    "), "0FILMS.DAT");
  EXPECT_EQ(state::dataFileNameInUse("FILMS.DAT     "), "FILMS.DAT");
  EXPECT_EQ(state::dataFileNameInUse(std::string("FILMS.DAT\0 \0\0\0", 14)), "FILMS.DAT") << "zero bytes pad too";
  EXPECT_EQ(state::dataFileNameInUse(std::string("AB CD.DAT\0\0\0\0\0", 14)), "AB CD.DAT");
}

// 30 is kept and 31 is not, for both colours. A foreground out of range becomes 7, a background
// out of range 0. An equal pair keeps its background and takes 7 in front: 5 on 5 becomes 7 on 5.
TEST(SettingsFile, ColoursInUse) {
  struct Case {
    int foreground, background;
    int shownForeground, shownBackground;
  };
  for (const Case& c : {Case{15, 1, 15, 1}, Case{30, 29, 30, 29}, Case{1, 30, 1, 30}, Case{5, 5, 7, 5},
                        Case{0, 0, 7, 0}, Case{31, 2, 7, 2}, Case{-3, 2, 7, 2}, Case{4, 31, 4, 0}, Case{4, -1, 4, 0},
                        Case{40, 40, 7, 0}}) {
    const state::SettingsFile::Colours shown = state::coloursInUse({c.foreground, c.background});
    EXPECT_EQ(shown.foreground, c.shownForeground) << c.foreground << " on " << c.background;
    EXPECT_EQ(shown.background, c.shownBackground) << c.foreground << " on " << c.background;
  }
}

}  // namespace
}  // namespace kornix::testing
