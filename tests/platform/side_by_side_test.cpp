#include "platform/side_by_side.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kornix::platform {
namespace {

using namespace std::chrono_literals;

TEST(SideBySide, TheTasksRunAtOnceAndAllHaveEndedWhenItReturns) {
  constexpr int Tasks = 4;
  std::latch allStarted(Tasks);  // no task gets past it unless every other runs beside it
  std::atomic<int> ended{0};
  std::vector<std::function<void()>> tasks;
  for (int i = 0; i < Tasks; ++i) {
    tasks.push_back([&] {
      allStarted.arrive_and_wait();
      std::this_thread::sleep_for(20ms);
      ++ended;
    });
  }
  runSideBySide(std::move(tasks));
  EXPECT_EQ(ended, Tasks);
}

// The first failure in the order of the tasks is raised, whichever failed first in time, and only once every
// task has ended.
TEST(SideBySide, RaisesTheFailureOfTheFirstTaskThatFailedAfterAllEnded) {
  struct Case {
    const char* what;
    std::vector<int> failing;  // the tasks that fail, later ones sooner
    std::string raised;
  };
  const Case cases[] = {
      {"none fails", {}, ""},
      {"the last fails", {2}, "task 2"},
      {"two fail, the later one first", {1, 2}, "task 1"},
      {"all fail", {0, 1, 2}, "task 0"},
  };
  for (const Case& c : cases) {
    std::atomic<int> ended{0};
    std::vector<std::function<void()>> tasks;
    for (int i = 0; i < 3; ++i) {
      const bool fails = std::find(c.failing.begin(), c.failing.end(), i) != c.failing.end();
      tasks.push_back([&ended, i, fails] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10 * (3 - i)));
        ++ended;
        if (fails) throw std::runtime_error("task " + std::to_string(i));
      });
    }
    std::string raised;
    try {
      runSideBySide(std::move(tasks));
    } catch (const std::runtime_error& error) {
      raised = error.what();
    }
    EXPECT_EQ(raised, c.raised) << c.what;
    EXPECT_EQ(ended, 3) << c.what;
  }
}

TEST(SideBySide, LooksInMeanwhileAndReturnsAsSoonAsTheLastTaskEnds) {
  std::atomic<int> looks{0};
  const auto start = std::chrono::steady_clock::now();
  // The task ends right after the first look, long before the second is due.
  runSideBySide({[&looks] {
                  while (looks == 0) std::this_thread::sleep_for(1ms);
                }},
                300ms, [&looks] { ++looks; });
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(looks, 1);
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 550ms);
}

}  // namespace
}  // namespace kornix::platform
