/*
 * Checks how report files are written: line ends, buffering, error codes, and what may be replaced
 * when something already stands at the path. The tests create a TextFile in a temporary directory,
 * write to it, and read the bytes back once close, flush or the destructor has written them out.
 * The ReportTarget cases first plant a link or a file with a chosen owner at the report's path,
 * then check that the report was either written to the expected file or refused without touching
 * the victim.
 */
#include "platform/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/file_bytes.h"
#include "support/raised_code.h"

namespace kornix::platform {
namespace {

using testing::fileBytes;
using kornix::testing::raisedCode;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

class TextFileTest : public ::testing::Test {
 protected:
  // Must stay declared before path_, whose initializer uses it.
  TemporaryDirectory directory_;
  std::string path_ = directory_.file("REPORT.TXT");
};

TEST_F(TextFileTest, EndsEachLineWithCarriageReturnAndLineFeed) {
  TextFile file = TextFile::create(path_);
  file.writeLine("TITLE");
  file.write("Caf");
  file.write("\x82");
  // Without text, writeLine only ends the line: the first call closes the line built by the two
  // writes, the second leaves an empty one.
  file.writeLine();
  file.writeLine();
  file.close();
  EXPECT_EQ(fileBytes(path_), "TITLE\r\nCaf\x82\r\n\r\n");
}

TEST_F(TextFileTest, ReplacesAnExistingFile) {
  writeFileBytes(path_, "an older and longer report");
  TextFile file = TextFile::create(path_);
  // The old content must be gone once create returns, before anything is written.
  EXPECT_EQ(fileBytes(path_), "");
  file.writeLine("NEW");
  // The file is still open, so only the flush makes the line visible to the read below.
  file.flush();
  EXPECT_EQ(fileBytes(path_), "NEW\r\n");
}

TEST_F(TextFileTest, KeepsTheOrderOfAReportLargerThanItsBuffer) {
  // The lines come to 128894 bytes: 88894 digits plus two bytes of line end for each of 20000
  // lines. The count must stay above the buffer's size for the test to mean anything.
  std::string expected;
  {
    TextFile file = TextFile::create(path_);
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
  // On Linux each write to /dev/full fails for lack of space. The short line has to stay in the
  // buffer until close, because writeLine is called outside raisedCode.
  TextFile file = TextFile::create("/dev/full");
  file.writeLine("LINE");
  EXPECT_EQ(raisedCode([&] { file.close(); }), errorcode::DiskFull);
}

// A report file where a catalogue from someone else may have put a link or a file of its own: the user's own link
// and file are replaced as a shell's `>` would write them, never anything of another user's; the file the link
// led to stays as it was whenever the report is refused.
struct ReportTargetCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique.
  const char* name;
  std::function<void(const TemporaryDirectory&)> plant;  // what stands at REPORT.TXT; the user's file is "victim"
  bool written;                                           // false: refused with 75, nothing written anywhere
  // Needed in refused cases too, where it names the path checked for a leftover ".new" file.
  const char* replaced;                                   // the file that takes the report
};

// The test runs only as root, so root is the user here and any id but 0 is someone else.
constexpr uid_t SomeoneElse = 65534;

void giveAway(const std::string& path) {
  // lchown changes the owner of a link itself; chown would follow it and give away the victim
  // instead.
  if (::lchown(path.c_str(), SomeoneElse, SomeoneElse) != 0) throw std::runtime_error("lchown " + path);
}

class ReportTarget : public ::testing::TestWithParam<ReportTargetCase> {};

TEST_P(ReportTarget, FollowsOnlyWhatTheUserOwns) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const ReportTargetCase& c = GetParam();
  TemporaryDirectory directory;
  writeFileBytes(directory.file("victim"), "the user's own file");
  c.plant(directory);
  const std::string report = directory.file("REPORT.TXT");
  // The code is 0 when nothing is raised. Creating, writing and closing are all inside, so a
  // failure at any of them counts.
  const int code = raisedCode([&] {
    TextFile file = TextFile::create(report);
    file.writeLine("REPORT");
    file.close();
  });
  if (!c.written) {
    EXPECT_EQ(code, errorcode::PathFileAccess);
    EXPECT_EQ(fileBytes(directory.file("victim")), "the user's own file");
  } else {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fileBytes(directory.file(c.replaced)), "REPORT\r\n");
  }
  EXPECT_FALSE(directory.exists(std::string(c.replaced) + ".new")) << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReportTarget,
    ::testing::Values(
        ReportTargetCase{"NewFile", [](const TemporaryDirectory&) {}, true, "REPORT.TXT"},
        ReportTargetCase{"LinkOfTheUsersOwn",
                         [](const TemporaryDirectory& d) {
                           // A relative target is resolved from the link's own directory, so this
                           // leads to the victim beside it.
                           std::filesystem::create_symlink("victim", d.file("REPORT.TXT"));
                         },
                         true, "victim"},
        ReportTargetCase{"LinkOfAnotherUser",
                         [](const TemporaryDirectory& d) {
                           std::filesystem::create_symlink(d.file("victim"), d.file("REPORT.TXT"));
                           // Only the link changes hands while the victim stays the user's, so the
                           // refusal must depend on the owner of the link.
                           giveAway(d.file("REPORT.TXT"));
                         },
                         false, "REPORT.TXT"},
        ReportTargetCase{"FileOfAnotherUser",
                         [](const TemporaryDirectory& d) {
                           writeFileBytes(d.file("REPORT.TXT"), "theirs");
                           // Root may normally write to this file whatever its mode, so the
                           // refusal has to come from its owner, not its permissions.
                           giveAway(d.file("REPORT.TXT"));
                         },
                         false, "REPORT.TXT"}),
    [](const ::testing::TestParamInfo<ReportTargetCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(TextFileTest, ReplacingAFileOfTheUsersKeepsItsPermissions) {
  writeFileBytes(path_, "old");
  ::chmod(path_.c_str(), 0640);
  TextFile::create(path_).close();
  struct stat status {};
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  // The mask drops the file type, which st_mode also holds: a regular file with these permissions
  // reads 0100640.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace kornix::platform
