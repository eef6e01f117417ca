/*
 * Makes the catalogues that the benchmarks run on, either from random text or by repeating one
 * that exists. generateCatalog writes the settings and control files first, then draws one record
 * after another from EntryGenerator and splits each over the data files of the level. The text
 * helpers share one random engine, so the entries depend on the order and number of draws as well
 * as on the seed. repeatCatalog draws nothing: it joins copies of the data files end to end and
 * then corrects the counts in the copied control file.
 */
#include "support/catalog_generator.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "catalog/control_file.h"
#include "state/settings_file.h"

namespace kornix::bench {

namespace {

using catalog::Field;

// The length and order of these lists are part of what a seed means: adding, removing or moving a
// word changes the generated entries, and so the figures measured on them.
constexpr std::array<std::string_view, 40> TitleWords = {
    "Silent", "River", "Night", "Return", "Iron", "Mask", "Desert", "Storm", "Last", "Train", "Golden", "City",
    "Shadow", "Empire", "Lost", "Island", "Red", "Planet", "Midnight", "Express", "Dark", "Crystal", "Love", "Story",
    "Wild", "Bunch", "Secret", "Garden", "Winter", "Heart", "Black", "Castle", "Great", "Escape", "Blue", "Velvet",
    "Broken", "Arrow", "Paper", "Moon"};
constexpr std::array<std::string_view, 32> FirstNames = {
    "James", "Mary", "John", "Grace", "Robert", "Bette", "Michael", "Ingrid", "William", "Audrey", "David", "Sophia",
    "Richard", "Greta", "Charles", "Marilyn", "Joseph", "Vivien", "Thomas", "Katharine", "Henry", "Lauren", "Orson",
    "Rita", "Cary", "Ava", "Humphrey", "Judy", "Akira", "Catherine", "Marcello", "Liv"};
constexpr std::array<std::string_view, 32> LastNames = {
    "Stewart", "Kelly", "Wayne", "Davis", "Mitchum", "Bergman", "Caine", "Hepburn", "Holden", "Loren", "Niven",
    "Garbo", "Burton", "Monroe", "Laughton", "Leigh", "Cotten", "Bacall", "Fonda", "Hayworth", "Welles", "Gardner",
    "Grant", "Garland", "Bogart", "Kurosawa", "Deneuve", "Mastroianni", "Ullmann", "Scott", "Lean", "Ford"};
constexpr std::array<std::string_view, 8> Media = {"VHS", "BETA", "V2000", "LASER", "DVD", "8MM", "16MM", "SVHS"};
constexpr std::array<std::string_view, 6> Ratings = {"G", "PG", "PG-13", "R", "****", "***"};
// Each word must start with a lower-case letter, since sentence() capitalises the first one by
// arithmetic. The longest has 8 letters, which the margin in sentence() relies on.
constexpr std::array<std::string_view, 24> ReviewWords = {
    "a", "gripping", "tale", "of", "the", "old", "west", "with", "fine", "acting", "and", "music", "slow", "start",
    "but", "worth", "it", "classic", "print", "faded", "colour", "sharp", "sound", "poor"};
constexpr std::array<std::string_view, 8> Studios = {"MGM",           "Paramount Pictures", "Warner Bros.",
                                                     "Universal",     "Ealing Studios",     "Toho",
                                                     "Gaumont",       "Columbia Pictures"};
// Five of the eight are blank, so about 5 titles in 8 get no suffix. The space belongs to the
// suffix, so a blank one leaves no trailing space.
constexpr std::array<std::string_view, 8> Roman = {"", "", "", "", "", " II", " III", " 2"};

}  // namespace

// The draw lies in [0, 1), so a share of 0 is never met and a share of 1 always is; a number is
// drawn in either case.
bool EntryGenerator::chance(double share) { return std::uniform_real_distribution<double>(0, 1)(random_) < share; }

// Both bounds of the distribution are inclusive, hence size - 1; the list must not be empty.
std::string EntryGenerator::pick(const auto& words) {
  return std::string(words[std::uniform_int_distribution<std::size_t>(0, words.size() - 1)(random_)]);
}

std::string EntryGenerator::title() {
  std::string text = chance(0.3) ? "The " : "";
  text += pick(TitleWords) + " " + pick(TitleWords);
  if (chance(0.25)) text += " of the " + pick(TitleWords);
  return text + pick(Roman);
}

std::string EntryGenerator::person() { return pick(FirstNames) + " " + pick(LastNames); }

// Needs a width of at least 12, because the subtraction is unsigned and would wrap. For 60, words
// are added while the text is under 48 characters: at most 47, plus a space and 8 letters, plus
// the full stop, makes 57, so the result stays within the width.
std::string EntryGenerator::sentence(std::size_t width) {
  std::string text = pick(ReviewWords);
  text[0] = static_cast<char>(text[0] - 'a' + 'A');
  while (text.size() < width - 12) text += " " + pick(ReviewWords);
  return text + ".";
}

catalog::CatalogRecord EntryGenerator::next() {
  auto number = [this](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); };
  catalog::CatalogRecord record;
  record.setField(Field::Title, title());
  // Blankness is drawn separately for STAR(s) and DIRECTOR, so at a share of 0.05 about 9.75% of
  // entries lack at least one of them. A blank field also skips the draws for its names, which
  // shifts the text that follows.
  record.setField(Field::Stars, chance(blankShare_) ? "" : person() + (chance(0.4) ? ", " + person() : ""));
  record.setField(Field::Director, chance(blankShare_) ? "" : person());
  record.setField(Field::CatalogNo, pick(Media) + "-" + std::to_string(number(10000, 99999)));
  record.setField(Field::Renamable1, chance(0.3) ? "Boxed set, widescreen" : "");
  // The second number starts at 10 so that there are two decimals without padding, as in 7.45.
  record.setField(Field::Value, std::to_string(number(1, 99)) + "." + std::to_string(number(10, 99)));
  record.setField(Field::Renamable2, person());
  record.setField(Field::Renamable3, person());
  record.setField(Field::Renamable4, chance(0.5) ? "Recorded from television" : "");
  record.setField(Field::Renamable5, pick(Media));
  record.setField(Field::Renamable6, std::to_string(number(1925, 1999)));
  record.setField(Field::Renamable7, pick(Ratings));
  record.setField(Field::Renamable8, sentence(60));
  record.setField(Field::Renamable9, chance(0.5) ? sentence(60) : "");
  record.setField(Field::Renamable10, chance(0.2) ? sentence(60) : "");
  record.setField(Field::Studio, pick(Studios));
  record.setField(Field::Soundtrack, person());
  record.setField(Field::Screenplay, person());
  record.setField(Field::Comment, chance(0.3) ? "Lent to a friend" : "");
  record.setField(Field::Time, std::to_string(number(1, 3)) + "h " + std::to_string(number(0, 59)) + "m");
  record.setField(Field::Renamable11, "A" + std::to_string(number(10, 99)));
  return record;
}

