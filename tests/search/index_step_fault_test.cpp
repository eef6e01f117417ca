#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "form/form_catalog.h"
#include "search/search_scenario.h"
#include "search/test_catalog.h"
#include "support/scenario.h"

namespace kornix::testing {
namespace {

using catalog::Field;

constexpr std::size_t PageSize = 512;
constexpr std::size_t FirstKeyOffset = 12;  // behind the page's key count and the first entry's two pointers

// Gives the page of the index whose first key begins with `key` a key count no page can hold, so that the
// engine refuses the page when a step reaches it.
void damagePageStartingWith(const std::string& index, const std::string& key) {
  std::fstream file(index, std::ios::in | std::ios::out | std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  for (std::size_t page = PageSize; page + PageSize <= bytes.size(); page += PageSize) {
    if (bytes.compare(page + FirstKeyOffset, key.size(), key) != 0) continue;
    file.seekp(static_cast<std::streamoff>(page));
    file.put('\x30');
    return;
  }
  FAIL() << "no page of " << index << " begins with " << key;
}

// The title index holds STAR 01 to STAR 40, nine keys a leaf; the leaf from STAR 10 on is damaged, so the
// tenth step of a walk from the first title fails.
class IndexStepFault : public ::testing::Test {
 protected:
  IndexStepFault() {
    for (int n = 1; n <= 40; ++n) {
      catalog.add({{Field::Title, std::string(n < 10 ? "STAR 0" : "STAR ") + std::to_string(n)}});
    }
    catalog.write(true);
    damagePageStartingWith("VIDEOS01.NDX", "STAR 10");
  }

  WorkingDirectory directory;
  TestCatalog catalog{1, 1};
};

TEST_F(IndexStepFault, EndsTheSearchOrListingWithItsCodeAndWhatWasPrintedGoesOut) {
  struct Case {
    const char* keys;
    const char* firstLine;  // of the printed report
  };
  for (const Case& job : {Case{"3STAR{F2}{F6}{dump}x", "LISTING OF VIDEOS THAT MATCH THE FOLLOWING:"},
                          Case{"3{F2}{F4}{F1}{dump}x", "ALPHABETICAL LISTING OF ALL ENTRIES"}}) {
    std::filesystem::remove("PRN.TXT");
    const RunResult result = runKornix(job.keys, withPrinterFile());
    const std::string& fault = result.dumps.at(0);
    EXPECT_EQ(dumpRow(fault, 19).substr(0, 57), "CAN'T FIND ANY OTHER MATCHING ENTRY IN INDEX.  CODE: 120 ")
        << job.keys;
    EXPECT_EQ(dumpRow(fault, 20).substr(0, 25), "Push any key for menu... ") << job.keys;
    EXPECT_EQ(result.waitingText(9, 28, 30), " <3> Search / Printed Reports ") << job.keys;

    const std::vector<std::string> printed = crLfLines(fileText("PRN.TXT"));
    ASSERT_FALSE(printed.empty()) << job.keys << ": the entries printed before the fault are lost";
    EXPECT_EQ(printed.front(), job.firstLine) << job.keys;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), std::string(79, '-')), 9) << job.keys;
    EXPECT_EQ(fileText("PRN.TXT").find("TOTAL VALUE"), std::string::npos) << job.keys;
  }
}

TEST_F(IndexStepFault, AFailedStepAcrossASaveOnTheListingIsReportedNotTakenForTheEnd) {
  // On STAR 09, the last title before the damaged page, the title becomes AAAR 09; the save does not reach the
  // damaged page, the step to the entry that followed does.
  std::string keys = "3{F4}{F1}";
  for (int shown = 1; shown < 9; ++shown) keys += "{F1}";
  const RunResult result = runKornix(keys + "AAA{F5}{dump}{F1}");
  EXPECT_EQ(readEntry(9).field(Field::Title), padded("AAAR 09"));
  EXPECT_EQ(dumpRow(result.dumps.at(0), 1).substr(59, 18), " ENTRY:          9") << "the saved entry again";
  EXPECT_EQ(result.waitingText(19, 1, 57), "CAN'T FIND ANY OTHER MATCHING ENTRY IN INDEX.  CODE: 120 ");
  EXPECT_EQ(result.waitingText(18, 48, 22), std::string(22, ' ')) << "no NO OTHER MATCHES FOUND";
}

}  // namespace
}  // namespace kornix::testing
