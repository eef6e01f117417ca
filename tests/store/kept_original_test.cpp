// A file a change writes anew in its place, kept whole by renaming it aside under the name its set gives it
// (an import's indexes): put back by a put-back or a put-back, removed once the change is done, and a planted
// journal or kept file never moves anything of the user's.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform_error.h"
#include "store/hand_made_journal.h"
#include "store/journal_refused.h"
#include "store/rollback_journal.h"
#include "support/file_bytes.h"

namespace kornix::store {
namespace {

namespace fs = std::filesystem;
using journal::Kind;
using Reason = JournalRefused::Reason;
using testing::fileBytes;
using testing::handMadeJournal;
using testing::HandMadeRecord;
using testing::TemporaryDirectory;
using testing::writeFileBytes;

const JournalledFiles Files{.files = {{"FILMS.DAT", 1 << 20, true, true},
                                      {"FILMS01.NDX", 1 << 12, false, false, "FILMS01.NDX.kept"},
                                      {"FILMS02.NDX", 1 << 12, false, false, "FILMS02.NDX.kept"}},
                            .ownerFile = "FILMS.DAT"};

bool exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

class KeptOriginal : public ::testing::Test {
 protected:
  KeptOriginal() {
    writeFileBytes(data_, "0123456789");
    writeFileBytes(index_, "the old index");
  }

  // The change as an import makes it: the data file's size kept, the index kept aside and written anew in its
  // place, the data file grown.
  RollbackJournal change(bool writesTheNewIndex = true) {
    RollbackJournal journal = RollbackJournal::begin(journal_, Files);
    journal.keepSize(data_, 10);
    const std::vector<std::string> kept = journal.keepOriginals(std::vector<std::string>{index_});
    EXPECT_EQ(kept, std::vector<std::string>{kept_});
    EXPECT_FALSE(exists(index_)) << "renamed aside";
    EXPECT_EQ(fileBytes(kept_), "the old index");
    writeFileBytes(data_, "0123456789 and more");
    if (writesTheNewIndex) writeFileBytes(index_, "the new index, longer");
    return journal;
  }

