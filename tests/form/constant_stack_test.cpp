/*
 * Saves ten thousand new entries in a single run of the program on a thread with a 512 KiB stack,
 * then checks the count, the data file and both indexes. Stack use that grew by some 50 bytes a
 * save would already exhaust it.
 */
#include <pthread.h>

#include <gtest/gtest.h>

#include <string>

#include "form/form_catalog.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

constexpr std::size_t SmallStack = 512 * 1024;
constexpr int Saves = 10'000;

// Carries the keys into the thread and the result back out.
struct Run {
  std::string keys;
  RunResult result;
};

void* runOnThread(void* argument) {
  Run& run = *static_cast<Run*>(argument);
  run.result = runKornix(run.keys);
  return nullptr;
}

// Runs the program on a thread whose stack is small: a stack that grew with the work done would overflow it.
RunResult runOnSmallStack(std::string keys) {
  Run run{std::move(keys), {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, SmallStack);
  pthread_t thread;
  EXPECT_EQ(pthread_create(&thread, &attributes, runOnThread, &run), 0);
  pthread_attr_destroy(&attributes);
  // `run` lives in this frame, so the thread must have ended before the result is moved out.
  pthread_join(thread, nullptr);
  return std::move(run.result);
}

TEST(ConstantStack, TenThousandSavesInARowWithTheIndexesOn) {
  WorkingDirectory directory;
  makeIndexes();
  std::string keys = "1";
  // Entry 1 types "T1{Down}S{F5}"; the numbers make the titles differ.
  for (int entry = 1; entry <= Saves; ++entry) keys += "T" + std::to_string(entry) + "{Down}S{F5}";
  keys += "{Esc}";

  const RunResult result = runOnSmallStack(keys);
  EXPECT_EQ(readControl().entryCount, Saves);
  EXPECT_EQ(directory.read("VIDEOS.DAT").size(), std::size_t{Saves} * 200);
  EXPECT_EQ(indexEntries(1).size(), std::size_t{Saves});
  EXPECT_EQ(indexEntries(2).size(), std::size_t{Saves});
  EXPECT_EQ(result.waitingText(5, 28, 22), " <1> Make New Entries ");
}

}  // namespace
}  // namespace kornix::testing
