/*
 * Writes through TextFile and reads the bytes back from disk, so a check sees what flush, close or
 * destruction has let out of the buffer.
 */
#include "console/text_file.h"

#include <gtest/gtest.h>

#include "support/raised_code.h"
#include "console/files/temporary_directory.h"

namespace kornix::console {
namespace {

using testing::fileBytes;
using kornix::testing::raisedCode;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

class TextFileTest : public ::testing::Test {
 protected:
  TemporaryDirectory directory_;
  // Initialised from directory_, so it has to be declared after it.
  std::string path_ = directory_.file("REPORT.TXT");
};

TEST_F(TextFileTest, EndsEachLineWithCarriageReturnAndLineFeed) {
  TextFile file = TextFile::create(path_);
  file.writeLine("TITLE");
  file.write("Caf");
  file.write("\x82");
  file.writeLine();
  file.writeLine();
  file.close();
  EXPECT_EQ(fileBytes(path_), "TITLE\r\nCaf\x82\r\n\r\n");
}

TEST_F(TextFileTest, ReplacesAnExistingFile) {
  writeFileBytes(path_, "an older and longer report");
  TextFile file = TextFile::create(path_);
  // create() empties the file at once, before anything is written.
  EXPECT_EQ(fileBytes(path_), "");
  file.writeLine("NEW");
  file.flush();
  EXPECT_EQ(fileBytes(path_), "NEW\r\n");
}

TEST_F(TextFileTest, KeepsTheOrderOfAReportLargerThanItsBuffer) {
  std::string expected;
  {
    TextFile file = TextFile::create(path_);
    // About 129,000 bytes: 9 lines of 3, 90 of 4, 900 of 5, 9,000 of 6 and 10,001 of 7.
    for (int line = 1; line <= 20000; ++line) {
      file.writeLine(std::to_string(line));
      expected += std::to_string(line) + "\r\n";
    }
  }  // written out when the file goes
  EXPECT_EQ(fileBytes(path_), expected);
}

TEST_F(TextFileTest, CreatingInAMissingDirectoryIsPathNotFound) {
  EXPECT_EQ(raisedCode([&] { TextFile::create(directory_.file("GONE/REPORT.TXT")); }), errorcode::PathNotFound);
}

TEST_F(TextFileTest, WritingToAFullDiskIsDiskFull) {
  // /dev/full opens like a file but fails writes for lack of space; the short line waits in the
  // buffer, so the failure comes out at close().
  TextFile file = TextFile::create("/dev/full");
  file.writeLine("LINE");
  EXPECT_EQ(raisedCode([&] { file.close(); }), errorcode::DiskFull);
}

}  // namespace
}  // namespace kornix::console
