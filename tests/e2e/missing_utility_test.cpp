#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/temporary_directory.h"

namespace kornix::e2e {
namespace {

namespace fs = std::filesystem;

std::vector<char> bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// kornix installed in a directory of its own, where kornix-utility is missing or is no program that can run.
// Item 4 says so, naming the program and the system's reason; a key brings the menu back on the catalogue the
// user chose, and the settings file keeps its bytes.
TEST(MissingUtility, ItemFourSaysWhyAndTheMenuComesBackWithTheSettingsUntouched) {
  struct Case {
    const char* name;
    bool present;  // a kornix-utility that is a file without execute permission
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"missing", false, "No such file or directory"},
      {"not executable", true, "Permission denied"},
  };
  for (const Case& c : cases) {
    testing::TemporaryDirectory installed;
    fs::copy_file(KORNIX_BINARY_DIR "/kornix", installed.path() / "kornix");
    if (c.present) {
      std::ofstream(installed.path() / "kornix-utility") << "#!/bin/sh\nexit 0\n";
      ::chmod(installed.file("kornix-utility").c_str(), 0644);
    }
    TmuxSession session({installed.file("kornix")});
    ASSERT_TRUE(session.waitForText(" <5> File Name [ VIDEOS     ] ")) << c.name << session.capture().screenText();
    session.type("5");
    ASSERT_TRUE(session.waitForText("Enter drive and file name to use:")) << c.name << session.capture().screenText();
    session.type("FILMS");
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForText(" <5> File Name [ FILMS      ] ")) << c.name << session.capture().screenText();
    const std::vector<char> settings = bytesOf(session.directory() / "KORNIX.KXF");

    session.type("4");
    ASSERT_TRUE(session.waitForText("Push any key for menu...")) << c.name << session.capture().screenText();
    const PaneCapture shown = session.capture();
    EXPECT_EQ(shown.text(1, 1, 54), "THE UTILITIES PROGRAM kornix-utility CANNOT BE STARTED") << c.name;
    EXPECT_TRUE(shown.contains("kornix-utility: " + c.reason)) << c.name << shown.screenText();
    EXPECT_EQ(bytesOf(session.directory() / "KORNIX.KXF"), settings) << c.name;

    session.type("x");
    ASSERT_TRUE(session.waitForText(" <5> File Name [ FILMS      ] ")) << c.name << session.capture().screenText();
    EXPECT_TRUE(session.waitForText(" <4> Utilities ")) << c.name;
    EXPECT_EQ(bytesOf(session.directory() / "KORNIX.KXF"), settings) << c.name;

    session.sendKeys({"Escape"});
    const auto ending = session.waitForExit();
    ASSERT_TRUE(ending.has_value()) << c.name;
    EXPECT_EQ(ending->status, 0) << c.name;
  }
}

}  // namespace
}  // namespace kornix::e2e
