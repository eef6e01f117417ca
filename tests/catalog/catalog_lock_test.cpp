/*
 * Lets up to three CatalogLock objects in one process compete for data files in a temporary
 * directory mapped as drive B:. The fixture derives the names for each hold and hands over the
 * drive map; the Outcome tells who has the catalogue. Conflicts must show between objects of the
 * same process, so a lock owned by the process as a whole would not pass.
 */
#include "catalog/catalog_lock.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalog/catalog_files.h"

namespace kornix::catalog {
namespace {

using testing::CatalogDirectory;
using Outcome = CatalogLock::Outcome;

class CatalogLockTest : public ::testing::Test {
 protected:
  Outcome hold(CatalogLock& lock, const std::string& dataFile) {
    return lock.hold(deriveCatalogNames(dataFile), directory_.drives());
  }

  // Declared before the locks so that it is destroyed after them: members go in reverse order, and
  // the directory is removed only once both locks are gone.
  CatalogDirectory directory_;
  CatalogLock first_;
  CatalogLock second_;
};

TEST_F(CatalogLockTest, OneProgramAtATimeHoldsACatalogue) {
  EXPECT_EQ(hold(first_, "B:FILMS.DAT"), Outcome::Held);
  EXPECT_TRUE(directory_.exists("FILMS.DAT")) << "created empty, as opening the catalogue creates it";
  EXPECT_EQ(hold(first_, "B:FILMS.DAT"), Outcome::Held) << "held already";
  EXPECT_EQ(hold(second_, "B:FILMS.DAT"), Outcome::InUse);
  EXPECT_EQ(hold(second_, "b:films.dat"), Outcome::InUse) << "the same file by another spelling";
  EXPECT_EQ(hold(second_, "B:TAPES.DAT"), Outcome::Held) << "another catalogue";
  first_.release();
  EXPECT_FALSE(first_.descriptor());
  EXPECT_EQ(hold(second_, "B:FILMS.DAT"), Outcome::Held);
}

TEST_F(CatalogLockTest, HoldingAnotherCatalogueLetsTheFirstGo) {
  ASSERT_EQ(hold(first_, "B:FILMS.DAT"), Outcome::Held);
  ASSERT_EQ(hold(first_, "B:TAPES.DAT"), Outcome::Held);
  EXPECT_EQ(hold(second_, "B:FILMS.DAT"), Outcome::Held);
  EXPECT_EQ(hold(second_, "B:TAPES.DAT"), Outcome::InUse);
}

TEST_F(CatalogLockTest, ACatalogueInUseLeavesTheOneHeldAsItWas) {
  ASSERT_EQ(hold(first_, "B:FILMS.DAT"), Outcome::Held);
  ASSERT_EQ(hold(second_, "B:TAPES.DAT"), Outcome::Held);
  // A refused hold must not cost first_ the catalogue it has; the third lock finds FILMS.DAT still
  // taken.
  EXPECT_EQ(hold(first_, "B:TAPES.DAT"), Outcome::InUse);
  CatalogLock third;
  EXPECT_EQ(hold(third, "B:FILMS.DAT"), Outcome::InUse);
}

// As across a chain: the chained program finds the descriptor open and adopts the lock it holds.
TEST_F(CatalogLockTest, TheChainedProgramAdoptsTheLockHandedOn) {
  ASSERT_EQ(hold(first_, "B:FILMS.DAT"), Outcome::Held);
  // The duplicate shares the open file description of first_ and has to be made before release(),
  // which leaves descriptor() empty.
  const int handedOn = ::dup(*first_.descriptor());
  first_.release();
  second_.inherit(handedOn);
  EXPECT_EQ(second_.descriptor(), handedOn) << "handed on again before it is adopted";
  CatalogLock third;
  EXPECT_EQ(hold(third, "B:FILMS.DAT"), Outcome::InUse) << "held throughout";
  EXPECT_EQ(hold(second_, "B:FILMS.DAT"), Outcome::Held);
  EXPECT_EQ(second_.descriptor(), handedOn);
}

TEST_F(CatalogLockTest, ALockHandedOnForAnotherCatalogueGoesOnceOneIsHeld) {
  ASSERT_EQ(hold(first_, "B:FILMS.DAT"), Outcome::Held);
  second_.inherit(::dup(*first_.descriptor()));
  first_.release();
  EXPECT_EQ(hold(second_, "B:TAPES.DAT"), Outcome::Held);
  // Succeeds only if second_ let go of the inherited descriptor on taking TAPES.DAT, since that
  // was the last one keeping FILMS.DAT locked.
  EXPECT_EQ(hold(first_, "B:FILMS.DAT"), Outcome::Held);
}

TEST_F(CatalogLockTest, ADataFileThatCannotBeOpenedIsLeftToTheOpeningOfTheCatalogue) {
  std::filesystem::create_directory(directory_.path() / "TAPES.DAT");
  ASSERT_EQ(::mkfifo((directory_.path() / "PIPE.DAT").c_str(), 0600), 0);  // opened, it would wait for a writer
  // Drive Q: is not mapped, TAPES.DAT is a directory and PIPE.DAT a named pipe; each must give
  // Unlocked at once, with no descriptor kept.
  for (const char* dataFile : {"Q:FILMS.DAT", "B:TAPES.DAT", "B:PIPE.DAT"}) {
    EXPECT_EQ(hold(first_, dataFile), Outcome::Unlocked) << dataFile;
    EXPECT_FALSE(first_.descriptor()) << dataFile;
  }
}

TEST_F(CatalogLockTest, TheHolderIsNamedWhereTheSystemSaysWho) {
  const CatalogNames films = deriveCatalogNames("B:FILMS.DAT");
  // Nobody holds the catalogue yet, so the general wording is expected instead of a process name.
  EXPECT_EQ(catalogHolder(films, directory_.drives()), "another program");
  ASSERT_EQ(hold(first_, "B:FILMS.DAT"), Outcome::Held);
  std::ifstream comm("/proc/self/comm");
  std::string program;
  std::getline(comm, program);
  EXPECT_EQ(catalogHolder(films, directory_.drives()),
            program + " (process " + std::to_string(::getpid()) + ")");
}

}  // namespace
}  // namespace kornix::catalog
