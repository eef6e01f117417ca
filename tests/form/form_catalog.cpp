/*
 * Builds and reads back catalogue files for the form tests, so that a test can set up a state, run
 * the program and inspect the result. Files are opened by bare name in the current directory,
 * which the test must have prepared. The writers and readers share one layout of control and entry
 * records, so a changed offset has to be changed on both sides.
 */
#include "form/form_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "catalog/level.h"
#include "ndx/bulk_build.h"
#include "ndx/index_engine.h"
#include "platform/record_file.h"
#include "support/index_entries.h"
#include "support/scenario.h"

namespace kornix::testing {

namespace {

constexpr const char* IndexNames[] = {"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"};

void writeSettings(int indexSwitch) {
  const std::vector<std::uint8_t> bytes = settingsBytes(7, 0, "", indexSwitch);
  std::ofstream("KORNIX.KXF", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Removing a file that does not exist is no error, so this may be called whichever files a level
// has created. Settings and indexes stay.
void forgetCatalogue() {
  for (const char* name : {"VIDEOS.DAT", "VIDEOS.DA2", "VIDEOS.DA3", "VIDEOS.KXR"}) std::filesystem::remove(name);
}

void writeControl(int level, double entryCount, float lastEntry) {
  platform::RecordFile control = platform::RecordFile::open("VIDEOS.KXR", 14);
  // Reads the record before changing it, so that bytes outside the level and the count keep their
  // values.
  platform::Record counts = control.read(1);
  counts.setInteger(0, static_cast<std::int16_t>(level));
  counts.setDoublePrecision(2, entryCount);
  control.write(1, counts);
  // With a last entry of 0, record 5 is left as it is and an earlier value is not cleared.
  if (lastEntry > 0) {
    platform::Record last = control.read(5);
    last.setSingle(2, lastEntry);
    last.setText(6, 4, "    ");
    control.write(5, last);
  }
}

void writeEntry(int level, std::uint32_t entry, const Fields& fields, int status) {
  // Starts from a new record, so writing an entry again drops the fields of its earlier version.
  catalog::CatalogRecord record;
  for (const auto& [field, text] : fields) record.setField(field, text);
  record.setStatus(status);
  platform::RecordFile::open("VIDEOS.DAT", catalog::DatRecordLength)
      .write(entry, record.part(catalog::RecordPart::Dat));
  // The status argument goes into the DAT part alone; the other two parts get a fixed 2, and only
  // at levels that use their files.
  if (catalog::usesSecondFile(level)) {
    record.setDa2Status(2);
    platform::RecordFile::open("VIDEOS.DA2", catalog::Da2RecordLength)
        .write(entry, record.part(catalog::RecordPart::Da2));
  }
  if (catalog::usesThirdFile(level)) {
    record.setDa3Status(2);
    platform::RecordFile::open("VIDEOS.DA3", catalog::Da3RecordLength)
        .write(entry, record.part(catalog::RecordPart::Da3));
  }
}

catalog::CatalogRecord readEntry(std::uint32_t entry) {
  catalog::CatalogRecord record;
  record.setPart(catalog::RecordPart::Dat,
                 platform::RecordFile::open("VIDEOS.DAT", catalog::DatRecordLength).read(entry));
  record.setPart(catalog::RecordPart::Da2,
                 platform::RecordFile::open("VIDEOS.DA2", catalog::Da2RecordLength).read(entry));
  record.setPart(catalog::RecordPart::Da3,
                 platform::RecordFile::open("VIDEOS.DA3", catalog::Da3RecordLength).read(entry));
  return record;
}

ControlRecords readControl() {
  platform::RecordFile control = platform::RecordFile::open("VIDEOS.KXR", 14);
  const platform::Record counts = control.read(1);
  const platform::Record last = control.read(5);
  return {counts.integer(0), counts.doublePrecision(2), last.single(2), last.text(6, 4)};
}

void makeIndexes(bool unique) {
  for (const char* name : IndexNames) {
    // No key is added before finish, so the indexes start empty. A failed ASSERT_EQ returns from
    // this function only: the settings are then not written and the calling test runs on.
    ndx::BulkBuilder builder(name, {40, 0, unique, "TITLE"});
    ASSERT_EQ(builder.finish(), ndx::status::Ok) << name;
  }
  writeSettings(1);
}

IndexEntries indexEntries(int member) {
  // Calls the overload that takes a directory and a name. Members count from 1, and eight
  // characters drop the extension: 2 gives VIDEOS02.
  return indexEntries(std::filesystem::current_path(), std::string(IndexNames[member - 1]).substr(0, 8));
}

std::string padded(const std::string& text, std::size_t width) {
  std::string result = text;
  // Also cuts a text longer than the width, as a field of fixed length would.
  result.resize(width, ' ');
  return result;
}

}  // namespace kornix::testing
