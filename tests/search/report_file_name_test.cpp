#include "search/report_file_name.h"

#include <gtest/gtest.h>

namespace kornix::search {
namespace {

struct NameCase {
  const char* typed;
  std::optional<std::string> name;
};

TEST(ReportFileName, AppendsDocAndRefusesExtensionsAndLongNames) {
  const NameCase cases[] = {
      {"", "VIDEO.DOC"},
      {"REPORT", "REPORT.DOC"},
      {"REPORT.TXT", std::nullopt},
      {"B:LIST", "B:LIST.DOC"},
      {"EIGHTCHR", "EIGHTCHR.DOC"},
      {"NINECHARS", std::nullopt},       // 13 characters with .DOC
      {"B:EIGHTCHR", "B:EIGHTCHR.DOC"},  // exactly 14
      {"B:NINECHARS", std::nullopt},     // 15
      {"AB:CDEFGHIJ", std::nullopt},     // a colon elsewhere does not lengthen the limit
      {"A\\B\\C", "A\\B\\C.DOC"},        // a path that fits is taken as typed
      {".", std::nullopt},
      {"A\x1b", std::nullopt},  // Esc typed into the line
  };
  for (const NameCase& c : cases) EXPECT_EQ(reportFileNameFor(c.typed), c.name) << c.typed;
}

}  // namespace
}  // namespace kornix::search
