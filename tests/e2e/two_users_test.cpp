// One user supplies a catalogue, another opens it: whatever the supplied files hold or are (a name leading out of
// the directory, a link to the opener's files, a device, a FIFO, the opener's own link to a file that is no data
// file), kornix and kornix-utility, run as the opener, leave the opener's files byte for byte as they were and
// say what they refused. The programs run as a user of their own through setpriv, so the test needs root.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t Opener = 64100;
constexpr uid_t Supplier = 64101;

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

void own(const fs::path& file, uid_t user) {
  if (::lchown(file.c_str(), user, user) != 0) throw std::runtime_error("lchown " + file.string());
}

// Every file of a directory and its bytes.
std::map<std::string, std::string> contents(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory)) files[entry.path().filename()] = readAll(entry.path());
  return files;
}

// The settings of a catalogue whose data file name is `name` (at most 14 characters).
std::string settingsNaming(const std::string& name) {
  std::string bytes(44, '\0');
  bytes[0] = 7;
  bytes.replace(4, name.size(), name);
  return bytes;
}

struct Hole {
  const char* name;
  // Puts the supplied catalogue into the shared directory; the opener's files are in ../h.
  std::function<void(const fs::path& shared)> supply;
  const char* keys;     // typed into kornix
  const char* refusal;  // what kornix's screen or kornix-utility's messages say
};

struct OpenerRun {
  std::string said;  // kornix's screens and kornix-utility's messages
  std::chrono::steady_clock::duration took;
};

// Runs kornix with `keys`, then an import and a label change of kornix-utility, as the opener in `shared`.
OpenerRun runAsTheOpener(const fs::path& base, const std::string& keys) {
  writeAll(base / "out" / "keys", keys);
  writeAll(base / "out" / "rows.csv", "TITLE\r\nPLANTED ROW\r\n");
  const std::string bin = (base / "bin").string();
  const std::string out = (base / "out").string();
  const std::string command = "cd " + (base / "s").string() + " && setpriv --reuid=" + std::to_string(Opener) +
                              " --regid=" + std::to_string(Opener) + " --clear-groups env HOME=" +
                              (base / "h").string() + " sh -c 'timeout 10 " + bin + "/kornix --keys " + out +
                              "/keys --screen " + out + "/screen; timeout 10 " + bin + "/kornix-utility import " +
                              out + "/rows.csv; timeout 10 " + bin + "/kornix-utility labels 1 MINE' 2>&1 </dev/null";
  const auto started = std::chrono::steady_clock::now();
  OpenerRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.said.append(buffer.data(), got);
  ::pclose(pipe);
  run.took = std::chrono::steady_clock::now() - started;
  run.said += readAll(base / "out" / "screen");
  return run;
}

class TwoUsers : public ::testing::TestWithParam<Hole> {};

TEST_P(TwoUsers, TheSuppliedCatalogueChangesNoneOfTheOpenersFiles) {
  if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
  const Hole& hole = GetParam();
  kornix::testing::TemporaryDirectory base;
  fs::permissions(base.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path home = base.path() / "h";
  const fs::path shared = base.path() / "s";
  const fs::path out = base.path() / "out";
  for (const fs::path& directory : {home, out}) {
    fs::create_directory(directory);
    own(directory, Opener);
  }
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);  // as /tmp
  // The programs, side by side where the opener can run them: the build tree may lie in a directory only its
  // owner may enter.
  const fs::path bin = base.path() / "bin";
  fs::create_directory(bin);
  for (const char* program : {"kornix", "kornix-utility"}) {
    fs::copy_file(fs::path(KORNIX_BINARY_DIR) / program, bin / program);
  }
  writeAll(home / ".bashrc", "export SAFE=1\n");
  writeAll(home / ".profile", ". ~/.bashrc\n");
  writeAll(home / "notes.txt", "the opener's notes\n");
  for (const auto& entry : fs::directory_iterator(home)) own(entry.path(), Opener);
  hole.supply(shared);
  const std::map<std::string, std::string> before = contents(home);

  const OpenerRun run = runAsTheOpener(base.path(), hole.keys);

  EXPECT_EQ(contents(home), before) << run.said;
  EXPECT_NE(run.said.find(hole.refusal), std::string::npos) << run.said;
  EXPECT_LT(run.took, std::chrono::seconds(8)) << "nothing waited";
}

