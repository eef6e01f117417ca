// The catalogue's files of fuzzed bytes (KORNIX.KXF, and the KXR, DAT, DA2 and DA3 of a catalogue) read
// through SettingsFile, ControlFile, DataFiles and CatalogRecord as start-up and the screens read them, then
// changed through their read-change-write operations: nothing may crash, and a change may touch only the
// bytes of the fields it names.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <filesystem>

#include "catalog/catalog_names.h"
#include "catalog/catalog_record.h"
#include "catalog/control_file.h"
#include "catalog/data_files.h"
#include "platform/drive_map.h"
#include "platform/platform_error.h"
#include "fuzz_files.h"
#include "index/index_set.h"
#include "state/settings_file.h"

namespace {

using namespace kornix;
using fuzz::Bytes;

constexpr std::uint32_t MostEntriesRead = 64;

// The file's bytes after a change of `width` bytes at `offset` of record `number` must be those before it,
// zero bytes where the record lay beyond the end.
void requireOnlyFieldChanged(const Bytes& before, const Bytes& after, std::size_t recordLength,
                             std::uint32_t number, std::size_t offset, std::size_t width) {
  const std::size_t start = (number - 1) * recordLength;
  fuzz::require(after.size() == std::max(before.size(), start + recordLength));
  for (std::size_t at = 0; at < after.size(); ++at) {
    if (at >= start + offset && at < start + offset + width) continue;
    fuzz::require(after[at] == (at < before.size() ? before[at] : 0));
  }
}

// Runs `change` and checks that it touched only the field named. A file unlike its kind (not whole records, a
// control file of more records than it has) is only read: the change is refused and the file keeps every byte.
template <typename Change>
void changeOnly(const std::filesystem::path& file, std::size_t recordLength, std::uint32_t number,
                std::size_t offset, std::size_t width, Change change) {
  const Bytes before = fuzz::readFile(file);
  try {
    change();
  } catch (const platform::PlatformError& error) {
    fuzz::require(error.code() == platform::errorcode::PathFileAccess);
    fuzz::require(fuzz::readFile(file) == before);
    return;
  }
  requireOnlyFieldChanged(before, fuzz::readFile(file), recordLength, number, offset, width);
}

void readSettings() {
  const std::filesystem::path path = state::SettingsFile::FileName;
  state::SettingsFile settings = state::SettingsFile::open(path.string());
  (void)settings.colours();
  (void)settings.indexSwitch();
  (void)settings.launchMarker();
  const std::string name = state::dataFileNameInUse(settings.dataFileName());
  (void)index::indexNamesFor(name);
  try {
    (void)catalog::deriveCatalogNames(name);
  } catch (const platform::PlatformError& error) {
    // A name with a number in it, or one that leads out of the catalogue's directory.
    fuzz::require(error.code() == platform::errorcode::IllegalFunctionCall ||
                  error.code() == platform::errorcode::BadFileName);
  }
  // Start-up writes 0 as the launch marker (offset 18 of record 2).
  changeOnly(path, state::SettingsFile::RecordLength, 2, 18, 2, [&] { settings.setLaunchMarker(0); });
}

int readControl(catalog::ControlFile& control, const std::filesystem::path& path) {
  control.open(path.string());
  const int level = control.level();
  (void)control.entryCount();
  (void)control.lastEntry();
  const catalog::LabelTable labels = control.labels();
  for (int field = 1; field <= catalog::LabelTable::Count; ++field) {
    fuzz::require(labels.label(field).size() == catalog::LabelTable::width(field));
  }
  changeOnly(path, catalog::ControlFile::RecordLength, 1, 0, 2, [&] { control.setLevel(level); });
  return level;
}

void readEntries(catalog::DataFiles& files, const catalog::CatalogNames& names) {
  const std::uint32_t last = std::min(files.recordCount() + 1, MostEntriesRead);
  for (std::uint32_t entry = 1; entry <= last; ++entry) {
    const catalog::CatalogRecord record = files.read(entry);
    for (int field = 0; field < catalog::FieldCount; ++field) {
      const auto which = static_cast<catalog::Field>(field);
      fuzz::require(record.field(which).size() == catalog::fieldLocation(which).width);
    }
    (void)record.status();
    (void)catalog::recordNumberOf(record.nextEntry());
    (void)catalog::recordNumberOf(record.previousEntry());
  }
  fuzz::require(files.firstFree(1) >= 1);
  // Marking deleted and back changes the status word (offset 187) only.
  const std::uint32_t entry = std::max<std::uint32_t>(1, files.recordCount());
  changeOnly(names.dataFile, catalog::DatRecordLength, entry, 187, 2, [&] {
    files.toggleDeleted(entry);
    files.toggleDeleted(entry);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::InEmptyScratchDirectory scratch;
  FuzzedDataProvider input(data, size);
  const char* names[] = {state::SettingsFile::FileName, "VIDEOS.KXR", "VIDEOS.DAT", "VIDEOS.DA2", "VIDEOS.DA3"};
  std::size_t lengths[std::size(names)];
  for (std::size_t& length : lengths) length = input.ConsumeIntegralInRange<std::size_t>(0, 2048);
  for (std::size_t i = 0; i < std::size(names); ++i) {
    fuzz::writeFile(names[i], input.ConsumeBytes<std::uint8_t>(lengths[i]));
  }

  readSettings();
  catalog::ControlFile control;
  const int level = readControl(control, "VIDEOS.KXR");
  const catalog::CatalogNames catalogNames = catalog::deriveCatalogNames("VIDEOS.DAT");
  catalog::DataFiles files;
  files.open(catalogNames, level, platform::DriveMap{});
  readEntries(files, catalogNames);
  return 0;
}
