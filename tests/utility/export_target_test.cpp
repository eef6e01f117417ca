// Export writes where the name given leads, as a shell's redirection would: devices and FIFOs in place, links
// followed, plain files replaced whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>

#include "catalog/level.h"
#include "utility/catalog_export.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

namespace fs = std::filesystem;

const std::string Csv = "ENTRY,STATUS,TITLE,STAR(s),DIRECTOR,CATALOG NO.,NOTE,VALUE\r\n1,2,Alien,Weaver,Scott,,,\r\n";

std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExportTarget : public ::testing::Test {
 protected:
  void SetUp() override { storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")}); }

  // The names in a directory.
  static std::set<std::string> namesIn(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& file : fs::directory_iterator(directory)) names.insert(file.path().filename().string());
    return names;
  }

  WorkingDirectory directory;
  TemporaryDirectory elsewhere;
};

TEST_F(ExportTarget, ACharacterDeviceIsWrittenInPlace) {
  const CommandResult result = runUtilityCommand({"export", "/dev/null"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "1 entry exported to /dev/null.\n");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(ExportTarget, ADeviceThatRefusesTheWriteIsAFailureNamingIt) {
  const CommandResult result = runUtilityCommand({"export", "/dev/full"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "kornix-utility export: /dev/full: the disk is full\n");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(ExportTarget, AFifoIsWrittenInPlaceToItsReader) {
  const fs::path fifo = elsewhere.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::future<std::string> read = std::async(std::launch::async, [&fifo] { return fileText(fifo); });
  const CommandResult result = runUtilityCommand({"export", fifo.string()});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read.get(), Csv);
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
  EXPECT_EQ(fs::read_symlink(directory.path() / "link.csv"), target);
  EXPECT_EQ(fileText(target), Csv);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(namesIn(elsewhere.path()), std::set<std::string>{"films.csv"});
}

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
  fs::permissions("films.csv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  ASSERT_EQ(runUtilityCommand({"export", "films.csv"}).status, 0);
  EXPECT_EQ(fileText("films.csv"), Csv);
  EXPECT_EQ(fs::status("films.csv").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

TEST_F(ExportTarget, ALinkPlantedAtTheTemporaryNameIsRemovedNotFollowed) {
  const fs::path victim = elsewhere.path() / "victim";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, directory.path() / "films.csv.new");
  const CommandResult result = runUtilityCommand({"export", "films.csv"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(fileText(victim), "keep me");
  EXPECT_EQ(fileText("films.csv"), Csv);
  EXPECT_FALSE(fs::exists(fs::symlink_status(directory.path() / "films.csv.new")));
}

TEST_F(ExportTarget, ADirectoryIsRefusedAndLeftAsItWas) {
  fs::create_directory("films");
  const CommandResult result = runUtilityCommand({"export", "films"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "kornix-utility export: films: it is a directory, not a file\n");
  EXPECT_TRUE(fs::is_empty("films"));
}

TEST_F(ExportTarget, ADashIsStandardOutput) {
  const CommandResult result = runUtilityCommand({"export", "-"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, Csv);
  EXPECT_FALSE(fs::exists("-"));
}

}  // namespace
}  // namespace kornix::testing