// A file of the supplier's in the shared directory: bytes, or a link to `target`.
void supplied(const fs::path& file, const std::string& bytes) {
  writeAll(file, bytes);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  own(file, Supplier);
}

void suppliedLink(const fs::path& link, const fs::path& target, uid_t owner = Supplier) {
  fs::create_symlink(target, link);
  own(link, owner);
}

constexpr const char* SaveAnEntry = "{dump}1PLANTED{F5}{dump}";
constexpr const char* ReportToFile = "{dump}3{F2}{F2}{F2}{F6}{Enter}{dump}x";

INSTANTIATE_TEST_SUITE_P(
    Holes, TwoUsers,
    ::testing::Values(
        Hole{"SettingsNameLeadingOut",
             [](const fs::path& s) { supplied(s / "KORNIX.KXF", settingsNaming("C:..\\h\\.bashrc")); }, SaveAnEntry,
             "C:..\\h\\.bashrc: a name with a \\ or / leaves the catalogue's directory"},
        Hole{"ReportFileLinkedToTheOpenersProfile",
             [](const fs::path& s) { suppliedLink(s / "VIDEO.DOC", "../h/.profile"); }, ReportToFile,
             "VIDEO.DOC: a symbolic link of another user's"},
        Hole{"DataFileLinked", [](const fs::path& s) { suppliedLink(s / "VIDEOS.DAT", "../h/notes.txt"); },
             SaveAnEntry, "VIDEOS.DAT: a symbolic link of another user's"},
        Hole{"ControlFileLinked", [](const fs::path& s) { suppliedLink(s / "VIDEOS.KXR", "../h/notes.txt"); },
             SaveAnEntry, "VIDEOS.KXR: a symbolic link of another user's"},
        Hole{"SettingsFileLinked", [](const fs::path& s) { suppliedLink(s / "KORNIX.KXF", "../h/.bashrc"); },
             SaveAnEntry, "KORNIX.KXF: a symbolic link of another user's"},
        Hole{"IndexFileLinkedToTheOpenersIndex",
             [](const fs::path& s) {
               std::string settings = settingsNaming("VIDEOS.DAT");
               settings[22] = 1;  // the indexes on
               supplied(s / "KORNIX.KXF", settings);
               fs::copy_file(fs::path(KORNIX_FIXTURE_DIR) / "ndx" / "small.ndx", s / ".." / "h" / "real.ndx");
               own(s / ".." / "h" / "real.ndx", Opener);
               suppliedLink(s / "VIDEOS01.NDX", "../h/real.ndx");
             },
             SaveAnEntry, "CAN'T USE and/or FIND THE INDEXES"},
        Hole{"DataFileADevice",
             [](const fs::path& s) {
               ASSERT_EQ(::mknod((s / "VIDEOS.DAT").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
               own(s / "VIDEOS.DAT", Supplier);
             },
             SaveAnEntry, "VIDEOS.DAT: a character device"},
        Hole{"DataFileAFifo",
             [](const fs::path& s) {
               ASSERT_EQ(::mkfifo((s / "VIDEOS.DAT").c_str(), 0666), 0);
               own(s / "VIDEOS.DAT", Supplier);
             },
             SaveAnEntry, "VIDEOS.DAT: a FIFO"},
        Hole{"TheOpenersOwnLinkToAFileThatIsNoDataFile",
             [](const fs::path& s) { suppliedLink(s / "VIDEOS.DAT", "../h/notes.txt", Opener); }, SaveAnEntry,
             "VIDEOS.DAT: it is a symbolic link, which a change does not follow"}),
    [](const ::testing::TestParamInfo<Hole>& testCase) { return std::string(testCase.param.name); });

}  // namespace
