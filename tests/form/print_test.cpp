/*
 * Prints an entry from the edit form and compares the bytes that reach the printer, which may be a
 * plain file, a program behind "|" or a FIFO. A replacement for write() in the test process can
 * make the printer file run out of space once, steered by the global paper, which a test arms just
 * before its run. The fixture writes a catalogue of one entry at the level its class returns, and
 * the expected job is put together from the page constants. The later cases check that Esc ends a
 * printing that cannot finish and that keys typed meanwhile are kept.
 */
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "form/form_catalog.h"
#include "support/scenario.h"

namespace {

// The printer's paper runs out once: while armed, the first write to the printer file takes only a part of its
// bytes and the next one fails for want of space; every other write goes through.
struct PaperSupply {
  // Compared with the target of the descriptor's link under /proc, so it must be the full path as
  // the kernel reports it.
  std::string printerFile;
  std::size_t bytesBeforeRunningOut = 0;
  bool armed = false;
  bool partWritten = false;
  int times = 0;  // how often it ran out
};
PaperSupply paper;

bool isPrinterFile(int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  // readlink adds no terminating zero, so the string is built from the returned length; a failed
  // call returns -1 and counts as another file.
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  return length > 0 && std::string(target, static_cast<std::size_t>(length)) == paper.printerFile;
}

}  // namespace

// This definition is found before the C library's, so writes made in the test process come here.
// RTLD_NEXT looks up the next definition, which does the real writing; calling write by name would
// come back here for ever.
extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const auto realWrite = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
  if (paper.armed && isPrinterFile(fd)) {
    if (!paper.partWritten) {
      paper.partWritten = true;
      // A short write is no error: the bytes are in the file and the caller learns how many. With
      // a limit of 100 and 250 bytes offered, 100 are written and the other 150 are left to the
      // caller.
      return realWrite(fd, buffer, std::min(count, paper.bytesBeforeRunningOut));
    }
    // Disarmed before failing, so the try after the prompt goes through and the rest of the job
    // can arrive.
    paper.armed = false;
    ++paper.times;
    errno = ENOSPC;
    return -1;
  }
  return realWrite(fd, buffer, count);
}

namespace kornix::testing {
namespace {

using catalog::Field;

const std::string Hyphens(79, '-');

class PrintShownEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The global outlives each test, so an armed supply left by one case must not reach the next.
    paper = {};
    // level() is virtual and is called in SetUp rather than in a constructor, where the derived
    // class's level would not be used yet.
    writeControl(level(), 1);
    writeEntry(level(), 1,
               {{Field::Title, "THE TITLE"},       {Field::Stars, "STAR ONE"},       {Field::Director, "DIR"},
                {Field::CatalogNo, "CAT-1"},       {Field::Renamable1, "A NOTE"},    {Field::Value, "12.50"},
                {Field::Renamable2, "CO"},         {Field::Renamable3, "PROD"},      {Field::Renamable4, "OTH"},
                {Field::Renamable5, "DRAMA"},      {Field::Renamable6, "1959"},      {Field::Renamable7, "*****"},
                {Field::Renamable8, "R1"},         {Field::Renamable9, "R2"},        {Field::Renamable10, "R3"},
                {Field::Studio, "MGM"},            {Field::Soundtrack, "ST"},        {Field::Screenplay, "SP"},
                {Field::Comment, "COM"},           {Field::Time, "136 MIN"},         {Field::Renamable11, "SH1"}});
  }
  virtual int level() const { return 1; }

