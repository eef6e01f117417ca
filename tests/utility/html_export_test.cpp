// export --html: the web page's rows, headings and summary as written, every field escaped; the browser test
// (tests/browser) checks what a reader sees of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalog/level.h"
#include "utility/html/html_export.h"
#include "utility/html/html_summary.h"
#include "utility/html/html_text.h"
#include "utility_catalog.h"

namespace kornix::testing {
namespace {

namespace fs = std::filesystem;
using catalog::Field;

// A file that cannot be opened gives an empty string, which then fails the caller's comparisons.
std::string fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For every `start` in the text, what stands from the end of that tag (its next '>') to the next `end`.
std::vector<std::string> pieces(const std::string& text, const std::string& start, const std::string& end) {
  // The start may be an unfinished tag, so "<tr" also finds a row with attributes; its '>' must
  // follow somewhere. Without a later end the piece runs to the end of the text, and an empty end
  // gives empty pieces.
  std::vector<std::string> found;
  for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
    const std::size_t from = text.find('>', at) + 1;
    found.push_back(text.substr(from, text.find(end, from) - from));
  }
  return found;
}

// The rows of the table's body, their cells as written.
std::vector<std::string> tableRows(const std::string& page) {
  // Cutting at the body leaves out the row of headings. A page without <tbody> makes substr throw,
  // so even an empty catalogue's page must have one.
  return pieces(page.substr(page.find("<tbody>")), "<tr", "</tr>");
}
std::vector<std::string> headings(const std::string& page) { return pieces(page, "<th scope=\"col\"", "</th>"); }
// Only the number of pieces matters here; a closing tag is not counted, since "</script" does not
// contain "<script".
std::size_t count(const std::string& text, const std::string& part) { return pieces(text, part, "").size(); }
// The tooltips of a chart's bars: "label: amount".
std::vector<std::string> bars(const std::string& page, const std::string& caption) {
  // The search is held between the caption and the end of its figure, so bars of another chart do
  // not slip in. A missing caption gives no bars, the same as a chart without any.
  const std::size_t start = page.find("<figcaption>" + caption + "</figcaption>");
  if (start == std::string::npos) return {};
  const std::string figure = page.substr(start, page.find("</figure>", start) - start);
  std::vector<std::string> tips = pieces(figure, "<rect ", "</title></rect>");
  // Each piece begins after the '>' of the rect, so it still opens with the title tag:
  // "<title>1970s: 1" becomes "1970s: 1".
  for (std::string& tip : tips) tip.erase(0, std::string_view("<title>").size());
  return tips;
}

// Writes into the current directory, so the caller must have a WorkingDirectory alive. The status
// is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
std::string exportedPage() {
  const CommandResult result = runUtilityCommand({"export", "--html", "page.html"});
  EXPECT_EQ(result.status, 0) << result.err;
  return fileText("page.html");
}

TEST(HtmlText, WritesTheCharactersMarkupReadsAsReferences) {
  // Text that already looks like a reference is escaped again, so a reader sees "&amp;" as it was
  // typed. The bytes of a UTF-8 letter pass through unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"&amp;", "&amp;amp;"},
      {"\"quoted\" and 'single'", "&quot;quoted&quot; and &#39;single&#39;"},
      {"Am\xC3\xA9lie", "Am\xC3\xA9lie"},
  };
  for (const auto& [text, written] : cases) EXPECT_EQ(utility::htmlText(text), written) << text;
}

TEST(HtmlText, ShortensByCharactersNotBytes) {
  // The name has six characters in seven bytes, so a limit of 6 keeps it whole. A limit of 4
  // leaves three characters and the ellipsis, which counts as the fourth; a cut by bytes could
  // split the accented letter.
  EXPECT_EQ(utility::shortenedText("Am\xC3\xA9lie", 6), "Am\xC3\xA9lie");
  EXPECT_EQ(utility::shortenedText("Am\xC3\xA9lie", 4), "Am\xC3\xA9\xE2\x80\xA6");
  EXPECT_EQ(utility::moneyText(1234.5), "$1,234.50");
  EXPECT_EQ(utility::moneyText(0.5), "$0.50");
}

TEST(HtmlSummary, ReadsAYearFromFourDigitsOpeningTheField) {
  // The digits must stand first and be exactly four in a row: "2001-02" gives 2001, but "19945"
  // has a fifth digit and "c.1950" opens with a letter.
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"1994", 1994}, {"1994?", 1994}, {"2001-02", 2001}, {"94", std::nullopt},
      {"19945", std::nullopt}, {"", std::nullopt}, {"c.1950", std::nullopt},
  };
  for (const auto& [text, year] : cases) EXPECT_EQ(utility::yearOf(text), year) << text;
}