void generateCatalog(const std::filesystem::path& directory, const CatalogShape& shape) {
  std::filesystem::create_directories(directory);
  // Cuts at the first dot: VIDEOS.DAT gives VIDEOS. A name without a dot is kept whole.
  const std::string base = shape.dataFileName.substr(0, shape.dataFileName.find('.'));
  {
    auto settings = state::SettingsFile::open((directory / state::SettingsFile::FileName).string());
    settings.setColours({7, 0});
    settings.setDataFileName(shape.dataFileName);
    settings.setIndexSwitch(shape.indexSwitch ? 1 : 0);
  }
  {
    catalog::ControlFile control;
    control.open((directory / (base + ".KXR")).string());
    control.setLevel(shape.level);
    control.setEntryCount(shape.entries);
    // Entries are numbered from 1, so the last entry equals the count. With 0 entries both are 0
    // and the data files are created empty.
    control.setLastEntry(shape.entries);
  }
  std::ofstream dat(directory / (base + ".DAT"), std::ios::binary | std::ios::trunc);
  std::ofstream da2;
  std::ofstream da3;
  if (catalog::usesSecondFile(shape.level)) da2.open(directory / (base + ".DA2"), std::ios::binary | std::ios::trunc);
  if (catalog::usesThirdFile(shape.level)) da3.open(directory / (base + ".DA3"), std::ios::binary | std::ios::trunc);
  // Skips a file that the level doesn't use, so the loop below can hand over all three parts at
  // any level.
  auto put = [](std::ofstream& out, const platform::Record& record) {
    if (out.is_open()) out.write(reinterpret_cast<const char*>(record.bytes().data()), static_cast<std::streamsize>(record.size()));
  };

  EntryGenerator generator(shape.seed, shape.blankShare);
  // A separate engine keeps deletion apart from the text: changing deletedShare leaves the fields
  // as they were. One draw is made per entry, so a larger share deletes the same entries and more.
  std::mt19937_64 statuses(shape.seed ^ 0x5bd1e995);
  for (std::uint32_t entry = 1; entry <= shape.entries; ++entry) {
    catalog::CatalogRecord record = generator.next();
    // Linked as the new-entry form links them: each behind the one before, the last pointing to itself.
    record.setPreviousEntry(entry == 1 ? 1 : entry - 1);
    // The first entry is its own previous one: three entries get the previous/next pairs 1/2, 1/3
    // and 2/3.
    record.setNextEntry(entry == shape.entries ? entry : entry + 1);
    const bool deleted = std::uniform_real_distribution<double>(0, 1)(statuses) < shape.deletedShare;
    record.setStatus(deleted ? catalog::entrystatus::Deleted : catalog::entrystatus::InUse);
    // Deletion is marked in the DAT part alone; the other two parts stay in use even for a deleted
    // entry.
    record.setDa2Status(catalog::entrystatus::InUse);
    record.setDa3Status(catalog::entrystatus::InUse);
    put(dat, record.part(catalog::RecordPart::Dat));
    put(da2, record.part(catalog::RecordPart::Da2));
    put(da3, record.part(catalog::RecordPart::Da3));
  }
  for (std::ofstream* out : {&dat, &da2, &da3}) {
    if (!out->is_open()) continue;
    // Closing comes before the test because it flushes the buffer, and a full disk may show only
    // then. Unopened streams are passed over above, as closing one would itself set the fail bit.
    out->close();
    if (out->fail()) throw std::runtime_error("generating the catalogue in " + directory.string() + " failed");
  }
}

