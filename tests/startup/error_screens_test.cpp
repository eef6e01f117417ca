/*
 * Drives kornix into each of its error screens and checks the rows shown and the way out by Esc. A
 * table gives for each screen a function that reaches it, the range of rows to compare and the
 * picture expected there. Two parameterised tests run over the table: one stops at the screen and
 * compares it, the other presses Esc and requires exit status 1 and an unchanged screen. Whatever
 * a case needs, such as a file size limit or another `PATH`, is set up inside its `reach` function
 * and ends with it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/platform_error.h"
#include "support/file_size_limit.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

// Programs are looked for only in the directory while it lives.
class ProgramsOnlyIn {
 public:
  // The old value is copied into a string first, because `setenv` may invalidate the pointer that
  // `getenv` returned. `PATH` belongs to the whole process, so the program run by the test sees
  // the change.
  explicit ProgramsOnlyIn(const std::filesystem::path& directory) {
    if (const char* path = ::getenv("PATH")) previous_ = path;
    ::setenv("PATH", directory.c_str(), 1);
  }
  ~ProgramsOnlyIn() {
    if (previous_) ::setenv("PATH", previous_->c_str(), 1);
  }
  // A copy would put `PATH` back a second time, perhaps while the first object is still in use.
  ProgramsOnlyIn(const ProgramsOnlyIn&) = delete;
  ProgramsOnlyIn& operator=(const ProgramsOnlyIn&) = delete;

 private:
  std::optional<std::string> previous_;
};

// With no destination the program turns to `lp`; with one it prints to that path.
state::Platform printingTo(std::optional<std::string> destination) {
  state::Platform platform;
  platform.printerDestination = std::move(destination);
  return platform;
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// One entry typed, then F3 on it in the edit form.
constexpr const char* PrintAnEntry = "1One{F5}{Esc}21{Enter}{F3}";

// One error screen: how to reach it (the keys given are typed when it shows), and the rows that show it.
struct ErrorScreen {
  // Becomes part of the test's name, so it must be unique in the table and made of letters and
  // digits.
  const char* name;
  // Puts `keys` behind the keys that lead to the screen, so they are typed at the screen itself.
  // `status` is the exit status the run must end with.
  std::function<RunResult(const WorkingDirectory&, const std::string& keys, int status)> reach;
  // First and last row compared, counted from 1 and both included; some cases leave out the upper
  // rows.
  int firstRow;
  int lastRow;
  // Takes the directory because one message contains its full path.
  std::function<std::string(const WorkingDirectory&)> picture;
};

const ErrorScreen ErrorScreens[] = {
    {"PathNotFound",
     [](const WorkingDirectory& directory, const std::string& keys, int status) {
       // Drive B has no mapping here, which is what makes this error 76.
       directory.write("KORNIX.KXF", settingsBytes(7, 0, "B:FILMS.DAT"));
       return runKornix("x" + keys, {}, status);  // the key dismisses the message about the indexes
     },
     1, 12,
     [](const WorkingDirectory&) {
       return "AN ERROR HAS BEEN DETECTED\n"
              "\n"
              "ERROR CODE:  76\n"
              "\n"
              "\n"
              "B:FILMS.KXR: no directory for drive B: (--drive B=DIR)\n"
              "\n"
              "THE SPECIFIED FILE OR DISK DRIVE DOES NOT EXIST.\n"
              "\n"
              "Push any key to change filename...\n"
              "\n"
              "(Esc leaves the program.)\n";
     }},
    {"BadFileName",
     [](const WorkingDirectory& directory, const std::string& keys, int status) {
       // The link points to its own name, so opening the settings file goes round in a circle
       // until the system gives up.
       std::filesystem::create_symlink("KORNIX.KXF", directory.path() / "KORNIX.KXF");
       return runKornix(keys, {}, status);
     },
     6, 12,
     [](const WorkingDirectory&) {
       return "KORNIX.KXF: Too many levels of symbolic links\n"
              "\n"
              "THE SPECIFIED FILE OR DISK DRIVE DOES NOT EXIST.\n"
              "\n"
              "Push any key to change filename...\n"
              "\n"
              "(Esc leaves the program.)\n";
     }},
    {"DiskNotReady",
     [](const WorkingDirectory& directory, const std::string& keys, int status) {
       directory.write("KORNIX.KXF", settingsBytes(7, 0, "B:FILMS.DAT"));
       state::Platform platform;
       // Mapped, but to a directory that is not there: the drive is known and its disk is missing.
       platform.drives.map('B', (directory.path() / "gone").string());
       return runKornix("x" + keys, std::move(platform), status);
     },
     1, 10,
     [](const WorkingDirectory& directory) {
       // The neighbouring literals join first; the path, a `std::string`, then makes the whole sum
       // a string.
       return "DATA DISK NOT READY.\n"
              "\n"
              "\n"
              "Push F1 to enter a new drive and filename.\n"
              "\n"
              "Push ESC to exit.\n"
              "\n" +
              (directory.path() / "gone").string() + ": No such file or directory\n" +
              "\n"
              "(Esc leaves the program.)\n";
     }},
    // The rows below the message keep the form, but for the way out.
    {"DiskFull",
     [](const WorkingDirectory&, const std::string& keys, int status) {
       // An entry takes 200 bytes in the data file: two make 400, and the third would need 600,
       // past the limit of 500. The limit must live until `runKornix` has returned.
       const FileSizeLimit limit(500);  // two entries fit, the third does not
       return runKornix("1One{F5}Two{F5}Three{F5}" + keys, {}, status);
     },
     1, 8,
     [](const WorkingDirectory&) {
       // The last row belongs to the edit form underneath and shows that the message has left it
       // alone.
       return " Your disk is full.  If you are using floppies, you should start using\n"
              "another floppy.  If you are using a hard disk, you will need to\n"
              "delete some other files\n"
              "\n"
              "Push any key to start over...\n"
              "VIDEOS.DAT: File too large\n"
              "(Esc leaves the program.)\n"
              "DIRECTOR \u25C4" + repeated("\u2592", 40) + "\u25BA\n";
     }},
    {"DeviceFault",
     [](const WorkingDirectory&, const std::string& keys, int status) {
       // The directory of the printer file does not exist, so it cannot be opened or created.
       return runKornix(PrintAnEntry + keys, printingTo("/nonexistent/PRN"), status);
     },
     1, 12,
     [](const WorkingDirectory&) {
       return "PROBLEM ENCOUNTERED.  Error code 25.\n"
              "\n"
              "BE SURE YOUR PRINTER IS TURNED ON.\n"
              "THIS ERROR COULD ALSO BE CAUSED BY NOT HAVING A FILES=20 (or greater) LINE\n"
              "IN YOUR CONFIG.SYS FILE.\n"
              "\n"
              "Push any key to start over...\n"
              "\n"
              "/nonexistent/PRN: No such file or directory\n"
              "printing to /nonexistent/PRN (to change it: kornix --printer FILE)\n"
              "\n"
              "(Esc leaves the program.)\n";
     }},
    {"NoPrinterAtAll",
     [](const WorkingDirectory& directory, const std::string& keys, int status) {
       // Must outlive the run below. The test's directory contains no `lp`, so the search for it
       // fails even on a machine that has one.
       const ProgramsOnlyIn noLp(directory.path());
       return runKornix(PrintAnEntry + keys, printingTo(std::nullopt), status);
     },
     7, 12,
     [](const WorkingDirectory&) {
       return "Push any key to start over...\n"
              "\n"
              "lp: No such file or directory\n"
              "no printer: start kornix with --printer FILE, or install lp\n"
              "\n"
              "(Esc leaves the program.)\n";
     }},
};

// The fixture is built anew for each test and each screen, so every case starts in an empty
// directory.
class ErrorScreenCase : public ::testing::TestWithParam<ErrorScreen> {
 protected:
  WorkingDirectory directory;
};

TEST_P(ErrorScreenCase, NamesTheFileAndTheReasonAndTheWayOutOnRowsItLeavesFree) {
  // With no further keys the program is still waiting at the error screen, and that is the picture
  // compared.
  const RunResult result = GetParam().reach(directory, "", 0);
  EXPECT_EQ(result.waitingPicture(GetParam().firstRow, GetParam().lastRow), GetParam().picture(directory));
}

// The screen stays as it was, to be left in the terminal: the program neither starts over nor says farewell.
TEST_P(ErrorScreenCase, EscLeavesTheProgramWithStatusOne) {
  // `{dump}` records the screen just before Esc is pressed; the last dump shows it after the
  // program has ended.
  const RunResult result = GetParam().reach(directory, "{dump}{Esc}", 1);
  EXPECT_EQ(result.status, 1);
  // Guards the two accesses from the end below: with fewer than two dumps, `size() - 2` would wrap
  // round.
  ASSERT_GE(result.dumps.size(), 2u);
  const std::string& beforeEsc = result.dumps[result.dumps.size() - 2];
  EXPECT_NE(beforeEsc.find("(Esc leaves the program.)"), std::string::npos) << beforeEsc;
  EXPECT_EQ(result.dumps.back(), beforeEsc) << "the screen of the error, as it was shown";
}

// Names each test after its screen, so a failure shows which one it was instead of an index.
INSTANTIATE_TEST_SUITE_P(Screens, ErrorScreenCase, ::testing::ValuesIn(ErrorScreens),
                         [](const ::testing::TestParamInfo<ErrorScreen>& screen) { return std::string(screen.param.name); });

}  // namespace
}  // namespace kornix::testing
