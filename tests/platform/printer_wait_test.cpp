#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/printer.h"
#include "support/file_bytes.h"

namespace kornix::platform {
namespace {

using Clock = std::chrono::steady_clock;
using testing::fileBytes;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

// A printing program that takes nothing and never ends. It writes its process id first, so that the test can
// tell whether it still runs.
struct StuckProgram {
  const char* name;
  const char* body;     // the script's lines after the one that writes its process id
  std::size_t jobSize;  // bytes printed: the pipe holds a small job, a large one keeps the write waiting
};

class PrinterHeldByAProgram : public ::testing::TestWithParam<StuckProgram> {
 protected:
  PrinterHeldByAProgram() {
    writeFileBytes(script_, std::string("#!/bin/sh\necho $$ > ") + pidFile_ + "\n" + GetParam().body);
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
  }

  // Prints the job; answers what ended it.
  PlatformError print(Printer& printer) {
    try {
      printer.write(std::string(GetParam().jobSize, 'x'));
      printer.endJob();
    } catch (const PlatformError& error) {
      return error;
    }
    return PlatformError(0, "", "nothing raised");
  }

  bool programRuns() const {
    const std::string pid = fileBytes(pidFile_);
    return !pid.empty() && (::kill(std::stoi(pid), 0) == 0 || errno != ESRCH);
  }
  // Whether the program has started and written its process id, waited for a few seconds at most.
  bool programStarted(Clock::time_point since) const {
    return programRuns() || Clock::now() - since > std::chrono::seconds(5);
  }

  TemporaryDirectory directory_;
  std::string script_ = directory_.file("stuck");
  std::string pidFile_ = directory_.file("pid");
};

TEST_P(PrinterHeldByAProgram, TheWaitHandlerGivesThePrintingUpAndTheProgramIsEnded) {
  Printer printer("|" + script_);
  int questions = 0;
  bool ranWhileAsked = false;
  const auto start = Clock::now();
  std::optional<Clock::time_point> firstQuestion;
  printer.setWaitHandler([&] {
    if (!programStarted(start)) return true;
    if (!firstQuestion) firstQuestion = Clock::now();
    ranWhileAsked = programRuns();
    return ++questions < 3;
  });
  const PlatformError error = print(printer);
  ASSERT_TRUE(firstQuestion);
  EXPECT_LT(Clock::now() - *firstQuestion, std::chrono::seconds(2));
  EXPECT_EQ(error.code(), errorcode::DeviceFault);
  EXPECT_EQ(error.trouble(), "|" + script_ + ": the printing was given up");
  EXPECT_EQ(questions, 3);
  EXPECT_TRUE(ranWhileAsked);
  EXPECT_FALSE(programRuns());
}

// What a handler throws (a request to end the program) passes through, and the program is ended all the same.
TEST_P(PrinterHeldByAProgram, AnExceptionOfTheWaitHandlerEndsTheProgram) {
  struct EndRequested {};
  Printer printer("|" + script_);
  bool ranWhenAsked = false;
  const auto start = Clock::now();
  printer.setWaitHandler([&]() -> bool {
    if (!programStarted(start)) return true;
    ranWhenAsked = programRuns();
    throw EndRequested{};
  });
  EXPECT_THROW(print(printer), EndRequested);
  EXPECT_TRUE(ranWhenAsked);
  EXPECT_FALSE(programRuns());
}

INSTANTIATE_TEST_SUITE_P(
    Programs, PrinterHeldByAProgram,
    ::testing::Values(StuckProgram{"NeverEndingAtTheEndOfTheJob", "exec sleep 1000\n", 100},
                      StuckProgram{"NeverReadingALargeJob", "exec sleep 1000\n", 1 << 20},
                      StuckProgram{"DeafToSigterm", "trap '' TERM\nwhile :; do sleep 1; done\n", 100}),
    [](const ::testing::TestParamInfo<StuckProgram>& program) { return std::string(program.param.name); });

}  // namespace
}  // namespace kornix::platform
