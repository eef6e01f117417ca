/*
 * Checks that runIsolated tells apart the endings it is given here: an answer, a crash, a throw
 * and a hang.
 */
#include "soak/isolated_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace kornix::testing {
namespace {

using End = IsolatedOutcome::End;
constexpr std::chrono::seconds Limit{20};

TEST(IsolatedRun, AnswersWhatTheWorkAnswered) {
  const IsolatedOutcome found = runIsolated([] { return std::string("[links] entry 2"); }, Limit, true);
  EXPECT_EQ(found.end, End::Answered);
  EXPECT_EQ(found.report, "[links] entry 2");
}

TEST(IsolatedRun, TellsACrashAThrowAndAHangFromAnAnswer) {
  // abort raises SIGABRT, so the child dies without an exit status and code holds the signal.
  const IsolatedOutcome crashed = runIsolated([]() -> std::string { std::abort(); }, Limit, true);
  EXPECT_EQ(crashed.end, End::Signalled);
  EXPECT_EQ(crashed.code, SIGABRT);

  const IsolatedOutcome threw = runIsolated([]() -> std::string { throw std::runtime_error("no files"); }, Limit, true);
  EXPECT_EQ(threw.end, End::Threw);
  EXPECT_EQ(threw.report, "no files");

  const IsolatedOutcome hung = runIsolated(
      []() -> std::string {
        // Never returns, so it is the alarm set from the one-second limit that ends the child.
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
      },
      std::chrono::seconds(1), true);
  EXPECT_EQ(hung.end, End::TimedOut);
}

}  // namespace
}  // namespace kornix::testing