void repeatCatalog(const std::filesystem::path& from, const std::filesystem::path& to, int times) {
  namespace fs = std::filesystem;
  fs::create_directories(to);
  fs::copy_file(from / state::SettingsFile::FileName, to / state::SettingsFile::FileName,
                fs::copy_options::overwrite_existing);
  fs::copy_file(from / "VIDEOS.KXR", to / "VIDEOS.KXR", fs::copy_options::overwrite_existing);
  std::uint64_t entries = 0;
  std::vector<char> block(1 << 20);
  for (const char* name : {"VIDEOS.DAT", "VIDEOS.DA2", "VIDEOS.DA3"}) {
    if (!fs::exists(from / name)) continue;
    std::ofstream out(to / name, std::ios::binary | std::ios::trunc);
    for (int copy = 0; copy < times; ++copy) {
      std::ifstream in(from / name, std::ios::binary);
      // The last, short read fails but still delivers bytes, so gcount is tested too; without it
      // the tail of the file would be lost. A file of 2.5 blocks takes two full reads, one of half
      // a block and one of nothing, which ends the loop.
      while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        out.write(block.data(), in.gcount());
      }
    }
    out.close();
    if (out.fail()) throw std::runtime_error("repeating the catalogue into " + to.string() + " failed");
    // The division runs first and yields whole records of one copy: 1,000 records repeated 3 times
    // give 3,000.
    if (std::string_view(name) == "VIDEOS.DAT") entries = fs::file_size(from / name) / catalog::DatRecordLength * times;
  }
  catalog::ControlFile control;
  // Must follow the copying of the control file above, which would otherwise overwrite these
  // counts with those of a single copy.
  control.open((to / "VIDEOS.KXR").string());
  control.setEntryCount(static_cast<double>(entries));
  control.setLastEntry(static_cast<float>(entries));
}

}  // namespace kornix::bench
