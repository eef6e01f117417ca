#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "form/entry_save.h"
#include "search/search_scenario.h"
#include "search/test_catalog.h"
#include "support/scenario.h"
#include "terminal/console.h"
#include "terminal/key_script.h"
#include "terminal/scripted_terminal.h"

namespace kornix::testing {
namespace {

using catalog::Field;
namespace fs = std::filesystem;

constexpr std::int32_t Phantom = 2'147'483'647;
const std::string Damage = "INDEX DAMAGED: A KEY NAMES ENTRY 2147483647, THE DATA FILE HOLDS 2.";

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two entries, Zulu (1) and Alien (2); the title index is a fixture that names entry 2,147,483,647 for the
// key Metropolis, between theirs.
class PhantomEntry : public ::testing::Test {
 protected:
  PhantomEntry() {
    catalog.add({{Field::Title, "Zulu"}});
    catalog.add({{Field::Title, "Alien"}});
    catalog.write(true);
    fs::copy_file(fs::path(KORNIX_FIXTURE_DIR) / "ndx" / "damaged" / "small-phantom-entry.ndx", "VIDEOS01.NDX",
                  fs::copy_options::overwrite_existing);
    dat = bytesOf("VIDEOS.DAT");
  }

  WorkingDirectory directory;
  TestCatalog catalog{1, 1};
  std::string dat;
};

// The listing on the screen and to the printer, and the indexed search that lands on the key: the entry is
// never shown, the damage is, and nothing is written beyond the two records.
TEST_F(PhantomEntry, IsReportedAsDamageNeverShownOrWritten) {
  struct Case {
    const char* what;
    const char* keys;
    std::size_t damageShown;  // the dump that shows the damage
  };
  for (const Case& job : {Case{"listing", "3{F4}{F1}{dump}{F1}{dump}{F5}x", 1},
                          Case{"printed listing", "3{F2}{F4}{F1}{dump}x", 0},
                          Case{"indexed search", "3Metro{F6}{dump}{F5}x", 0}}) {
    const RunResult result = runKornix(job.keys, withPrinterFile());
    ASSERT_GT(result.dumps.size(), job.damageShown) << job.what;
    const std::string& fault = result.dumps[job.damageShown];
    EXPECT_EQ(dumpRow(fault, 19).substr(0, Damage.size()), Damage) << job.what;
    EXPECT_EQ(dumpRow(fault, 20).substr(0, 46), "Rebuild the indexes (kornix-utility reindex). ") << job.what;
    for (const std::string& dump : result.dumps) {
      EXPECT_EQ(dump.find("Metropolis"), std::string::npos) << job.what;
      EXPECT_EQ(dump.find("2,147,483,647"), std::string::npos) << job.what;
    }
    EXPECT_EQ(result.waitingText(9, 28, 30), " <3> Search / Printed Reports ") << job.what;
    EXPECT_EQ(bytesOf("VIDEOS.DAT"), dat) << job.what;
    EXPECT_EQ(fileText("PRN.TXT").find("Metropolis"), std::string::npos) << job.what;
  }
}

// The save itself refuses an entry number the catalogue does not have, however the form came to hold it.
TEST_F(PhantomEntry, ASaveOfAnEntryBeyondTheCatalogueWritesNothing) {
  terminal::ScriptedTerminal terminal(terminal::parseKeyScript("abcd"));
  terminal::Console console(terminal);
  state::ProgramState state(console, state::Platform{});
  state.catalog.level = 1;
  state.catalog.names = catalog::deriveCatalogNames("VIDEOS.DAT");
  state.catalog.dataFiles.open(state.catalog.names, 1, state.platform.drives);
  state.catalog.control.open(state.catalog.names.controlFile);
  state.catalog.entryCount = 2;
  state.settings.indexSwitch = 1;
  state.indexes.reopen("VIDEOS.DAT", 1);
  const std::string index = bytesOf("VIDEOS02.NDX");
  for (const std::uint32_t entry : {std::uint32_t{Phantom}, catalog::HighestEntryNumber + 1, std::uint32_t{3}}) {
    state.form.setMode(state::FormMode::EditEntry);
    state.catalog.entryNumber = entry;
    EXPECT_EQ(form::saveEntry(state), form::SaveOutcome::Refused) << entry;
    EXPECT_EQ(bytesOf("VIDEOS.DAT"), dat) << entry;
    EXPECT_EQ(bytesOf("VIDEOS02.NDX"), index) << entry;
  }
  state.catalog.entryNumber = 2;
  EXPECT_EQ(form::saveEntry(state), form::SaveOutcome::Saved) << "an entry of the catalogue is saved";
}

}  // namespace
}  // namespace kornix::testing
