/*
 * Drives kornix in a real terminal through two kinds of trouble: a start directory it may not
 * write, and a printing program that never ends. The tests type keys or send signals, wait for
 * text to show or the process to end, and check that the terminal or the menu comes back. The
 * printing tests share a fixture whose SetUp saves an entry, starts printing it and records the
 * printing program's pid, so their bodies begin with kornix waiting for that program.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace kornix::e2e {
namespace {

using namespace std::chrono_literals;

const std::string Kornix = KORNIX_BINARY_DIR "/kornix";
const std::string FirstItem = " <1> Make New Entries ";

// The command line of kornix run by a user who may not write the directory it starts in: permissions do not
// bind root, so root runs it as nobody.
std::string asUserWithoutWriteAccess() {
  const std::string unprivileged = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // The chmod comes first, while the shell still has the rights to change the directory. The exec
  // then replaces the shell, so the exit status and signal the test reads are those of kornix and
  // not of a shell around it.
  return "chmod a-w . && exec " + unprivileged + Kornix;
}

TEST(ErrorScreenInARealTerminal, AReadOnlyDirectoryNamesTheReasonAndEscLeavesWithStatusOne) {
  TmuxSession session({"sh", "-c", asUserWithoutWriteAccess()});
  ASSERT_TRUE(session.waitForText("KORNIX.KXF: Permission denied")) << session.capture().screenText();
  const PaneCapture shown = session.capture();
  EXPECT_EQ(shown.text(3, 1, 15), "ERROR CODE:  70");
  EXPECT_EQ(shown.text(8, 1, 61), "THE DISK IS WRITE PROTECTED.  Please remove write protection.");
  EXPECT_EQ(shown.text(16, 1, 29), "Push any key to start over...");
  EXPECT_EQ(shown.text(18, 1, 25), "(Esc leaves the program.)");
  // Without this, the later check for "0" would also pass for a program that never used the
  // alternate screen.
  ASSERT_EQ(session.query("#{alternate_on}"), "1");

  session.type("x");  // any other key starts over, into the same trouble
  ASSERT_TRUE(session.waitForText("KORNIX.KXF: Permission denied")) << session.capture().screenText();
  EXPECT_FALSE(session.waitForExit(200ms).has_value()) << "only Esc leaves";

  session.sendKeys({"Escape"});
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending) << session.capture().screenText();
  EXPECT_EQ(ending->status, 1);
  EXPECT_EQ(ending->signal, 0);
  EXPECT_TRUE(session.waitForText("KORNIX.KXF: Permission denied")) << "the screen stays in the terminal";
  EXPECT_EQ(session.query("#{alternate_on}"), "0") << "the terminal is given back";
}

// The processes a process has started and not yet reaped.
std::vector<int> childrenOf(int pid) {
  // The kernel lists the pids of the main thread's children here, separated by blanks. A file that
  // cannot be opened gives an empty list, since the first extraction fails.
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<int> children;
  for (int child; in >> child;) children.push_back(child);
  return children;
}

// Signal 0 is not delivered and only asks whether the pid exists. A child that has ended but is
// not reaped still exists, so true also means that its parent has collected it.
bool ended(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// An entry printed with F3 to a program that takes the job and never ends.
class PrinterProgramThatNeverEnds : public ::testing::Test {
 protected:
  void SetUp() override {
    expect(FirstItem);
    session.type("1");
    expect(" INFORMATION ENTRY SCREEN ");
    session.type("One");
    session.sendKeys({"F5"});
    expect("ENTRY:          2");
    session.sendKeys({"Escape"});
    expect(FirstItem);
    session.type("2");
    expect("ENTER ENTRY NUMBER TO EDIT:");
    session.type("1");
    session.sendKeys({"Enter"});
    expect(" EDIT / CHANGE SCREEN ");
    session.sendKeys({"F3"});
    // Exactly one child must exist before front() is called, which is undefined on an empty
    // vector.
    ASSERT_TRUE(session.waitUntil([&] { return childrenOf(session.pid()).size() == 1; })) << "the printing program";
    printingProgram = childrenOf(session.pid()).front();
  }
  void expect(std::string_view text) {
    ASSERT_TRUE(session.waitForText(text)) << text << "\n" << session.capture().screenText();
  }

  TmuxSession session{{Kornix, "--printer", "|sleep 1000"}};
  // A pid of 0 would make kill address the caller's own process group. A fatal failure in SetUp
  // keeps the test body from running, so the bodies see the pid found there.
  int printingProgram = 0;
};

TEST_F(PrinterProgramThatNeverEnds, EscGivesThePrintingUpAndEndsTheProgram) {
  EXPECT_FALSE(session.waitForText("Error code 25", 300ms)) << "kornix waits for the program";
  session.sendKeys({"Escape"});
  expect("|sleep 1000: the printing was given up");
  EXPECT_TRUE(session.capture().contains("PROBLEM ENCOUNTERED.  Error code 25."));
  EXPECT_TRUE(session.capture().contains("printing to |sleep 1000 (to change it: kornix --printer FILE)"));
  EXPECT_TRUE(ended(printingProgram));
  session.type("x");
  expect(FirstItem);
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class PrinterProgramThatNeverEndsAndASignal : public PrinterProgramThatNeverEnds,
                                              public ::testing::WithParamInterface<int> {};

TEST_P(PrinterProgramThatNeverEndsAndASignal, EndsKornixAndTheProgramWithinASecond) {
  ASSERT_EQ(::kill(session.pid(), GetParam()), 0);
  const auto ending = session.waitForExit(1s);
  ASSERT_TRUE(ending) << session.capture().screenText();
  EXPECT_EQ(ending->signal, GetParam());
  EXPECT_EQ(session.query("#{alternate_on}"), "0") << "the terminal is given back";
  EXPECT_TRUE(ended(printingProgram));
}

INSTANTIATE_TEST_SUITE_P(Signals, PrinterProgramThatNeverEndsAndASignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

// While the program waits for a printing program it only looks for keys: an interrupt from outside ends it
// there, as at a key wait.
class PrinterProgramThatNeverEndsAndAnInterrupt : public PrinterProgramThatNeverEnds,
                                                  public ::testing::WithParamInterface<int> {};

TEST_P(PrinterProgramThatNeverEndsAndAnInterrupt, GivesTheTerminalBackAndEndsByTheSignalWithinASecond) {
  ASSERT_EQ(::kill(session.pid(), GetParam()), 0);
  // The printing program is killed right after this wait, ahead of the ASSERT, which returns at
  // once on failure and would leave the sleep running.
  const auto ending = session.waitForExit(1s);
  ::kill(printingProgram, SIGKILL);
  ASSERT_TRUE(ending) << session.capture().screenText();
  EXPECT_EQ(ending->signal, GetParam());
  EXPECT_EQ(session.query("#{alternate_on}"), "0") << "the terminal is given back";
}

INSTANTIATE_TEST_SUITE_P(Signals, PrinterProgramThatNeverEndsAndAnInterrupt, ::testing::Values(SIGINT, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return std::string(sigabbrev_np(signal.param));
                         });

}  // namespace
}  // namespace kornix::e2e
