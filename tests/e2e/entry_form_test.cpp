/*
 * Drives the built program in a tmux session with the keys a user would press, and judges it by
 * the text on the screen and by the files it leaves. Each session starts as a shell that waits for
 * a READY file, so a test can prepare the directory before the program opens anything in it.
 * Within a visit, the tests mostly wait for a text that proves the last step done before sending
 * the next keys. The last test instead counts the bytes the program sends to its terminal.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/tmux_session.h"
#include "ndx/bulk_build.h"
#include "platform/record_file.h"
#include "support/index_entries.h"

namespace kornix::e2e {
namespace {

namespace fs = std::filesystem;
using kornix::testing::IndexEntries;
using kornix::testing::indexEntries;

const std::string Kornix = KORNIX_BINARY_DIR "/kornix";

// Starts kornix once the test has laid out its files in the session's directory.
std::vector<std::string> afterFiles(const std::string& program) {
  // The session's command is already running when the test learns its directory, hence the
  // polling. The exec puts the program in the shell's place, so the session's process is the
  // program itself.
  return {"sh", "-c", "until [ -e READY ]; do sleep 0.02; done; exec " + program};
}

void writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before the next step.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A catalogue at level ADVANCED with its three indexes, empty, and the index switch on.
void layOutCatalogue(const fs::path& directory) {
  // Two records of 22 bytes each, which puts the first byte of record 2 at offset 22.
  std::vector<unsigned char> settings(44, 0);
  settings[0] = 7;   // foreground
  settings[22] = 1;  // record 2: the index switch
  writeBytes(directory / "KORNIX.KXF", settings);
  std::vector<unsigned char> control(14, 0);
  control[0] = 3;
  writeBytes(directory / "VIDEOS.KXR", control);
  for (const char* name : {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"}) {
    // Finished without a key added, which makes a valid index with no entries. A failed ASSERT
    // leaves only this function: READY is then not written and the program never starts.
    ndx::BulkBuilder builder((directory / name).string(), {40, 0, false, "KEY"});
    ASSERT_EQ(builder.finish(), ndx::status::Ok);
  }
  // Must come last: the waiting shell starts the program as soon as this file exists.
  std::ofstream(directory / "READY");
}

// Fills the text with blanks to the width of a stored field, as the records and index keys hold
// it; a longer text would be cut.
std::string padded(std::string text, std::size_t width = 40) {
  text.resize(width, ' ');
  return text;
}

class EntryForm : public ::testing::Test {
 protected:
  void SetUp() override {
    layOutCatalogue(session.directory());
    ASSERT_TRUE(session.waitForText(" <1> Make New Entries ")) << screen();
  }
  std::string screen() const { return session.capture().screenText(); }
  // A text that does not come ends only this helper, not the test calling it, so the keys after it
  // are still sent. The first failure reported is the one to look at.
  void expect(std::string_view text) { ASSERT_TRUE(session.waitForText(text)) << text << "\n" << screen(); }

  TmuxSession session{afterFiles(Kornix)};
};

TEST_F(EntryForm, AWholeVisitTypesCopiesEditsAndDeletesEntriesAndKeepsTheIndexesInStep) {
  session.type("1");
  expect(" INFORMATION ENTRY SCREEN ");
  session.type("First title");
  session.sendKeys({"Down"});
  session.type("First star");
  session.sendKeys({"NPage"});
  expect("CO-STAR(s)");
  session.type("First costar");
  session.sendKeys({"F5"});
  // The form moving on to entry 2 shows that entry 1 was saved; typing before that could land in
  // the old form.
  expect("ENTRY:          2");

  session.type("Second title");
  session.sendKeys({"NPage"});
  expect("PgUp - PREVIOUS PAGE");
  session.type("Second costar");
  session.sendKeys({"F5"});
  expect("ENTRY:          3");

  // The form offers the entry saved last, 2, and Enter accepts it. Escape then leaves the copy
  // without F5, so the data file must still count two records.
  session.sendKeys({"F3"});
  expect("ENTRY TO COPY:         2");
  session.sendKeys({"Enter"});
  expect("Second title");
  session.sendKeys({"Escape"});
  expect(" <2> Edit An Existing Entry ");

  session.type("2");
  expect("ENTER ENTRY NUMBER TO EDIT:");
  session.type("1");
  session.sendKeys({"Enter"});
  expect("First title");
  // Typed over the start of the field: its five letters replace \"First\" and leave \" title\",
  // which gives the \"Fixed title\" checked below.
  session.type("Fixed");
  session.sendKeys({"F5"});
  expect("ENTER ENTRY NUMBER TO EDIT:");
  session.type("2");
  session.sendKeys({"Enter"});
  expect("Second title");
  session.sendKeys({"F4"});
  expect(" ENTRY DELETED ");
  session.sendKeys({"Escape"});
  expect(" <1> Make New Entries ");
  session.sendKeys({"F10"});
  // The files are read only once the program has ended, so nothing it has still to write can be
  // missed.
  const auto ending = session.waitForExit();
  ASSERT_TRUE(ending.has_value()) << screen();
  EXPECT_EQ(ending->status, 0);

  const fs::path directory = session.directory();
  // An entry is spread over two files under the same record number, 200 bytes in one and 340 in
  // the other.
  platform::RecordFile dat = platform::RecordFile::open((directory / "VIDEOS.DAT").string(), 200);
  platform::RecordFile da2 = platform::RecordFile::open((directory / "VIDEOS.DA2").string(), 340);
  EXPECT_EQ(dat.recordCount(), 2u) << "the copy was left unsaved";
  EXPECT_EQ(dat.read(1).text(147, 40), padded("Fixed title"));
  EXPECT_EQ(dat.read(1).text(0, 40), padded("First star"));
  EXPECT_EQ(dat.read(1).integer(187), 2);
  EXPECT_EQ(da2.read(1).text(0, 40), padded("First costar"));
  EXPECT_EQ(dat.read(2).text(147, 40), padded("Second title"));
  // Deleting only marks the record: it keeps its number and its text, which is why the count above
  // stays at 2.
  EXPECT_EQ(dat.read(2).integer(187), 9) << "deleted";
  EXPECT_EQ(dat.read(2).single(127), 1) << "linked behind entry 1";
  EXPECT_EQ(da2.read(2).text(0, 40), padded("Second costar"));
  platform::RecordFile control = platform::RecordFile::open((directory / "VIDEOS.KXR").string(), 14);
  EXPECT_EQ(control.read(1).doublePrecision(2), 2) << "the entry count";
  EXPECT_EQ(control.read(5).single(2), 2) << "the entry written last";

  // The edit must have taken the old key \"First title\" out, and the deleted entry keeps its key.
  // Entry 2 was given no star, so the second index holds entry 1 alone.
  EXPECT_EQ(indexEntries(directory, "VIDEOS01"), (IndexEntries{{padded("Fixed title"), 1}, {padded("Second title"), 2}}));
  EXPECT_EQ(indexEntries(directory, "VIDEOS02"), (IndexEntries{{padded("First star"), 1}}));
  EXPECT_EQ(indexEntries(directory, "VIDEOS03"), IndexEntries{});
}

// A file size limit (as `ulimit -f` sets it) makes the write that would pass it fail like a full disk: the
// program says so on its own screen instead of being ended by SIGXFSZ halfway through a record.
TEST(EntryFormOnAFullDisk, TheSaveThatPassesAFileSizeLimitShowsTheDiskFullScreen) {
  // The limit falls inside the sixth record: five take 1000 bytes and the sixth would end at 1200,
  // so its write could get 100 bytes in before failing.
  TmuxSession session{afterFiles("prlimit --fsize=1100 " + Kornix)};
  std::ofstream(session.directory() / "READY");
  ASSERT_TRUE(session.waitForText(" <1> Make New Entries ")) << session.capture().screenText();
  session.type("1");
  for (const char* title : {"One", "Two", "Three", "Four", "Five", "Six"}) {
    ASSERT_TRUE(session.waitForText(" F5 - SAVE ")) << session.capture().screenText();
    session.type(title);
    session.sendKeys({"F5"});
  }
  EXPECT_TRUE(session.waitForText("Your disk is full.")) << session.capture().screenText();
  // No exit within the 200 ms means the program is still running behind its message.
  EXPECT_FALSE(session.waitForExit(std::chrono::milliseconds(200)).has_value()) << "the program goes on";
  EXPECT_EQ(fs::file_size(session.directory() / "VIDEOS.DAT"), 5u * 200u) << "five entries fit below the limit, and nothing of the sixth is left";
}

// Files removed under the program (their directory deleted, a drive taken away) would take the saves into
// files no one reads again: the save says the disk is not ready instead of opening the form for the next entry.
TEST_F(EntryForm, ASaveIntoFilesRemovedUnderTheProgramSaysTheDiskIsNotReady) {
  session.type("1");
  expect(" INFORMATION ENTRY SCREEN ");
  session.type("Kept");
  session.sendKeys({"F5"});
  expect("ENTRY:          2");
  // Linux lets a program go on writing to a removed file it holds open, so the writes themselves
  // need not fail. The first save, made before the removal, shows that saving worked until then.
  for (const char* name : {"VIDEOS.DAT", "VIDEOS.DA2", "VIDEOS.KXR"}) fs::remove(session.directory() / name);
  session.type("Lost");
  session.sendKeys({"F5"});
  expect("DATA DISK NOT READY.");
  expect("Push F1 to enter a new drive and filename.");
}

// The terminal's output passes through `script`, which keeps a copy of every byte in a log.
class TypingOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    layOutCatalogue(session.directory());
    ASSERT_TRUE(session.waitForText(" <1> Make New Entries ")) << session.capture().screenText();
  }
  std::uintmax_t logged() const {
    // With an error code given, file_size returns the largest value instead of throwing when the
    // log cannot be read.
    std::error_code ignored;
    return fs::file_size(session.directory() / "terminal.log", ignored);
  }
  // The log's size once it has stopped growing for a while.
  std::uintmax_t settledLog() const {
    // Settled means two readings 100 ms apart agree. There is no time limit, so a program that
    // kept repainting would hold the test here.
    std::uintmax_t size = logged();
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::uintmax_t now = logged();
      if (now == size) return size;
      size = now;
    }
  }

  // The f option flushes the log after each write; without it the size would lag behind what the
  // terminal has received.
  TmuxSession session{afterFiles("script -qfec " + Kornix + " terminal.log")};
};

TEST_F(TypingOutput, ATypedCharacterSendsOnlyWhatChanged) {
  session.type("1");
  ASSERT_TRUE(session.waitForText(" INFORMATION ENTRY SCREEN "));
  const std::string typed = "abcdefghijklmnopqrst";
  std::uintmax_t total = 0;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    // Measured from a settled log, so late output of the previous character is not charged to this
    // one.
    const std::uintmax_t before = settledLog();
    session.type(typed.substr(i, 1));
    // Waits for the whole prefix, \"abc\" at i = 2, so the character is known to be painted before
    // the log is measured again.
    ASSERT_TRUE(session.waitForText("TITLE \xE2\x97\x84" + typed.substr(0, i + 1)));
    total += settledLog() - before;
  }
  const double perCharacter = static_cast<double>(total) / static_cast<double>(typed.size());
  RecordProperty("bytes_per_typed_character", std::to_string(perCharacter));
  std::printf("bytes written to the terminal per typed character: %.1f\n", perCharacter);
  // An average over the 20 characters, so the whole run must stay below 1280 bytes; a single
  // costlier character does not fail it.
  EXPECT_LT(perCharacter, 64) << "a repaint of the form would be thousands";
}

}  // namespace
}  // namespace kornix::e2e
