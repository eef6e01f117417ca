#include "search/test_catalog.h"

#include <fstream>

#include "catalog/catalog_names.h"
#include "catalog/control_file.h"
#include "catalog/level.h"
#include "console/dos_path.h"
#include "console/record_file.h"
#include "support/scenario.h"
#include "utility/reindex.h"

namespace kornix::testing {

namespace {

const catalog::CatalogNames& names() {
  static const catalog::CatalogNames derived = catalog::deriveCatalogNames("VIDEOS.DAT");
  return derived;
}

void writePart(const std::string& file, std::size_t length, std::uint32_t entry, const console::Record& record) {
  console::RecordFile::open(file, length).write(entry, record);
}

}  // namespace

TestCatalog::TestCatalog(int level, int indexSwitch) : level_(level), indexSwitch_(indexSwitch) {}

std::uint32_t TestCatalog::add(const Fields& fields, int status) {
  catalog::CatalogRecord record;
  for (int f = 0; f < catalog::FieldCount; ++f) record.setField(static_cast<catalog::Field>(f), "");
  for (const auto& [field, text] : fields) record.setField(field, text);
  record.setStatus(status);
  record.setDa2Status(catalog::entrystatus::InUse);
  record.setDa3Status(catalog::entrystatus::InUse);
  ++count_;
  writePart(names().dataFile, catalog::DatRecordLength, count_, record.part(catalog::RecordPart::Dat));
  if (catalog::usesSecondFile(level_)) {
    writePart(names().secondFile, catalog::Da2RecordLength, count_, record.part(catalog::RecordPart::Da2));
  }
  if (catalog::usesThirdFile(level_)) {
    writePart(names().thirdFile, catalog::Da3RecordLength, count_, record.part(catalog::RecordPart::Da3));
  }
  return count_;
}

std::uint32_t TestCatalog::addNeverWritten() {
  ++count_;
  writePart(names().dataFile, catalog::DatRecordLength, count_, console::Record(catalog::DatRecordLength));
  return count_;
}

void TestCatalog::write(bool withIndexes) const {
  const std::vector<std::uint8_t> settings = settingsBytes(7, 0, "VIDEOS.DAT", indexSwitch_);
  std::ofstream("KORNIX.KXF", std::ios::binary)
      .write(reinterpret_cast<const char*>(settings.data()), static_cast<std::streamsize>(settings.size()));
  catalog::ControlFile control;
  control.open(names().controlFile);
  control.setLevel(level_);
  control.setEntryCount(count_);
  control.close();
  if (withIndexes) utility::reindexCatalog(console::DriveMap());
}

}  // namespace kornix::testing
