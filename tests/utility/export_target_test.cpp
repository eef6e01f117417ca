// Export writes where the name given leads, as a shell's redirection would: devices and FIFOs in place, links
// followed, plain files replaced whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "catalog/level.h"
#include "utility/export/catalog_export.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

namespace fs = std::filesystem;

// The exact export of the single entry that SetUp stores; a change to that entry has to be made
// here too.
const std::string Csv = "ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,NOTE,VALUE\r\n1,2,Alien,Weaver,Scott,,,\r\n";

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportTarget : public ::testing::Test {
 protected:
  // The fixture's members are constructed before SetUp runs, so `directory` is already in place
  // when the entry is stored.
  void SetUp() override { storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")}); }

  // The names in a directory.
  static std::set<std::string> namesIn(const fs::path& directory) {
    std::set<std::string> names;
    // Comparing the whole set of names also catches leftovers under a name the test did not think
    // of.
    for (const auto& file : fs::directory_iterator(directory)) names.insert(file.path().filename().string());
    return names;
  }

  WorkingDirectory directory;
  // Holds the targets, apart from the catalogue's own files, so that anything left beside a target
  // stands out.
  TemporaryDirectory elsewhere;
};

// The memory device `name` (null, full): a node of the test's own where the system lets it be made (so that a
// fault replaces only that node), else the system's, which only the superuser could replace.
fs::path memoryDevice(const TemporaryDirectory& directory, const std::string& name, unsigned minor) {
  const fs::path own = directory.path() / name;
  // Major number 1 is Linux's memory devices, with minor 3 for null and 7 for full. Without the
  // privilege to make device nodes mknod fails, and the system's node is used.
  if (::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return own;
  return "/dev/" + name;
}

TEST_F(ExportTarget, ACharacterDeviceIsWrittenInPlace) {
  const fs::path null = memoryDevice(elsewhere, "null", 3);
  const CommandResult result = runUtilityCommand({"export", null.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "1 entry exported to " + null.string() + ".\n");
  EXPECT_TRUE(fs::is_character_file(null));
  EXPECT_FALSE(fs::exists(null.string() + ".new"));
}

TEST_F(ExportTarget, ADeviceThatRefusesTheWriteIsAFailureNamingIt) {
  const fs::path full = memoryDevice(elsewhere, "full", 7);
  const CommandResult result = runUtilityCommand({"export", full.string()});
  EXPECT_EQ(result.status, 1);
  // The full device fails each write with ENOSPC, so the error has to come from the write itself
  // and name the device rather than a temporary file.
  EXPECT_EQ(result.err, "kornix-utility export: " + full.string() + ": " + std::strerror(ENOSPC) + "\n");
  EXPECT_TRUE(fs::is_character_file(full));
  EXPECT_FALSE(fs::exists(full.string() + ".new"));
}

TEST_F(ExportTarget, AFifoIsWrittenInPlaceToItsReader) {
  const fs::path fifo = elsewhere.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reader is there before the export opens the FIFO, so the export's open and its few bytes do not wait.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const CommandResult result = runUtilityCommand({"export", fifo.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  // One read is enough: the export has ended, and its output is far shorter than 4096 bytes and
  // waits in the pipe. The reader must stay open until then, since a pipe's contents are lost when
  // its last descriptor closes.
  std::string read(4096, '\0');
  const ssize_t length = ::read(reader, read.data(), read.size());
  ::close(reader);
  // An error (-1) or an empty pipe (0) becomes an empty string, so the comparison fails instead of
  // resize getting a huge size.
  read.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  EXPECT_EQ(read, Csv);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(namesIn(elsewhere.path()), std::set<std::string>{"pipe"});
}

TEST_F(ExportTarget, ASymbolicLinkIsFollowedAndTheFileItNamesReplacedFromItsOwnDirectory) {
  const fs::path target = elsewhere.path() / "films.csv";
  std::ofstream(target) << "old";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(target, directory.path() / "link.csv");
  const CommandResult result = runUtilityCommand({"export", "link.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(directory.path() / "link.csv"));
  // The link must still name the same target; replacing the link itself would leave a plain file
  // here and the old text in films.csv.
  EXPECT_EQ(fs::read_symlink(directory.path() / "link.csv"), target);
  EXPECT_EQ(fileText(target), Csv);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(namesIn(elsewhere.path()), std::set<std::string>{"films.csv"});
}

// The chain runs from out.csv to first, to sub/second, to new.csv. A relative link counts from the
// directory that holds it, so the last step means sub/new.csv, not a file in the current directory
// or beside first.
TEST_F(ExportTarget, AChainOfRelativeLinksEndingNowhereCreatesTheFileAtItsEnd) {
  fs::create_directory(elsewhere.path() / "sub");
  fs::create_symlink("sub/second", elsewhere.path() / "first");
  fs::create_symlink("new.csv", elsewhere.path() / "sub" / "second");
  fs::create_symlink(elsewhere.path() / "first", directory.path() / "out.csv");
  ASSERT_EQ(runUtilityCommand({"export", "out.csv"}).status, 0);
  EXPECT_EQ(fileText(elsewhere.path() / "sub" / "new.csv"), Csv);
  EXPECT_TRUE(fs::is_symlink(elsewhere.path() / "sub" / "second"));
}

TEST_F(ExportTarget, AReplacedFileKeepsItsPermissions) {
  std::ofstream("films.csv") << "old";
  // Mode 0604 is one that a newly created file would hardly get by itself, so finding it
  // afterwards shows that it was carried over.
  fs::permissions("films.csv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  ASSERT_EQ(runUtilityCommand({"export", "films.csv"}).status, 0);
  EXPECT_EQ(fileText("films.csv"), Csv);
  EXPECT_EQ(fs::status("films.csv").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

TEST_F(ExportTarget, ALinkPlantedAtTheTemporaryNameIsRemovedNotFollowed) {
  const fs::path victim = elsewhere.path() / "victim";
  std::ofstream(victim) << "keep me";
  // The link sits at the very name the export uses for its temporary file; opening it for writing
  // would overwrite the victim through it.
  fs::create_symlink(victim, directory.path() / "films.csv.new");
  const CommandResult result = runUtilityCommand({"export", "films.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fileText(victim), "keep me");
  EXPECT_EQ(fileText("films.csv"), Csv);
  // symlink_status looks at the link itself; a plain exists would follow it and miss a dangling
  // one.
  EXPECT_FALSE(fs::exists(fs::symlink_status(directory.path() / "films.csv.new")));
}

TEST_F(ExportTarget, ADirectoryIsRefusedAndLeftAsItWas) {
  fs::create_directory("films");
  const CommandResult result = runUtilityCommand({"export", "films"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "kornix-utility export: films: it is a directory, not a file\n");
  // Also shows that no temporary file was put inside the directory.
  EXPECT_TRUE(fs::is_empty("films"));
}

TEST_F(ExportTarget, ADashIsStandardOutput) {
  const CommandResult result = runUtilityCommand({"export", "-"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, Csv);
  // The dash must not be taken as a file name as well.
  EXPECT_FALSE(fs::exists("-"));
}

}  // namespace
}  // namespace kornix::testing