TEST(HtmlExport, WritesEveryEntryInUseInEntryOrderEscapedUnderTheCataloguesLabels) {
  WorkingDirectory directory;
  StoredEntry awkward = entry("<script>alert(1)</script>", "Tom & Jerry", "\"Q\" 'S'");
  awkward.fields[Field::Value] = "12.50";
  awkward.fields[Field::Renamable6] = "1979";
  // The catalogue stores the accented letter as the code page 437 byte 82; the page must carry it
  // as the two UTF-8 bytes C3 A9.
  StoredEntry accented = entry("Am\x82lie", "Audrey Tautou", "Jean-Pierre Jeunet");
  accented.fields[Field::Renamable1] = "two\r\nlines";
  accented.fields[Field::Value] = "gift";
  storeEntries(catalog::AdvancedLevel, {awkward, entry("Gone", "Nobody", "Nobody", true), accented});
  // Renames the heading of Renamable6, the field that holds 1979. The decade chart below must
  // still find its years there and take the new label into its caption.
  ASSERT_EQ(runUtilityCommand({"labels", "6", "JAHR"}).status, 0);

  const std::string page = exportedPage();
  EXPECT_EQ(headings(page),
            (std::vector<std::string>{"ENTRY", "TITLE", "STAR(s)", "DIRECTOR", "CATALOG NO.", "NOTE", "VALUE",
                                      "CO-STAR(s)", "PRODUCER", "OTHER", "TYPE", "JAHR", "RATING", "REVIEW-1",
                                      "REVIEW-2", "REVIEW-3"}));
  const auto cells = [](const std::vector<std::string>& texts) {
    std::string row;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Index 6 is the VALUE column, counted from ENTRY at 0; its cells alone carry the class,
      // even when the text is "gift".
      row += (i == 6 ? "<td class=\"n\">" : "<td>") + texts[i] + "</td>\n";
    }
    return row;
  };
  // The deleted entry 2 leaves a gap in the numbers: rows show 1 and 3, not 1 and 2.
  EXPECT_EQ(tableRows(page),
            (std::vector<std::string>{
                cells({"1", "&lt;script&gt;alert(1)&lt;/script&gt;", "Tom &amp; Jerry", "&quot;Q&quot; &#39;S&#39;", "",
                       "", "12.50", "", "", "", "", "1979", "", "", "", ""}),
                cells({"3", "Am\xC3\xA9lie", "Audrey Tautou", "Jean-Pierre Jeunet", "", "two\r\nlines", "gift", "", "",
                       "", "", "", "", "", "", ""}),
            }));
  // tableRows drops the row's own tag, so the attribute is looked for here. It holds the number
  // 12.5, while the cell keeps the text 12.50; "gift" is no number and gets no attribute.
  EXPECT_NE(page.find("<tr data-value=\"12.5\"><td>1</td>\n"), std::string::npos) << "the value the totals read";
  EXPECT_NE(page.find("<tr><td>3</td>\n"), std::string::npos) << "a value that reads as nothing";
  // The title of entry 1 would raise this count if it reached the page unescaped.
  EXPECT_EQ(count(page, "<script"), 2u) << "the page's own two scripts alone";
  EXPECT_NE(page.find("<p class=\"lead\">2 entries, total value $12.50</p>"), std::string::npos);
  EXPECT_EQ(bars(page, "Entries by decade of JAHR"), std::vector<std::string>{"1970s: 1"});
  EXPECT_NE(page.find("1 entry has no year of four digits."), std::string::npos);
  EXPECT_EQ(page.find("Gone"), std::string::npos) << "a deleted entry is left out";
}

