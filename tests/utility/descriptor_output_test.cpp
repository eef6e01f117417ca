#include "utility/descriptor_output.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/scenario.h"

namespace kornix::testing {
namespace {

struct Job {
  int descriptor;
  bool written = false;
};

void* writeGreeting(void* argument) {
  Job& job = *static_cast<Job*>(argument);
  utility::DescriptorOutput out(job.descriptor, "greeting.txt");
  out << "hello\n";
  out.flush();
  job.written = true;
  return nullptr;
}

// The stream keeps its buffer off the stack: it works on a thread with a small stack, as a command may run.
TEST(DescriptorOutput, WorksOnASmallStack) {
  WorkingDirectory directory;
  Job job{::open("greeting.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
  ASSERT_GE(job.descriptor, 0);
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, writeGreeting, &job), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
  ::close(job.descriptor);
  EXPECT_TRUE(job.written);
  std::ifstream in("greeting.txt");
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "hello\n");
}

}  // namespace
}  // namespace kornix::testing
