/*
 * Runs a table of command lines through parseCommandLine and compares what each comes to with one
 * expected string. describeOptions turns a parsed result into words, and outcomeOf turns a thrown
 * std::invalid_argument into "refused: " and its message, so accepted and refused lines share the
 * same comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "startup/command_line.h"
#include "support/command_line_outcome.h"

namespace kornix::startup {
namespace {

using testing::CommandLineCase;
using Convention = CommandLineCase;

class GnuConventions : public ::testing::TestWithParam<Convention> {};

TEST_P(GnuConventions, AreKept) {
  // The parsing has to happen inside the lambda: outcomeOf catches only what is thrown while it
  // calls the lambda, so a refusal raised earlier would escape the comparison.
  const std::string outcome = testing::outcomeOf(
      [](testing::OutcomeWords& words) { testing::describeOptions(parseCommandLine(GetParam().arguments), words); });
  EXPECT_EQ(outcome, GetParam().outcome);
}

// Expected words stand in the order in which describeOptions looks at the fields, not in the order
// typed: "--dr B=/tmp --he" gives "help drive=B:/tmp". Only the first '=' parts a name from its
// value, so "--printer=a=b" yields "a=b". A lone "-" is accepted as the value of --keys but
// refused as an argument of its own.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, GnuConventions,
    ::testing::Values(
        // A value after '=' or as the next argument, empty too.
        Convention{{"--printer=/dev/lp0"}, "printer=/dev/lp0"}, Convention{{"--printer", "/dev/lp0"}, "printer=/dev/lp0"},
        Convention{{"--printer=a=b"}, "printer=a=b"}, Convention{{"--printer="}, "printer="},
        Convention{{"--drive=b=/media/floppy"}, "drive=B:/media/floppy"},
        Convention{{"--keys", "-", "--screen=out.txt"}, "keys=- screen=out.txt"},
        // Unique abbreviations; a full name wins over the longer names it begins.
        Convention{{"--dr", "B=/tmp", "--he"}, "help drive=B:/tmp"}, Convention{{"--printer-u"}, "utf8"},
        Convention{{"--printer", "x"}, "printer=x"}, Convention{{"--vers"}, "version"},
        Convention{{"--catalog=7"}, "lock=7"},
        // Letters, alone and grouped.
        Convention{{"-h"}, "help"}, Convention{{"-V"}, "version"}, Convention{{"-hV"}, "help version"},
        // "--" ends the options: what follows is an operand, which kornix takes none of.
        Convention{{"--"}, ""}, Convention{{"--", "--help"}, "refused: unexpected argument --help"},
        Convention{{"films.dat"}, "refused: unexpected argument films.dat"},
        Convention{{"-"}, "refused: unexpected argument -"},
        // Mistakes.
        Convention{{"--bogus"}, "refused: unknown option --bogus"}, Convention{{"-x"}, "refused: unknown option -x"},
        Convention{{"-hx"}, "refused: unknown option -x"}, Convention{{"--=x"}, "refused: unknown option --"},
        Convention{{"--pr", "x"}, "refused: option --pr is ambiguous (--printer, --printer-utf8)"},
        Convention{{"--help=yes"}, "refused: option --help takes no value"},
        Convention{{"--printer-utf8=1"}, "refused: option --printer-utf8 takes no value"},
        Convention{{"--keys"}, "refused: --keys needs a value"}, Convention{{"--scr", "s"}, "refused: --screen goes with --keys"},
        Convention{{"--drive=7"}, "refused: --drive wants a letter, '=' and a directory, e.g. --drive B=/media/floppy"}));

}  // namespace
}  // namespace kornix::startup
