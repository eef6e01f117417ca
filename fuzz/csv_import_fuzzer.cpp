// Fuzzed CSV imported by kornix-utility's import into a catalogue of a level, with or without entries, with its
// indexes on or off (the first byte of the input says which; the rest is the CSV file). The import either
// refuses the file with its message and leaves every file as it was, or adds as many entries as it says, after
// which the catalogue is sound by kornix-utility's check (status words, counts, links, and indexes that hold
// exactly the keys of the entries).
#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "catalog/catalog_record.h"
#include "platform/drive_map.h"
#include "fuzz_files.h"
#include "state/settings_file.h"
#include "utility/check/catalog_check.h"
#include "utility/import/catalog_import.h"
#include "utility/reindex/reindex.h"
#include "utility/utility_catalog.h"
#include "utility/utility_error.h"

namespace {

using namespace kornix;

constexpr std::array<int, 4> Levels = {1, 3, 5, 0};
const platform::DriveMap Here;

std::map<std::string, fuzz::Bytes> filesHere() {
  std::map<std::string, fuzz::Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    files[entry.path().filename().string()] = fuzz::readFile(entry.path());
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fuzz::InEmptyScratchDirectory scratch;
  const std::uint8_t options = data[0];
  const int level = Levels[options & 3];
  const bool indexesOn = (options & 4) != 0;
  const bool entries = (options & 8) != 0;
  state::SettingsFile::open(state::SettingsFile::FileName).setIndexSwitch(indexesOn ? 1 : 0);
  if (entries || indexesOn)
    testing::storeEntries(level, {testing::entry("Alien", "Weaver", ""), testing::entry("Zulu", "Weaver", "")});
  if (indexesOn) utility::reindexCatalog(Here);
  fuzz::writeFile("IN.CSV", fuzz::Bytes(data + 1, data + size));
  const std::map<std::string, fuzz::Bytes> before = filesHere();
  const std::size_t recordsBefore =
      before.contains("VIDEOS.DAT") ? before.at("VIDEOS.DAT").size() / catalog::DatRecordLength : 0;

  utility::ImportResult result;
  try {
    result = utility::importCatalog(Here, "IN.CSV");
  } catch (const utility::UtilityError&) {
    fuzz::require(filesHere() == before);  // refused: nothing written, nothing left behind
    return 0;
  }
  const utility::CheckReport report = utility::checkCatalog(Here);
  fuzz::require(report.sound());
  fuzz::require(report.records == recordsBefore + result.entries);
  fuzz::require(result.entries == 0 || result.last - result.first + 1 == result.entries);
  return 0;
}
