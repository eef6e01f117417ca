/*
 * Checks that kornix draws its box characters and keeps accented letters whatever the locale says.
 * The parameterized test starts it through env with the settings of one case, fills in two fields,
 * and then looks at the screen, at the data file and at the raw output, where the bell can be
 * found. The last test sends a single Latin-1 byte in place of UTF-8 and looks at the screen.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace kornix::e2e {
namespace {

namespace fs = std::filesystem;

const std::string Kornix = KORNIX_BINARY_DIR "/kornix";

// A file that cannot be opened gives an empty string, in which the searches below find nothing.
std::string contentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A Latin-1 locale of the test's own, as a system that generated one would have it.
fs::path latin1LocaleDirectory() {
  // The static runs localedef once in a process, at the first call, which comes when gtest
  // evaluates the parameters. The process id keeps the directories of parallel runs apart.
  static const fs::path directory = [] {
    const fs::path made = fs::temp_directory_path() / ("kornix-locales-" + std::to_string(getpid()));
    fs::create_directories(made);
    // The output name holds a slash, so localedef writes to that directory and not to the system's
    // locales.
    const std::string command = "localedef -i en_US -f ISO-8859-1 '" + (made / "en_US.ISO-8859-1").string() +
                                "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "localedef (Debian package locales) makes the Latin-1 locale";
    return made;
  }();
  return directory;
}

struct LocaleCase {
  const char* name;
  // Arguments for env in its own order: options such as -u first, then NAME=VALUE.
  std::vector<std::string> environment;
};

// kornix started under a locale whose character set cannot show the screen, in a terminal that speaks UTF-8.
class UnderAnyLocale : public testing::TestWithParam<LocaleCase> {
 protected:
  // Runs while the fixture is being constructed, to initialize session; GetParam() is already
  // valid then.
  static std::vector<std::string> command() {
    std::vector<std::string> command{"env"};
    command.insert(command.end(), GetParam().environment.begin(), GetParam().environment.end());
    command.push_back(Kornix);
    return command;
  }
  void expect(std::string_view text) {
    ASSERT_TRUE(session.waitForText(text)) << text << "\n" << session.capture().screenText();
  }

  TmuxSession session{command()};
};

TEST_P(UnderAnyLocale, DrawsTheBoxCharactersAndKeepsEveryKeyAfterAnAccentedLetter) {
  // One level above the directory kornix works in, so the log does not lie among its files.
  const fs::path log = session.directory().parent_path() / "output.log";
  session.logOutputTo(log);
  expect(" <1> Make New Entries ");
  session.type("1");
  expect("\u2593\u2593\u2593 INFORMATION ENTRY SCREEN \u2593\u2593\u2593");
  expect("TITLE \u25C4\u2592\u2592");
  session.type("Am\u00E9lie");
  session.sendKeys({"Enter"});
  session.type("\u0141");  // a letter code page 437 has no place for: the bell, nothing typed
  session.type("Star");
  expect("TITLE \u25C4Am\u00E9lie\u2592");
  expect("STAR(s) \u25C4Star\u2592");
  session.sendKeys({"F5"});
  expect("ENTRY:          2");

  const std::string data = contentsOf(session.directory() / "VIDEOS.DAT");
  // é is the byte 0x82 in code page 437, where UTF-8 would need two, C3 A9. The escape ends before
  // the l, which is no hexadecimal digit.
  EXPECT_NE(data.find("Am\x82lie "), std::string::npos);
  EXPECT_NE(data.find("Star "), std::string::npos);
  EXPECT_NE(contentsOf(log).find('\a'), std::string::npos) << "the bell for the letter the catalogue cannot hold";
}

// LC_ALL overrides LANG, so LangC has to remove it before LANG=C can count. LOCPATH makes the C
// library look for the locale in the directory made above.
INSTANTIATE_TEST_SUITE_P(
    Locales, UnderAnyLocale,
    testing::Values(LocaleCase{"LangC", {"-u", "LC_ALL", "LANG=C"}},
                    LocaleCase{"LcAllPosix", {"LC_ALL=POSIX"}},
                    LocaleCase{"Latin1", {"LOCPATH=" + latin1LocaleDirectory().string(), "LC_ALL=en_US.ISO-8859-1"}}),
    [](const testing::TestParamInfo<LocaleCase>& testCase) { return std::string(testCase.param.name); });

// A terminal that speaks Latin-1 sends é as the single byte 233, which is not UTF-8.
TEST(LatinOneTerminal, AByteThatIsNotUtf8IsItsLatin1LetterAndTheKeysAfterItAreKept) {
  TmuxSession session{{"env", "LC_ALL=C", Kornix}};
  ASSERT_TRUE(session.waitForText(" <1> Make New Entries "));
  session.type("1");
  ASSERT_TRUE(session.waitForText(" INFORMATION ENTRY SCREEN "));
  session.type("Am");
  // With -H tmux takes the argument as a hexadecimal code, so the lone byte E9 is sent. As UTF-8
  // it would begin a three-byte character, and a reader that waited for the other two bytes would
  // swallow the l and the i.
  session.sendKeys({"-H", "e9"});
  session.type("lie");
  ASSERT_TRUE(session.waitForText("TITLE \u25C4Am\u00E9lie\u2592")) << session.capture().screenText();
}

}  // namespace
}  // namespace kornix::e2e