  TemporaryDirectory directory_;
  std::string data_ = directory_.file("FILMS.DAT");
  std::string index_ = directory_.file("FILMS01.NDX");
  std::string kept_ = directory_.file("FILMS01.NDX.kept");
  std::string journal_ = directory_.file("FILMS.KXJ");
};

TEST_F(KeptOriginal, IsPutBackOrRemovedAsTheChangeEnds) {
  enum class Ending { RollBack, PutBack, PlayBackBeforeTheNewIndex, Finish };
  const struct {
    const char* name;
    Ending ending;
  } cases[] = {{"rolled back", Ending::RollBack},
               {"played back", Ending::PutBack},
               {"played back, cut off before the new index was made", Ending::PlayBackBeforeTheNewIndex},
               {"finished", Ending::Finish}};
  for (const auto& test : cases) {
    writeFileBytes(data_, "0123456789");
    writeFileBytes(index_, "the old index");
    RollbackJournal journal = change(test.ending != Ending::PlayBackBeforeTheNewIndex);
    switch (test.ending) {
      case Ending::RollBack: journal.putBack(); break;
      case Ending::PutBack:
      case Ending::PlayBackBeforeTheNewIndex:
        journal = RollbackJournal();  // dropped: the change was cut off
        EXPECT_EQ(RollbackJournal::putBackLeftover(journal_, Files).found, RollbackJournal::Found::PutBack)
            << test.name;
        break;
      case Ending::Finish: EXPECT_FALSE(journal.finish().has_value()) << test.name; break;
    }
    const bool done = test.ending == Ending::Finish;
    EXPECT_EQ(fileBytes(index_), done ? "the new index, longer" : "the old index") << test.name;
    EXPECT_EQ(fileBytes(data_), done ? "0123456789 and more" : "0123456789") << test.name;
    EXPECT_FALSE(exists(kept_)) << test.name;
    EXPECT_FALSE(exists(journal_)) << test.name;
  }
}

// Played back again after it was cut off once the original was back but before the journal went, it gives the
// same files.
TEST_F(KeptOriginal, PlayBackCutOffHalfWayIsPlayedBackAgain) {
  change();
  const std::string journalBytes = fileBytes(journal_);
  ASSERT_EQ(RollbackJournal::putBackLeftover(journal_, Files).found, RollbackJournal::Found::PutBack);
  writeFileBytes(journal_, journalBytes);
  ::chmod(journal_.c_str(), 0600);
  EXPECT_EQ(RollbackJournal::putBackLeftover(journal_, Files).found, RollbackJournal::Found::PutBack);
  EXPECT_EQ(fileBytes(index_), "the old index");
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_FALSE(exists(kept_));
}

// What stands at the kept name beforehand, left by a change that was done (or planted there), goes first: a link
// itself, never the file it names; the original kept is the file as it is now.
TEST_F(KeptOriginal, WhatStandsAtTheKeptNameBeforeIsRemovedNotFollowed) {
  const std::string precious = directory_.file("precious");
  writeFileBytes(precious, "the user's own");
  for (const bool link : {false, true}) {
    fs::remove(kept_);
    if (link) {
      fs::create_symlink("precious", kept_);
    } else {
      writeFileBytes(kept_, "an index of a change done long ago");
    }
    change().putBack();
    EXPECT_EQ(fileBytes(index_), "the old index") << link;
    EXPECT_FALSE(exists(kept_)) << link;
    EXPECT_EQ(fileBytes(precious), "the user's own") << link;
  }
}

TEST_F(KeptOriginal, MissingFileIsKeptAsAbsent) {
  fs::remove(index_);
  RollbackJournal journal = RollbackJournal::begin(journal_, Files);
  EXPECT_EQ(journal.keepOriginals(std::vector<std::string>{index_}), std::vector<std::string>{kept_});
  writeFileBytes(index_, "made by the change");
  journal.putBack();
  EXPECT_FALSE(exists(index_));
  EXPECT_FALSE(exists(kept_));
}

TEST_F(KeptOriginal, OnlyARegularFileWithAKeptNameIsKeptSo) {
  RollbackJournal journal = RollbackJournal::begin(journal_, Files);
  EXPECT_THROW(journal.keepOriginals(std::vector<std::string>{data_}), std::logic_error) << "no kept name";
  const std::string directory = directory_.file("FILMS02.NDX");
  fs::create_directory(directory);
  try {
    journal.keepOriginals(std::vector<std::string>{directory});
    ADD_FAILURE() << "a directory kept";
  } catch (const platform::PlatformError& error) {
    EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(fs::is_directory(directory));
  journal.keepOriginals(std::vector<std::string>{index_});
  EXPECT_THROW(journal.keepOriginals(std::vector<std::string>{index_}), std::logic_error) << "kept already";
  journal.putBack();
  EXPECT_EQ(fileBytes(index_), "the old index");
}

// Kept files a finished change did not get to remove (a power cut right after its journal went) are removed by
// the next program; nothing else is.
TEST_F(KeptOriginal, KeptFilesLeftOverAreRemovedAndNothingElse) {
  writeFileBytes(kept_, "left over");
  fs::create_symlink("FILMS.DAT", directory_.file("FILMS02.NDX.kept"));
  writeFileBytes(directory_.file("FILMS01.NDX.new"), "not the journal's");
  RollbackJournal::removeLeftOriginals(journal_, Files);
  EXPECT_FALSE(exists(kept_));
  EXPECT_FALSE(exists(directory_.file("FILMS02.NDX.kept")));
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_EQ(fileBytes(index_), "the old index");
  EXPECT_EQ(fileBytes(directory_.file("FILMS01.NDX.new")), "not the journal's");
}

// Planted journals with original records: refused before anything moves.
struct PlantedOriginal {
  const char* name;
  std::vector<HandMadeRecord> records;
  // What stands at FILMS01.NDX.kept: a regular file, a link to the data file, a directory, a FIFO.
  enum class Kept { File, Link, Directory, Fifo } kept;
  Reason reason;
  const char* why;
};

void PrintTo(const PlantedOriginal& test, std::ostream* out) { *out << test.name; }

const PlantedOriginal PlantedOriginalCases[] = {
    {"OfTheDataFile",
     {{Kind::Original, "FILMS.DAT", 0, {}, {}, {}, {}}},
     PlantedOriginal::Kept::File,
     Reason::Unsafe,
     "it would put FILMS.DAT back from a file it is never kept in"},
    {"AfterASize",
     {{Kind::Size, "FILMS01.NDX", 4, {}, {}, {}, {}}, {Kind::Original, "FILMS01.NDX", 0, {}, {}, {}, {}}},
     PlantedOriginal::Kept::File,
     Reason::Unsafe,
     "it keeps FILMS01.NDX whole after another record of it"},
    {"Twice",
     {{Kind::Original, "FILMS01.NDX", 0, {}, {}, {}, {}}, {Kind::Original, "FILMS01.NDX", 0, {}, {}, {}, {}}},
     PlantedOriginal::Kept::File,
     Reason::Unsafe,
     "it keeps FILMS01.NDX whole after another record of it"},
    {"WithBytes",
     {{Kind::Original, "FILMS01.NDX", 0, "abc", {}, {}, {}}},
     PlantedOriginal::Kept::File,
     Reason::Damaged,
     "it is damaged in record 1 of 1"},
    {"AtAnOffset",
     {{Kind::Original, "FILMS01.NDX", 4, {}, {}, {}, {}}},
     PlantedOriginal::Kept::File,
     Reason::Damaged,
     "it is damaged in record 1 of 1"},
    {"KeptIsALink",
     {{Kind::Original, "FILMS01.NDX", 0, {}, {}, {}, {}}},
     PlantedOriginal::Kept::Link,
     Reason::Unsafe,
     "it names FILMS01.NDX.kept, which is a symbolic link, not a regular file"},
    {"KeptIsADirectory",
     {{Kind::Original, "FILMS01.NDX", 0, {}, {}, {}, {}}},
     PlantedOriginal::Kept::Directory,
     Reason::Unsafe,
     "it names FILMS01.NDX.kept, which is a directory, not a regular file"},
    {"KeptIsAFifo",
     {{Kind::Original, "FILMS01.NDX", 0, {}, {}, {}, {}}},
     PlantedOriginal::Kept::Fifo,
     Reason::Unsafe,
     "which is a FIFO, not a regular file"},
};

class PlantedOriginals : public KeptOriginal, public ::testing::WithParamInterface<PlantedOriginal> {};

TEST_P(PlantedOriginals, AreRefusedWithNothingMoved) {
  const PlantedOriginal& test = GetParam();
  writeFileBytes(journal_, handMadeJournal(test.records, static_cast<std::uint32_t>(test.records.size())));
  ::chmod(journal_.c_str(), 0600);
  switch (test.kept) {
    case PlantedOriginal::Kept::File: writeFileBytes(kept_, "planted"); break;
    case PlantedOriginal::Kept::Link: fs::create_symlink("FILMS.DAT", kept_); break;
    case PlantedOriginal::Kept::Directory: fs::create_directory(kept_); break;
    case PlantedOriginal::Kept::Fifo: ASSERT_EQ(::mkfifo(kept_.c_str(), 0600), 0); break;
  }
  const std::string planted = fileBytes(journal_);
  try {
    RollbackJournal::putBackLeftover(journal_, Files);
    ADD_FAILURE() << "played back";
  } catch (const JournalRefused& refused) {
    EXPECT_EQ(refused.reason(), test.reason);
    EXPECT_NE(refused.why().find(test.why), std::string::npos) << refused.why();
  }
  EXPECT_EQ(fileBytes(data_), "0123456789");
  EXPECT_EQ(fileBytes(index_), "the old index");
  EXPECT_TRUE(exists(kept_));
  EXPECT_EQ(fileBytes(journal_), planted);
}

INSTANTIATE_TEST_SUITE_P(Journals, PlantedOriginals, ::testing::ValuesIn(PlantedOriginalCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace kornix::store