TEST(HtmlExport, TheSummaryRanksTheDirectorsAndTheTenMostValuableTapes) {
  WorkingDirectory directory;
  std::vector<StoredEntry> entries;
  for (int i = 1; i <= 12; ++i) {
    StoredEntry tape = entry("Tape " + std::to_string(i), "", i % 2 ? "Odd" : "Even");
    // The values run 1 to 11, then 11 again. The even tapes add up to 2+4+6+8+10+11 = 41, the odd
    // ones to 36, together 77.
    tape.fields[Field::Value] = std::to_string(i == 12 ? 11 : i);  // tapes 11 and 12 tie
    entries.push_back(tape);
  }
  entries.push_back(entry("Worthless", "", "Nobody"));
  storeEntries(catalog::CollectorLevel, entries);

  const std::string page = exportedPage();
  // Tapes that tie stand in entry order, 11 before 12. Ten places end at tape 3, so tapes 1 and 2
  // drop out.
  EXPECT_EQ(bars(page, "The 10 most valuable tapes"),
            (std::vector<std::string>{"Tape 11: $11.00", "Tape 12: $11.00", "Tape 10: $10.00", "Tape 9: $9.00",
                                      "Tape 8: $8.00", "Tape 7: $7.00", "Tape 6: $6.00", "Tape 5: $5.00",
                                      "Tape 4: $4.00", "Tape 3: $3.00"}));
  // Nobody directed a tape without a value and gets no bar, though that tape still counts among
  // the 13 entries.
  EXPECT_EQ(bars(page, "Value by DIRECTOR"), (std::vector<std::string>{"Even: $41.00", "Odd: $36.00"}));
  EXPECT_EQ(page.find("Entries by decade"), std::string::npos) << "COLLECTOR has no YEAR";
  EXPECT_EQ(tableRows(page).size(), 13u);
  EXPECT_NE(page.find("<p class=\"lead\">13 entries, total value $77.00</p>"), std::string::npos);
}

TEST(HtmlExport, AnEmptyCatalogueIsAPageWithoutRowsOrCharts) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {});
  const std::string page = exportedPage();
  EXPECT_TRUE(tableRows(page).empty());
  EXPECT_EQ(page.find("<figure>"), std::string::npos);
  EXPECT_NE(page.find("<p class=\"lead\">0 entries, total value $0.00</p>"), std::string::npos);
}

TEST(HtmlExport, GoesToTheOutputOrThroughALinkAsTheCsvDoes) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  CommandResult result = runUtilityCommand({"export", "--html"});
  EXPECT_EQ(result.status, 0) << result.err;
  // rfind from position 0 matches at the very start alone, so no message may come before the page
  // on the output.
  EXPECT_EQ(result.out.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
  EXPECT_EQ(tableRows(result.out).size(), 1u);

  fs::create_directory("site");
  // The stream is a temporary, closed at the end of the statement, so the old file is complete
  // before its permissions are set.
  std::ofstream("site/films.html") << "old";
  fs::permissions("site/films.html", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("site/films.html", "link.html");
  result = runUtilityCommand({"export", "--html", "link.html"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "1 entry exported to link.html.\n");
  // The export must replace what the link points to and leave the link itself; the file keeps its
  // permissions, and no .new file stays beside it.
  EXPECT_TRUE(fs::is_symlink("link.html"));
  EXPECT_EQ(tableRows(fileText("site/films.html")).size(), 1u);
  EXPECT_EQ(fs::status("site/films.html").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(fs::exists("site/films.html.new"));
}

TEST(HtmlExport, HtmlIsAnOptionOfExportAlone) {
  // The option is refused both with another command and with no command at all.
  for (const std::vector<std::string>& line : {std::vector<std::string>{"check", "--html"}, {"--html"}}) {
    try {
      utility::parseUtilityCommandLine(line);
      ADD_FAILURE() << line.front() << ": taken";
    } catch (const std::invalid_argument& refused) {
      EXPECT_STREQ(refused.what(), "--html goes with export");
    }
  }
  // The option may stand before its command, so it can be judged only once the whole line is read.
  EXPECT_TRUE(utility::parseUtilityCommandLine({"--html", "export", "page.html"}).html);
}

TEST(HtmlExport, TheMenuWritesAWebPageForANameEndingInHtml) {
  WorkingDirectory directory;
  storeEntries(catalog::CollectorLevel, {entry("Alien", "Weaver", "Scott")});
  // The 5 picks the export on the menu; the rest is the file name typed. Capitals in the ending
  // make no difference, and .HTM serves as well as .Html.
  const MenuRun run = runMenu("5films.HTM{Enter}");
  EXPECT_TRUE(run.shows("1 entry exported to films.HTM.")) << run.row(5);
  EXPECT_EQ(tableRows(fileText("films.HTM")).size(), 1u);
  EXPECT_FALSE(utility::namesWebPage("films.csv"));
  EXPECT_TRUE(utility::namesWebPage("Films.Html"));
}

}  // namespace
}  // namespace kornix::testing
