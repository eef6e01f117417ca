/*
 * Runs the built kornix and kornix-utility through the shell and compares exit status, standard
 * output and standard error with tables of expectations. Each Convention row becomes one run:
 * runProgram builds the command line, collects the results in a ProgramRun and removes its
 * directory, and the one parameterised test compares them. The rows expect status 0 for success, 2
 * for a mistake on the command line and 1 for output that cannot be written. A last test measures
 * the width of the help texts.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ProgramRun {
  // No exit status is negative, so -1 marks a run that did not get as far as one and matches no
  // expected status.
  int status = -1;
  std::string out;
  std::string err;
};

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // For a file that does not exist nothing is inserted and the result is empty, as when the
  // redirection never creates "out".
  text << in.rdbuf();
  return text.str();
}

// Runs `program arguments` in a fresh directory that holds the default catalogue, standard output going to
// `output` (a redirection: "out" to be read back), without a terminal, for at most 10 s.
ProgramRun runProgram(const std::string& program, const std::string& arguments, const std::string& output = "out") {
  std::string directory = (std::filesystem::temp_directory_path() / "kornix-options-XXXXXX").string();
  // mkdtemp writes the final name over the six X in place, so the string must be modifiable.
  if (::mkdtemp(directory.data()) == nullptr) return {};
  const std::string binaries = KORNIX_BINARY_DIR;
  // The first kornix run creates the catalogue; each && stops at a failure, whose status is then
  // reported. Arguments are inserted unquoted, so the shell splits "labels --dri B=." into three
  // words. The output text follows > directly: "&- 1</dev/null" closes descriptor 1 and reopens it
  // for reading, so that a write fails. On reaching its limit timeout ends with 124, a status no
  // row expects.
  const std::string command = "cd '" + directory + "' && " + binaries + "/kornix --keys /dev/null && timeout 10 " +
                              binaries + "/" + program + " " + arguments + " </dev/null >" + output + " 2>err";
  const int wait = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  // Both files must be read before the directory is removed.
  run.out = contents(std::filesystem::path(directory) / "out");
  run.err = contents(std::filesystem::path(directory) / "err");
  std::filesystem::remove_all(directory);
  return run;
}

struct Convention {
  const char* program;
  const char* arguments;
  const char* output;
  int status;
  const char* outBegins;  // what standard output begins with
  const char* err;        // all of standard error
};

class OptionConventions : public ::testing::TestWithParam<Convention> {};

TEST_P(OptionConventions, AreKeptByTheInstalledPrograms) {
  const Convention& c = GetParam();
  const ProgramRun run = runProgram(c.program, c.arguments, c.output);
  EXPECT_EQ(run.status, c.status);
  // A prefix is enough for standard output, so an empty outBegins accepts whatever was printed;
  // standard error must match in full.
  EXPECT_TRUE(run.out.starts_with(c.outBegins)) << run.out;
  EXPECT_EQ(run.err, c.err);
}

constexpr const char* KornixVersion =
    "kornix 0.2.0\nCopyright (C) 2026 the kornix authors\nLicense MIT: <https://opensource.org/license/mit>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
// The rows with --vers and --he show that a shortened name stands for the full option. In
// --drive=B=. only the first = divides name from value, leaving B=. as in the row that gives it as
// a separate word. After -- a word such as -LENT is an argument and not an option.
INSTANTIATE_TEST_SUITE_P(
    Programs, OptionConventions,
    ::testing::Values(
        Convention{"kornix", "--version", "out", 0, KornixVersion, ""},
        Convention{"kornix", "-V", "out", 0, KornixVersion, ""},
        Convention{"kornix", "--vers", "out", 0, KornixVersion, ""},
        Convention{"kornix", "-h", "out", 0, "Usage: kornix [OPTION]...\n", ""},
        Convention{"kornix", "--he", "out", 0, "Usage: kornix [OPTION]...\n", ""},
        Convention{"kornix-utility", "-V", "out", 0, "kornix-utility 0.2.0\nCopyright (C) 2026 the kornix authors\n", ""},
        Convention{"kornix-utility", "--help", "out", 0, "Usage: kornix-utility [OPTION]...", ""},
        Convention{"kornix-utility", "--drive=B=. labels", "out", 0, " 1  NOTE", ""},
        Convention{"kornix-utility", "labels --dri B=.", "out", 0, " 1  NOTE", ""},
        Convention{"kornix-utility", "labels 4 -- -LENT", "out", 0, "Label 4 is now \"-LENT\".\n", ""},
        Convention{"kornix-utility", "--printer-utf8 index", "out", 0, "off\n", ""}));

// Mistakes on the command line: one line and where to read more, on standard error, status 2.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, OptionConventions,
    ::testing::Values(
        Convention{"kornix", "--bogus", "out", 2, "", "kornix: unknown option --bogus\nTry 'kornix --help' for more information.\n"},
        Convention{"kornix", "-x", "out", 2, "", "kornix: unknown option -x\nTry 'kornix --help' for more information.\n"},
        Convention{"kornix", "--help=yes", "out", 2, "",
                   "kornix: option --help takes no value\nTry 'kornix --help' for more information.\n"},
        Convention{"kornix", "--pr x", "out", 2, "",
                   "kornix: option --pr is ambiguous (--printer, --printer-utf8)\n"
                   "Try 'kornix --help' for more information.\n"},
        Convention{"kornix", "films", "out", 2, "",
                   "kornix: unexpected argument films\nTry 'kornix --help' for more information.\n"},
        Convention{"kornix-utility", "--bogus", "out", 2, "",
                   "kornix-utility: unknown option --bogus\nTry 'kornix-utility --help' for more information.\n"},
        Convention{"kornix-utility", "labels 12 X", "out", 2, "",
                   "kornix-utility: labels: there is no label 12: the labels are numbered 1 to 11\n"
                   "Try 'kornix-utility --help' for more information.\n"},
        Convention{"kornix-utility", "-- --help", "out", 2, "",
                   "kornix-utility: unknown command --help\nTry 'kornix-utility --help' for more information.\n"}));

// Output that cannot be written is a failure, status 1, with the system's reason: here standard output is open
// for reading only.
INSTANTIATE_TEST_SUITE_P(
    FullOutput, OptionConventions,
    ::testing::Values(Convention{"kornix", "--help", "&- 1</dev/null", 1, "", "kornix: standard output: Bad file descriptor\n"},
                      Convention{"kornix", "--version", "&- 1</dev/null", 1, "", "kornix: standard output: Bad file descriptor\n"},
                      Convention{"kornix-utility", "--help", "&- 1</dev/null", 1, "",
                                 "kornix-utility: standard output: Bad file descriptor\n"},
                      Convention{"kornix-utility", "labels", "&- 1</dev/null", 1, "",
                                 "kornix-utility labels: standard output: Bad file descriptor\n"}));

// --help of both programs reads on an 80-column terminal without a line wrapping.
TEST(OptionConventions, HelpFitsAnEightyColumnTerminal) {
  for (const char* program : {"kornix", "kornix-utility"}) {
    const ProgramRun run = runProgram(program, "--help");
    ASSERT_EQ(run.status, 0) << program;
    std::istringstream lines(run.out);
    // size() counts bytes without the newline, so 79 is the longest that passes.
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << program << ": " << line;
  }
}

}  // namespace
