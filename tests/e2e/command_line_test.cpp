#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
  int status = -1;
  std::string output;  // standard output and standard error
};

// A shell command that runs `body` in a fresh directory, removes the directory and keeps the exit status.
std::string inFreshDirectory(const std::string& body) {
  // The status goes into s before rm runs, since rm would replace $?. When mktemp or cd fails, the
  // body is skipped and that failure becomes the status.
  return "d=$(mktemp -d) && cd \"$d\" && { " + body + "; }; s=$?; rm -rf \"$d\"; exit $s";
}

// Runs a shell command: its status (-1 when a signal ended it) and output.
Outcome runCommand(const std::string& command) {
  Outcome outcome;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::array<char, 4096> buffer{};
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) outcome.output.append(buffer.data(), got);
  const int wait = ::pclose(pipe);
  outcome.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  return outcome;
}

// Runs kornix with the arguments and standard input from /dev/null, so without a terminal, for at most 10 s.
Outcome runKornix(const std::string& arguments) {
  return runCommand(
      inFreshDirectory(std::string("timeout 10 ") + KORNIX_BINARY_DIR + "/kornix " + arguments + " </dev/null 2>&1"));
}

TEST(CommandLine, HelpAndVersionAnswerAndEnd) {
  Outcome outcome = runKornix("--help");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.output.find("--drive X=DIR"), std::string::npos);
  outcome = runKornix("--version");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output.rfind("kornix ", 0), 0u);
}

TEST(CommandLine, MistakesEndWithAMessageNotAHang) {
  struct Case {
    const char* arguments;
    const char* message;
  };
  for (const Case& c : {Case{"--bogus", "unknown option --bogus"}, Case{"--drive 7", "--drive wants a letter"},
                        Case{"", "must be a terminal"}, Case{"--keys /no/such/file", "kornix:"}}) {
    const Outcome outcome = runKornix(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.arguments;
    EXPECT_NE(outcome.output.find(c.message), std::string::npos) << c.arguments << ": " << outcome.output;
  }
}

TEST(CommandLine, AScriptFromStandardInputRunsAndEnds) {
  // The && lets grep run only when kornix ended with 0; the expected count of 1 means one line of
  // the screen file holds Finished.
  const std::string command = inFreshDirectory(std::string("printf '{Down}' | timeout 10 ") + KORNIX_BINARY_DIR +
                                               "/kornix --keys - --screen screen.txt && grep -c Finished screen.txt");
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 64> buffer{};
  const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe);
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(std::string(buffer.data(), got), "1\n");
}

// A screen file that cannot take the dumps ends the program with the file's name and the system's reason,
// whether the failing dump is one the script asks for or the last one.
TEST(CommandLine, AScreenFileThatCannotBeWrittenIsAMessageAndStatus1) {
  struct Case {
    const char* setUp;
    const char* keys;
    const char* screenFile;
    const char* reason;
  };
  for (const Case& c : {Case{"", "1AB{dump}{F5}", "/dev/full", "/dev/full: No space left on device"},
                        Case{"", "{Down}", "/dev/full", "/dev/full: No space left on device"},
                        Case{"ulimit -f 1;", "1AB{dump}{F5}", "screen.txt", "screen.txt: File too large"}}) {
    const Outcome outcome = runCommand(inFreshDirectory(std::string(c.setUp) + " printf '%s' '" + c.keys +
                                                        "' > k && timeout 10 " + KORNIX_BINARY_DIR +
                                                        "/kornix --keys k --screen " + c.screenFile + " 2>&1"));
    EXPECT_EQ(outcome.status, 1) << c.keys << " " << c.screenFile;
    EXPECT_EQ(outcome.output, std::string("kornix: cannot write the screen file ") + c.reason + "\n") << c.keys;
  }
}

}  // namespace