  state::Platform printing() const {
    state::Platform platform;
    platform.printerDestination = printerFile();
    return platform;
  }
  std::string printerFile() const { return directory.file("printer.out"); }
  // Printing to "|SCRIPT", a shell script of the given lines.
  static state::Platform printingProgram(const std::string& destination, const std::string& lines) {
    const std::string script = destination.substr(1);
    // The stream is a temporary, closed at the end of this statement. Linux refuses to run a file
    // that is still open for writing, so the script must be closed before the program starts it.
    std::ofstream(script) << "#!/bin/sh\n" << lines << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    state::Platform platform;
    platform.printerDestination = destination;
    return platform;
  }
  std::string printed() const {
    // Binary mode keeps the carriage returns and form feeds as they were written. A file that
    // cannot be opened gives an empty string.
    std::ifstream in(printerFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  WorkingDirectory directory;
};

std::string lines(std::initializer_list<std::string> texts) {
  std::string all;
  for (const std::string& text : texts) all += text + "\r\n";
  return all;
}

// The first line is 38 + 3 + 38 = 79 columns wide, the same as the hyphen line that closes each
// entry.
const std::string PageOne = lines({
    padded("THE TITLE", 38) + " - " + padded("STAR ONE", 38),
    "",
    "   DIRECTOR: " + padded("DIR"),
    "       NOTE: " + padded("A NOTE", 25),
    "  CATALOG #: " + padded("CAT-1", 14) + "  ENTRY #:  1           VALUE: $12.50   ",
});
const std::string PageTwo = lines({
    "       TYPE: DRAMA              YEAR: 1959        RATING: *****               ",
    " CO-STAR(s): " + padded("CO"),
    "   PRODUCER: " + padded("PROD"),
    "      OTHER: " + padded("OTH"),
    "   REVIEW-1: " + padded("R1", 60),
    "   REVIEW-2: " + padded("R2", 60),
    "   REVIEW-3: " + padded("R3", 60),
});
const std::string PageThree = lines({
    "     STUDIO: " + padded("MGM", 35),
    " SOUNDTRACK: " + padded("ST", 35),
    " SCREENPLAY: " + padded("SP", 30),
    "   LOCATION: SH1 ",
    "    COMMENT: " + padded("COM", 16),
    "       TIME: " + padded("136 MIN", 14),
});

TEST_F(PrintShownEntry, AtCollectorTheFirstPageAndAHyphenLine) {
  // CHANGED is typed over the title but not saved before F3, so the form and the printed page must
  // differ.
  const RunResult result = runKornix("21{Enter}CHANGED{F3}", printing());
  EXPECT_EQ(printed(), PageOne + lines({Hyphens})) << "the entry as loaded, not as changed since";
  EXPECT_EQ(result.waitingText(22, 5, 15), std::string(15, ' '));
  EXPECT_EQ(result.waitingText(4, 8, 7), "CHANGED") << "the form goes on as it was";
}

class PrintAdvanced : public PrintShownEntry {
  int level() const override { return 3; }
};
TEST_F(PrintAdvanced, AddsTheSecondPage) {
  runKornix("21{Enter}{F3}", printing());
  EXPECT_EQ(printed(), PageOne + PageTwo + lines({Hyphens}));
}

class PrintProfessional : public PrintShownEntry {
  int level() const override { return 5; }
};
TEST_F(PrintProfessional, AddsTheThirdPageAndAsksForANewSheetOnceThreeFillOne) {
  runKornix("21{Enter}{F3}", printing());
  EXPECT_EQ(printed(), PageOne + PageTwo + PageThree + lines({Hyphens}));

  // An entry at this level takes 6 + 7 + 6 + 1 = 20 lines, so the third F3 brings the sheet to 60
  // lines. The form feed then has to be the last byte sent.
  const RunResult result = runKornix("21{Enter}{F3}{F3}{F3}", printing());
  EXPECT_EQ(result.waitingText(21, 1, 39), "Put a new sheet of page in the printer.");
  EXPECT_EQ(printed().back(), '\f');
}

TEST_F(PrintShownEntry, OutOfPaperAsksForPaperDrawsTheFormAgainAndPrintsTheRestOnce) {
  paper.printerFile = printerFile();
  paper.bytesBeforeRunningOut = 100;
  // Armed here and not earlier, because SetUp clears the supply. The script ends at the prompt, so
  // the first run leaves the error screen to be read.
  paper.armed = true;
  RunResult result = runKornix("21{Enter}{F3}", printing());
  EXPECT_EQ(result.waitingText(3, 1, 16), "ERROR CODE:  27 ");
  EXPECT_EQ(result.waitingPicture(6, 6), printerFile() + ": No space left on device\n");
  EXPECT_EQ(result.waitingPicture(8, 10), "PRINTER OUT OF PAPER.  LOAD MORE PAPER and\n\npush any key to continue...\n");

  paper = {printerFile(), 100, true};
  // The first run left part of a job in the file. Without it, printed() shows the second run alone
  // and a repeated or lost piece would show.
  std::filesystem::remove(printerFile());
  result = runKornix("21{Enter}{F3}x", printing());
  EXPECT_EQ(paper.times, 1);
  EXPECT_EQ(printed(), PageOne + lines({Hyphens})) << "nothing lost, nothing twice";
  EXPECT_EQ(result.waitingText(1, 18, 22), " EDIT / CHANGE SCREEN ");
  EXPECT_EQ(result.waitingText(4, 1, 48), "TITLE \x11" + std::string(40, '\xB1') + "\x10") << "page 1 drawn afresh";
  EXPECT_EQ(result.waitingText(22, 5, 15), std::string(15, ' '));
  EXPECT_EQ(result.waitingText(25, 1, 16), " F1/2 - BWD/FWD ");
}

// A printer that never takes paper must not hold the user for good: Esc at the prompt gives the printing up
// as a device fault, which starts the program over.
TEST_F(PrintShownEntry, EscAtThePaperPromptGivesThePrintingUp) {
  paper = {printerFile(), 100, true};
  RunResult result = runKornix("21{Enter}{F3}", printing());
  EXPECT_EQ(result.waitingText(12, 1, 28), "(ESC gives the printing up.)");

  paper = {printerFile(), 100, true};
  result = runKornix("21{Enter}{F3}{Esc}", printing());
  EXPECT_EQ(result.waitingText(1, 1, 36), "PROBLEM ENCOUNTERED.  Error code 25.");
  EXPECT_EQ(paper.times, 1) << "no second try";

  paper = {printerFile(), 100, true};
  result = runKornix("21{Enter}{F3}{Esc}x", printing());
  EXPECT_EQ(result.waitingText(5, 28, 22), " <1> Make New Entries ");
}

// A printing program that takes the job and never ends must not hold the user either: Esc, typed while it runs,
// gives the printing up as a device fault and the program is ended; a key then starts over.
TEST_F(PrintShownEntry, EscWhileThePrintingProgramNeverEndsGivesThePrintingUp) {
  const std::string program = "|" + directory.file("stuck");
  // exec replaces the shell by sleep under the same process number, so the number written by echo
  // is that of the process that has to be ended.
  state::Platform platform = printingProgram(program, "echo $$ > " + directory.file("pid") + "\nexec sleep 1000");

  RunResult result = runKornix("21{Enter}{F3}{ahead}{Esc}", platform);
  EXPECT_EQ(result.waitingText(1, 1, 36), "PROBLEM ENCOUNTERED.  Error code 25.");
  EXPECT_EQ(result.waitingPicture(9, 9), program + ": the printing was given up\n");
  std::ifstream pid(directory.file("pid"));
  int programId = 0;
  // Stops the test if no number was read: kill with process number 0 would ask about the test's
  // own process group and succeed.
  ASSERT_TRUE(pid >> programId) << "the program was started";
  // Signal 0 sends nothing and only asks whether the process exists. One that has ended but was
  // not waited for still counts as existing.
  EXPECT_NE(::kill(programId, 0), 0) << "the program is ended";

  result = runKornix("21{Enter}{F3}{ahead}{Esc}x", std::move(platform));
  EXPECT_EQ(result.waitingText(5, 28, 22), " <1> Make New Entries ");
}

// A FIFO as the printer that nobody reads: opening it does not hold the program; Esc typed while it waits gives the
// printing up as a device fault, within the second.
TEST_F(PrintShownEntry, EscWhileAFifoPrinterHasNoReaderGivesThePrintingUp) {
  // A plain open of a FIFO for writing blocks until someone opens it for reading, which nobody
  // does here.
  ASSERT_EQ(::mkfifo(directory.file("LPT1").c_str(), 0600), 0);
  state::Platform platform;
  platform.printerDestination = directory.file("LPT1");
  const auto started = std::chrono::steady_clock::now();
  const RunResult result = runKornix("21{Enter}{F3}{ahead}{Esc}", std::move(platform));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  EXPECT_EQ(result.waitingText(1, 1, 36), "PROBLEM ENCOUNTERED.  Error code 25.");
  EXPECT_EQ(result.waitingPicture(9, 9), directory.file("LPT1") + ": the printing was given up\n");
}

// Keys typed while a slow printing program runs are kept for the form, which goes on with them afterwards.
TEST_F(PrintShownEntry, KeysTypedWhileAPrintingProgramRunsAreKeptForTheForm) {
  const RunResult result = runKornix("21{Enter}{F3}{ahead}X",
                                     printingProgram("|" + directory.file("slow"),
                                                     "sleep 0.2\nexec cat > " + directory.file("printed")));
  // The kept X overwrites the first letter of THE TITLE once the job is done. The sleep in the
  // script holds the printing open long enough for the key to come during it.
  EXPECT_EQ(result.waitingText(4, 8, 9), "XHE TITLE");
  std::ifstream printedJob(directory.file("printed"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(printedJob), {}), PageOne + lines({Hyphens}));
}

}  // namespace
}  // namespace kornix::testing
