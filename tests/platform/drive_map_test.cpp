#include "platform/drive_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/file_bytes.h"
#include "support/raised_code.h"

namespace kornix::platform {
namespace {

using testing::CurrentDirectory;
using kornix::testing::raisedCode;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

// The current directory holds FILMS.DAT, Video.dat, Dup.dat and DUP.DAT, and a folder Sub with Inner.NDX;
// drive B is the folder bdrive (holding TAPES.DAT), drive E a folder that is not there.
class DriveMapTest : public ::testing::Test {
 protected:
  DriveMapTest() : inDirectory_(directory_.path()) {
    for (const char* name : {"FILMS.DAT", "Video.dat", "Dup.dat", "DUP.DAT", "Sub/Inner.NDX", "bdrive/TAPES.DAT"}) {
      std::filesystem::create_directories(directory_.path() / std::filesystem::path(name).parent_path());
      writeFileBytes(directory_.file(name), "x");
    }
    drives_.map('b', "bdrive");
    drives_.map('E', "gone");
  }

  TemporaryDirectory directory_;
  CurrentDirectory inDirectory_;
  DriveMap drives_;
};

struct ResolveCase {
  const char* dosName;
  const char* path;
};

class DriveMapResolves : public DriveMapTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(DriveMapResolves, NameToPathOfThisSystem) { EXPECT_EQ(drives_.resolve(GetParam().dosName), GetParam().path); }

INSTANTIATE_TEST_SUITE_P(
    Names, DriveMapResolves,
    ::testing::Values(ResolveCase{"FILMS.DAT", "FILMS.DAT"},            // exact
                      ResolveCase{"films.dat", "FILMS.DAT"},            // differs in case
                      ResolveCase{"VIDEO.DAT      ", "Video.dat"},      // trailing blanks dropped
                      ResolveCase{"Dup.dat", "Dup.dat"},                // an exact match wins
                      ResolveCase{"dup.dat", "DUP.DAT"},                // otherwise the first in name order
                      ResolveCase{"NEW.DAT", "NEW.DAT"},                // a new file keeps its name
                      ResolveCase{"C:FILMS.DAT", "FILMS.DAT"},          // C: is the current directory
                      ResolveCase{"c:\\films.dat", "FILMS.DAT"},        // and its root too
                      ResolveCase{"SUB\\INNER.NDX", "Sub/Inner.NDX"},   // folder matched component by component
                      ResolveCase{"sub\\new.ndx", "Sub/new.ndx"},       // a new file in a matched folder
                      ResolveCase{"B:TAPES.DAT", "bdrive/TAPES.DAT"},   // mapped drive
                      ResolveCase{"b:\\tapes.dat", "bdrive/TAPES.DAT"}, // either case, from the drive's root
                      ResolveCase{"B:NEW.DAT", "bdrive/NEW.DAT"}));

TEST_F(DriveMapTest, MapsDriveCToItsDirectoryWhenGiven) {
  drives_.map('C', "bdrive");
  EXPECT_EQ(drives_.resolve("C:tapes.dat"), "bdrive/TAPES.DAT");
}

TEST_F(DriveMapTest, MatchesLetterCaseInAbsolutePaths) {
  const std::string typed = directory_.path().string() + "\\sub\\inner.ndx";
  EXPECT_EQ(drives_.resolve(typed), directory_.file("Sub/Inner.NDX"));
}

// Names above 127 as the program holds them (code page 437: 130 is é) and as Linux spells them (UTF-8).
class DriveMapSpelling : public DriveMapTest, public ::testing::WithParamInterface<ResolveCase> {
 protected:
  DriveMapSpelling() {
    writeFileBytes(directory_.file("Caf\u00E9.DAT"), "x");
    writeFileBytes(directory_.file("OLD\x82.DAT"), "x");  // made under the raw code page 437 bytes
  }
};

TEST_P(DriveMapSpelling, NamesReachLinuxInUtf8) { EXPECT_EQ(drives_.resolve(GetParam().dosName), GetParam().path); }

INSTANTIATE_TEST_SUITE_P(
    Names, DriveMapSpelling,
    ::testing::Values(ResolveCase{"NEW\x82.DAT", "NEW\u00E9.DAT"},     // a new file gets the UTF-8 name
                      ResolveCase{"Caf\x82.DAT", "Caf\u00E9.DAT"},     // an existing one is found by it
                      ResolveCase{"caf\x82.dat", "Caf\u00E9.DAT"},     // in any letter case
                      ResolveCase{"OLD\x82.DAT", "OLD\x82.DAT"},       // a raw-byte name is still found
                      ResolveCase{"old\x82.dat", "OLD\x82.DAT"},       // in any letter case
                      ResolveCase{"R\xA9PORT.DOC", "R\u2310PORT.DOC"},  // F1's code as the key model gives it
                      ResolveCase{"B:X\x82.DAT", "bdrive/X\u00E9.DAT"}));

TEST_F(DriveMapTest, ANameOfThisSystemIsTakenAsItIs) {
  EXPECT_EQ(drives_.resolve("Caf\u00E9.csv", NameSpelling::System), "Caf\u00E9.csv");
  EXPECT_EQ(drives_.resolve("films.dat", NameSpelling::System), "FILMS.DAT");
}

struct FailureCase {
  std::string dosName;
  int code;
};

class DriveMapRefuses : public DriveMapTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DriveMapRefuses, NameWithErrorCode) {
  EXPECT_EQ(raisedCode([&] { drives_.resolve(GetParam().dosName); }), GetParam().code) << GetParam().dosName;
}

INSTANTIATE_TEST_SUITE_P(Names, DriveMapRefuses,
                         ::testing::Values(FailureCase{"", 64}, FailureCase{"    ", 64},
                                           FailureCase{std::string("FILMS\0DAT", 9), 64}, FailureCase{"B:", 64},
                                           FailureCase{"D:FILMS.DAT", 76},  // drive without a mapping
                                           FailureCase{"e:FILMS.DAT", 71}   // mapped, directory missing
                                           ));

}  // namespace
}  // namespace kornix::platform
