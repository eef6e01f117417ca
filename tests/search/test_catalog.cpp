/*
 * Builds a small catalogue on disk for tests. Entries go into their record files as they are
 * added, while the count stays in memory until write() puts it into the control file, so write()
 * belongs after the last add.
 */
#include "search/test_catalog.h"

#include <fstream>

#include "form/form_catalog.h"
#include "platform/drive_map.h"
#include "support/scenario.h"
#include "utility/reindex/reindex.h"

namespace kornix::testing {

TestCatalog::TestCatalog(int level, int indexSwitch) : level_(level), indexSwitch_(indexSwitch) {}

std::uint32_t TestCatalog::add(const FieldTexts& fields, int status) {
  testing::Fields stored;
  // Gives every field an empty text first, so writeEntry also receives those the caller left out.
  for (int f = 0; f < catalog::FieldCount; ++f) stored[static_cast<catalog::Field>(f)] = "";
  for (const auto& [field, text] : fields) stored[field] = text;
  writeEntry(level_, ++count_, stored, status);
  return count_;
}

std::uint32_t TestCatalog::addNeverWritten() {
  ++count_;
  writeEntry(1, count_, {}, 0);
  return count_;
}

void TestCatalog::write(bool withIndexes) const {
  const std::vector<std::uint8_t> settings = settingsBytes(7, 0, "VIDEOS.DAT", indexSwitch_);
  std::ofstream("KORNIX.KXF", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(settings.data()), static_cast<std::streamsize>(settings.size()));
  writeControl(level_, count_);
  if (withIndexes) utility::reindexCatalog(platform::DriveMap());
}

}  // namespace kornix::testing
