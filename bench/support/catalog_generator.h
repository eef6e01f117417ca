#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "catalog/catalog_record.h"
#include "catalog/level.h"

namespace kornix::bench {

// A catalogue to generate for a benchmark.
struct CatalogShape {
  std::uint32_t entries = 1000;
  int level = catalog::ProfessionalLevel;  // as stored: 1, 3 or 5
  std::uint64_t seed = 1;
  double deletedShare = 0.02;  // entries marked deleted (status 9)
  double blankShare = 0.05;    // entries whose STAR(s) or DIRECTOR is left blank
  std::string dataFileName = "VIDEOS.DAT";
  bool indexSwitch = false;
};

// Entries with text of the kind a collector types: titles, names of stars, directors and producers, catalogue
// numbers, values, years, ratings, reviews. The same seed gives the same entries.
class EntryGenerator {
 public:
  explicit EntryGenerator(std::uint64_t seed, double blankShare = 0.05) : random_(seed), blankShare_(blankShare) {}

  // Every field of every level filled (the files of the level take what they hold).
  catalog::CatalogRecord next();

 private:
  std::string pick(const auto& words);
  std::string title();
  std::string person();
  std::string sentence(std::size_t width);
  bool chance(double share);

  std::mt19937_64 random_;
  double blankShare_;
};

// Writes the catalogue into `directory` as the catalogue program leaves it after typing the entries one after
// another into an empty directory: the settings file naming it, its control file (level, entry count, last
// entry), and the data files of its level with the entries linked in order, some marked deleted.
void generateCatalog(const std::filesystem::path& directory, const CatalogShape& shape);

// Makes `to` the catalogue of `from` (named VIDEOS.DAT) with its entries `times` over: the data files repeated,
// the control file's entry count and last entry set to match, the settings copied. The links of the copies
// point into the first copy, which no listing or rebuild follows.
void repeatCatalog(const std::filesystem::path& from, const std::filesystem::path& to, int times);

}  // namespace kornix::bench
