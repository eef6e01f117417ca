/*
 * Drives a Printer through destinations of each form its tests name: a file path, a program after
 * "|", a FIFO, /dev/full, and no destination at all, where lp is looked up on PATH. A test writes,
 * ends the job, then compares the bytes that arrived or the error code and texts raised. Output is
 * inspected after endJob, since that call completes delivery. The fixture gives a test its own
 * directory and puts PATH back afterwards, because the environment belongs to the whole process.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/file_bytes.h"
#include "support/raised_code.h"

namespace kornix::platform {
namespace {

using testing::CurrentDirectory;
using testing::fileBytes;
using kornix::testing::raisedCode;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

// Members are built in declaration order, so directory_ must stay ahead of output_, whose
// initialiser asks it for a path. path_ is filled before a test body runs and so holds the PATH
// from before any change.
class PrinterTest : public ::testing::Test {
 protected:
  ~PrinterTest() override {
    if (path_) ::setenv("PATH", path_->c_str(), 1);
  }

  // A failed ASSERT returns from this helper alone; the calling test goes on.
  void searchOnlyTheDirectoryForPrograms() { ASSERT_EQ(::setenv("PATH", directory_.path().c_str(), 1), 0); }
  // An `lp` in the directory, the only place programs are looked for, that writes its job to the output file.
  void installLpWritingTheOutput() {
    const std::string lp = directory_.file("lp");
    // The shell puts the script's own path in $0, and ${0%/lp} cuts the trailing "/lp", leaving
    // the directory, so the job lands in the file output_ names. cat is given by absolute path
    // because PATH will hold nothing but this directory.
    writeFileBytes(lp, "#!/bin/sh\nexec /bin/cat > \"${0%/lp}/PRN.TXT\"\n");
    std::filesystem::permissions(lp, std::filesystem::perms::owner_all);
    searchOnlyTheDirectoryForPrograms();
  }

  TemporaryDirectory directory_;
  std::string output_ = directory_.file("PRN.TXT");

 private:
  // A copy is kept rather than getenv's pointer, which a later setenv may invalidate.
  std::optional<std::string> path_ =
      std::getenv("PATH") ? std::optional<std::string>(std::getenv("PATH")) : std::nullopt;
};

TEST_F(PrinterTest, AppendsEachJobToTheDestinationFile) {
  // Text already in the file shows that a job is appended; truncating on open would lose EARLIER.
  writeFileBytes(output_, "EARLIER\r\n");
  Printer printer(output_);
  printer.writeLine("FIRST JOB");
  printer.endJob();
  EXPECT_EQ(fileBytes(output_), "EARLIER\r\nFIRST JOB\r\n");
  printer.write("SECOND ");
  printer.writeLine("JOB");
  printer.endJob();
  EXPECT_EQ(fileBytes(output_), "EARLIER\r\nFIRST JOB\r\nSECOND JOB\r\n");
}

TEST_F(PrinterTest, AJobWithoutWritesSendsNothing) {
  Printer printer(output_);
  // The file must not exist even now, so neither constructing the printer nor ending an empty job
  // may create it.
  printer.endJob();
  EXPECT_FALSE(std::filesystem::exists(output_));
}

TEST_F(PrinterTest, PipesEachJobToAProgramStartedWithoutAShell) {
  const std::string second = directory_.file("A>B");  // a shell would make this a redirection
  // Runs of several spaces separate the words, so tee must receive exactly two arguments, with no
  // empty ones between them.
  Printer printer("|tee  " + output_ + "   " + second);
  std::string job;
  for (int line = 1; line <= 3000; ++line) {
    printer.writeLine("LINE " + std::to_string(line));
    job += "LINE " + std::to_string(line) + "\r\n";
  }
  // The files are read straight after this, so endJob has to wait for tee to finish; returning
  // earlier would leave them incomplete.
  printer.endJob();
  EXPECT_EQ(fileBytes(output_), job);
  EXPECT_EQ(fileBytes(second), job);
}

TEST_F(PrinterTest, WithoutDestinationJobsGoToLpOnThePath) {
  installLpWritingTheOutput();
  Printer printer;
  printer.writeLine("TO THE QUEUE");
  printer.endJob();
  EXPECT_EQ(fileBytes(output_), "TO THE QUEUE\r\n");
}

// The current directory may be a catalogue someone else supplied: an `lp` there is never the print queue.
TEST_F(PrinterTest, AnEmptyOrRelativePathEntryIsNoPlaceForLp) {
  installLpWritingTheOutput();
  // Makes the working lp reachable through the current directory, so a search that took an empty
  // or relative entry literally would find it and create PRN.TXT.
  const CurrentDirectory inTheDirectory(directory_.path());
  for (const char* path : {"", ":", ".", "./", "/nonexistent::"}) {
    ASSERT_EQ(::setenv("PATH", path, 1), 0);
    Printer printer;
    EXPECT_EQ(raisedCode([&] { printer.writeLine("NOWHERE"); }), errorcode::DeviceFault) << "PATH=" << path;
    EXPECT_FALSE(directory_.exists("PRN.TXT")) << "PATH=" << path;
  }
}

// The printing program gets the standard descriptors only, never a file the program has open (the --screen file).
TEST_F(PrinterTest, APrintingProgramInheritsNoOtherDescriptor) {
  // Opened without O_CLOEXEC, so a child would inherit it unless the printer prevents that.
  const int inheritable = ::open(directory_.file("SCREEN.TXT").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(inheritable, 3);
  // The destination is split at spaces, yet the script after -c must remain one word, so ${IFS}
  // supplies the blanks once the shell expands it. PRN.TXT appears if the descriptor exists in the
  // child; the closing cat consumes the job.
  Printer printer("|/bin/sh -c test${IFS}-e${IFS}/proc/self/fd/" + std::to_string(inheritable) +
                  "&&echo${IFS}inherited>" + output_ + ";cat>/dev/null");
  printer.writeLine("JOB");
  printer.endJob();
  ::close(inheritable);
  EXPECT_FALSE(directory_.exists("PRN.TXT")) << fileBytes(output_);
}

// A FIFO as the printer: nobody reading it yet, or a reader that takes nothing. The wait is asked about in
// slices, and giving it up (Esc) ends the job as a device fault at once.
TEST_F(PrinterTest, AFifoThatTakesNothingIsWaitedForUntilTheUserGivesUp) {
  const std::string fifo = directory_.file("LPT1");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const bool withReader : {false, true}) {
    // Without O_NONBLOCK this open would itself block until a writer came.
    const int reader = withReader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    Printer printer(fifo);
    int asked = 0;
    // Answers true four times and false on the fifth call, which is why asked must end at exactly
    // 5.
    printer.setWaitHandler([&asked] { return ++asked < 5; });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(raisedCode([&] {
                // 100,000 lines of 72 bytes make 7.2 MB, far more than a pipe holds by default, so
                // with an idle reader the writing must stall.
                for (int line = 0; line < 100000; ++line) printer.writeLine(std::string(70, 'x'));
                printer.endJob();
              }),
              errorcode::DeviceFault)
        << "reader " << withReader;
    EXPECT_EQ(asked, 5);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    if (reader >= 0) ::close(reader);
  }
}

TEST_F(PrinterTest, WithoutDestinationOrLpAJobIsADeviceFault) {
  searchOnlyTheDirectoryForPrograms();
  Printer printer;
  EXPECT_EQ(raisedCode([&] { printer.writeLine("NOWHERE"); }), errorcode::DeviceFault);
}

TEST_F(PrinterTest, WithoutDestinationOrLpTheErrorSaysHowToPrint) {
  searchOnlyTheDirectoryForPrograms();
  Printer printer;
  try {
    printer.writeLine("NOWHERE");
    ADD_FAILURE() << "nothing raised";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.trouble(), "lp: No such file or directory");
    EXPECT_EQ(error.advice(), "no printer: start kornix with --printer FILE, or install lp");
  }
}

struct FaultCase {
  std::string destination;
  std::size_t bytes;  // written before the job ends
};

class PrinterFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(PrinterFault, IsADeviceFault) {
  Printer printer(GetParam().destination);
  // Both calls sit inside the lambda because the fault may surface in either, depending on the
  // destination.
  EXPECT_EQ(raisedCode([&] {
              printer.write(std::string(GetParam().bytes, 'x'));
              printer.endJob();
            }),
            errorcode::DeviceFault);
}

// The last case needs its 1,048,576 bytes: a single byte could fit in the pipe and true exits with
// success, so nothing would fail.
INSTANTIATE_TEST_SUITE_P(Destinations, PrinterFault,
                         ::testing::Values(FaultCase{"/nonexistent-directory/PRN", 1},  // cannot be opened
                                           FaultCase{"|kornix-no-such-program", 1},     // cannot be started
                                           FaultCase{"|", 1},                           // names no program
                                           FaultCase{"|false", 1},                      // ends unsuccessfully
                                           FaultCase{"|true", 1 << 20}));               // stops reading

struct ReasonCase {
  FaultCase fault;
  std::string trouble;  // what the error names (the destination, or the program) and why
};

class PrinterFaultReason : public ::testing::TestWithParam<ReasonCase> {};

// The error names the destination and the reason, and says where printing goes and how to change that.
TEST_P(PrinterFaultReason, NamesTheDestinationAndTheReason) {
  const FaultCase& fault = GetParam().fault;
  Printer printer(fault.destination);
  try {
    printer.write(std::string(fault.bytes, 'x'));
    printer.endJob();
    ADD_FAILURE() << "nothing raised";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.trouble(), GetParam().trouble);
    EXPECT_EQ(error.advice(), "printing to " + fault.destination + " (to change it: kornix --printer FILE)");
  }
}

// A program that cannot be started is named alone, while one that ran and failed is named by the
// whole destination, bar included.
INSTANTIATE_TEST_SUITE_P(
    Destinations, PrinterFaultReason,
    ::testing::Values(
        ReasonCase{{"/nonexistent-directory/PRN", 1}, "/nonexistent-directory/PRN: No such file or directory"},
        ReasonCase{{"|kornix-no-such-program", 1}, "kornix-no-such-program: No such file or directory"},
        ReasonCase{{"|", 1}, "|: no program to pipe to"},
        ReasonCase{{"|grep -q y", 1}, "|grep -q y: exit status 1"},  // reads the whole job, then fails
        ReasonCase{{"|true", 1 << 20}, "|true: Broken pipe"}));

TEST_F(PrinterTest, AFaultAbandonsTheJobAndTheNextJobStartsAfresh) {
  Printer printer("|false");
  printer.writeLine("LOST");
  EXPECT_EQ(raisedCode([&] { printer.endJob(); }), errorcode::DeviceFault);
  // raisedCode gives 0 when nothing is raised: the failed endJob has already closed the job, so
  // this one has nothing to do.
  EXPECT_EQ(raisedCode([&] { printer.endJob(); }), 0) << "no job is open any more";
  EXPECT_EQ(raisedCode([&] {
              printer.writeLine("AGAIN");
              printer.endJob();
            }),
            errorcode::DeviceFault);
}

TEST(PrinterOutOfPaper, WithoutHandlerIsRaised) {
  Printer printer("/dev/full");
  // Stands outside raisedCode, so it must not raise: the full device is noticed when the job ends.
  printer.writeLine("PAGE");
  EXPECT_EQ(raisedCode([&] { printer.endJob(); }), errorcode::OutOfPaper);
}

TEST(PrinterOutOfPaper, AHandlerThatGivesUpAbandonsTheJobAsADeviceFault) {
  Printer printer("/dev/full");
  printer.setOutOfPaperHandler([](const PlatformError&) { return false; });
  printer.writeLine("PAGE");
  EXPECT_EQ(raisedCode([&] { printer.endJob(); }), errorcode::DeviceFault);
}

TEST(PrinterOutOfPaper, CallsTheHandlerAndTriesTheWriteAgain) {
  struct GaveUp {};
  int calls = 0;
  Printer printer("/dev/full");
  // Calls 1 and 2 return true and each leads to another attempt, which fails again as /dev/full
  // never accepts data. Call 3 throws, which ends the loop and must pass through endJob unchanged.
  printer.setOutOfPaperHandler([&](const PlatformError& error) {
    EXPECT_EQ(error.trouble(), "/dev/full: No space left on device");
    if (++calls == 3) throw GaveUp{};
    return true;
  });
  printer.writeLine("PAGE");
  EXPECT_THROW(printer.endJob(), GaveUp);
  EXPECT_EQ(calls, 3);
}


// A line of code page 437: a line-drawing character (196), a small e acute (130) and a form feed behind it.
constexpr std::string_view Cp437Job = "\xC4 CAF\x82\r\n\f";

TEST_F(PrinterTest, TheQueueGetsUtf8WithTheLineEndsAndFormFeedsKept) {
  installLpWritingTheOutput();
  Printer printer;
  printer.write(Cp437Job);
  printer.endJob();
  // Byte C4 becomes U+2500 and byte 82 becomes U+00E9, while CR, LF and form feed pass unchanged.
  EXPECT_EQ(fileBytes(output_), "\u2500 CAF\u00E9\r\n\f");
}

TEST_F(PrinterTest, AFileGetsTheCodePageBytesUnlessUtf8IsAskedFor) {
  Printer asByPc(output_);
  asByPc.write(Cp437Job);
  asByPc.endJob();
  EXPECT_EQ(fileBytes(output_), Cp437Job);

  const std::string second = directory_.file("UTF8.TXT");
  // The second argument turns on the conversion that the plain file above went without.
  Printer inUtf8("|tee " + second, true);
  inUtf8.write(Cp437Job);
  inUtf8.endJob();
  EXPECT_EQ(fileBytes(second), "\u2500 CAF\u00E9\r\n\f");
}

}  // namespace
}  // namespace kornix::platform
