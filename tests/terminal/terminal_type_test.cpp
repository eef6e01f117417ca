/*
 * Checks which terminal types are turned away and how the reason is worded. unfitTerminalType
 * gives no value for a fit type and otherwise one line of text. The first test goes by the
 * system's own terminfo entries; the second compiles an entry and points TERMINFO at it for a
 * single call.
 */
#include "terminal/terminal_type.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/temporary_directory.h"

namespace kornix::terminal {
namespace {

struct TypeCase {
  const char* type;
  const char* refusal;  // the start of the line, "" for a type that can carry the screen
};

TEST(TerminalTypes, AreRefusedInALineNamingTermAndWhatIsNeeded) {
  const int output = STDOUT_FILENO;
  for (const TypeCase& c : {TypeCase{"xterm-256color", ""}, TypeCase{"screen", ""}, TypeCase{"linux", ""},
                            TypeCase{"dumb", "TERM=dumb cannot place the cursor; "},
                            TypeCase{"no-such-terminal", "TERM=no-such-terminal is a terminal type this system has no "
                                                         "terminfo entry for; "},
                            TypeCase{"", "TERM is not set; "}}) {
    const auto refusal = unfitTerminalType(std::string(c.type), output);
    if (*c.refusal == '\0') {
      EXPECT_FALSE(refusal) << c.type << ": " << refusal.value_or("");
      continue;
    }
    ASSERT_TRUE(refusal) << c.type;
    // A search from position 0 backwards can match only at the start, so this compares the prefix.
    EXPECT_EQ(refusal->rfind(c.refusal, 0), 0u) << *refusal;
    EXPECT_NE(refusal->find("at least 80 columns and 25 rows"), std::string::npos) << *refusal;
    EXPECT_EQ(refusal->find('\n'), std::string::npos) << *refusal;
  }
}

TEST(TerminalTypes, AHardCopyTerminalIsRefused) {
  testing::TemporaryDirectory database;
  // The quotes keep a path with blanks in one piece for the shell.
  const std::string compile = "tic -o '" + database.path().string() + "' '" KORNIX_FIXTURE_DIR "/terminfo/hardcopy.ti'";
  ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
  const char* before = std::getenv("TERMINFO");
  // Copied because the setenv below may invalidate the pointer getenv returned.
  const std::string kept = before ? before : "";
  ::setenv("TERMINFO", database.path().c_str(), 1);
  const auto refusal = unfitTerminalType(std::string("kornix-test-hardcopy"), STDOUT_FILENO);
  if (before) {
    ::setenv("TERMINFO", kept.c_str(), 1);
  } else {
    ::unsetenv("TERMINFO");
  }
  // Asserted only after TERMINFO is put back, since a failed ASSERT leaves the test at once.
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->rfind("TERM=kornix-test-hardcopy is a hard-copy terminal; kornix needs", 0), 0u) << *refusal;
}

}  // namespace
}  // namespace kornix::terminal
