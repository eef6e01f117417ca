// Files the program reaches by a name it did not make: only regular files, a link only when it is the user's
// own, and never a wait on a FIFO.
#include "platform/named_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/platform_error.h"
#include "platform/record_file.h"
#include "support/file_bytes.h"
#include "support/raised_code.h"

namespace kornix::platform {
namespace {

using kornix::testing::raisedCode;
using testing::fileBytes;
using testing::TemporaryDirectory;
using testing::writeFileBytes;
namespace fs = std::filesystem;

// The expected refusal text of LinkOfAnotherUser repeats this number, so the two must change
// together.
constexpr uid_t SomeoneElse = 65534;

// What a name in the catalogue's directory is, and what opening it must give: a descriptor, or a refusal whose
// reason says what stands there.
struct NamedCase {
  // Also becomes the end of the test's name, so it must be unique and hold only characters
  // GoogleTest accepts there.
  const char* name;
  std::function<void(const TemporaryDirectory&)> plant;  // puts something at FILMS.DAT
  // Set where the case hands a link to another user; without root such a case is skipped.
  bool needsRoot;
  const char* refusal;  // nullptr: opened
};

// Makes a link and gives it to the owner asked for. lchown changes the link itself, where chown
// would follow it to the target. It is called only for a different owner, so links of the user's
// own need no root.
void plantSymlink(const fs::path& target, const fs::path& link, uid_t owner) {
  fs::create_symlink(target, link);
  if (owner != ::geteuid() && ::lchown(link.c_str(), owner, owner) != 0) throw std::runtime_error("lchown");
}

class NamedFile : public ::testing::TestWithParam<NamedCase> {
 protected:
  TemporaryDirectory directory_;
  std::string path_ = directory_.file("FILMS.DAT");
  // A file that must come through each case unchanged; some of the planted links point to it.
  std::string victim_ = directory_.file("victim");
};

// Plants one kind of thing at FILMS.DAT, opens it twice with different flags, then asks
// refuseUnsafeNamedFile about the same name. A case either opens both times or is refused both
// times with PathFileAccess and a reason containing the expected words.
TEST_P(NamedFile, OpensOnlyARegularFileAndALinkOfTheUsersOwn) {
  const NamedCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  writeFileBytes(victim_, "the user's own file");
  c.plant(directory_);

  // The order matters for the Missing case: the first pass creates the file, which the second,
  // without O_CREAT, then finds.
  for (const int flags : {O_RDWR | O_CREAT, O_RDONLY}) {
    // A plain read-only open of a FIFO waits until somebody opens it for writing, and nobody does
    // here, so the refusal has to come without such a wait.
    const auto started = std::chrono::steady_clock::now();
    int fd = -1;
    std::string reason;
    try {
      fd = openNamedFile(path_, flags);
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.code(), errorcode::PathFileAccess);
      EXPECT_EQ(error.file(), path_);
      reason = error.reason();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "no wait";
    if (c.refusal == nullptr) {
      EXPECT_GE(fd, 0) << std::strerror(errno);
      EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
      // Later reads and writes expect an ordinary blocking descriptor, so the flag must not remain
      // set on what the caller gets.
      EXPECT_FALSE(::fcntl(fd, F_GETFL) & O_NONBLOCK) << "blocking once open";
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
    }
    if (fd >= 0) ::close(fd);
  }
  // The same refusals for a file another library opens, checked without opening it.
  EXPECT_EQ(raisedCode([&] { refuseUnsafeNamedFile(path_); }), c.refusal == nullptr ? 0 : errorcode::PathFileAccess);
  EXPECT_EQ(fileBytes(victim_), "the user's own file");
  // The dangling link points to this name. An open with O_CREAT that followed the link would
  // create the file there.
  EXPECT_FALSE(directory_.exists("made")) << "nothing created through a link of someone else's";
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamedFile,
    ::testing::Values(
        NamedCase{"Missing", [](const TemporaryDirectory&) {}, false, nullptr},
        NamedCase{"RegularFile", [](const TemporaryDirectory& d) { writeFileBytes(d.file("FILMS.DAT"), ""); }, false,
                  nullptr},
        NamedCase{"LinkOfTheUsersOwn",
                  [](const TemporaryDirectory& d) { plantSymlink("victim", d.file("FILMS.DAT"), ::geteuid()); },
                  false, nullptr},
        NamedCase{"Fifo", [](const TemporaryDirectory& d) { ::mkfifo(d.file("FILMS.DAT").c_str(), 0666); }, false,
                  "a FIFO"},
        NamedCase{"OwnLinkToADevice",
                  [](const TemporaryDirectory& d) { plantSymlink("/dev/null", d.file("FILMS.DAT"), ::geteuid()); },
                  false, "a character device"},
        NamedCase{"LinkOfAnotherUser",
                  [](const TemporaryDirectory& d) { plantSymlink(d.file("victim"), d.file("FILMS.DAT"), SomeoneElse); },
                  true, "a symbolic link of another user's (uid 65534)"},
        NamedCase{"DanglingLinkOfAnotherUser",
                  [](const TemporaryDirectory& d) { plantSymlink(d.file("made"), d.file("FILMS.DAT"), SomeoneElse); },
                  true, "not followed"}),
    [](const ::testing::TestParamInfo<NamedCase>& testCase) { return std::string(testCase.param.name); });

TEST(NamedFileOpening, ADirectoryIsNoFile) {
  TemporaryDirectory directory;
  fs::create_directory(directory.path() / "FILMS.DAT");
  // A directory is reported the way open does it, by -1 and errno, and not by a PlatformError as
  // for a FIFO or a device.
  EXPECT_EQ(openNamedFile(directory.file("FILMS.DAT"), O_RDWR | O_CREAT), -1);
  EXPECT_EQ(errno, EISDIR);
}

// A record file whose size its kind cannot have is read as usual and refuses every write, saying what it is.
TEST(RecordFileKindTest, AFileUnlikeItsKindIsReadButNeverWritten) {
  struct Case {
    std::string bytes;
    bool writable;
  };
  // With records of 4 bytes and at most 8 bytes in all, a file may be empty or hold one or two
  // records. 6 bytes are not whole records; 12 are three whole ones but too many.
  const RecordFileKind kind{.name = "control file", .largestSize = 8};
  for (const Case& c : {Case{"", true}, Case{"ABCDEFGH", true}, Case{"ABCDEF", false}, Case{"ABCDEFGHIJKL", false}}) {
    TemporaryDirectory directory;
    const std::string path = directory.file("FILMS.KXR");
    writeFileBytes(path, c.bytes);
    RecordFile file = RecordFile::open(path, 4, kind);
    EXPECT_EQ(file.isOfItsKind(), c.writable) << c.bytes;
    if (!c.bytes.empty()) {
      // Records count from 1, so this reads the first four bytes. It must work for the 6-byte and
      // 12-byte files too, which are refused only for writing.
      EXPECT_EQ(file.read(1).text(0, 4), "ABCD");
    }
    Record record(4);
    record.setText(0, 4, "WXYZ");
    std::string reason;
    try {
      file.write(1, record);
    } catch (const PlatformError& error) {
      EXPECT_EQ(error.code(), errorcode::PathFileAccess);
      reason = error.reason();
    }
    // An empty reason means that the write went through, which must happen exactly for the
    // writable cases.
    EXPECT_EQ(reason.empty(), c.writable) << reason;
    if (!c.writable) {
      // For 6 bytes this gives "not a control file (6 bytes, not whole 4-byte records): only
      // read"; for 12 the middle part becomes "more than one holds". The kind's name supplies the
      // words "control file".
      EXPECT_EQ(reason, "not a control file (" + std::to_string(c.bytes.size()) + " bytes, " +
                            (c.bytes.size() % 4 != 0 ? "not whole 4-byte records" : "more than one holds") +
                            "): only read");
      EXPECT_EQ(fileBytes(path), c.bytes);
    }
  }
}

}  // namespace
}  // namespace kornix::platform
