// A journal of fuzzed bytes left beside a catalogue and put back as every program plays one back: either
// as bytes whole, or (the first byte odd) built by the journal's own layout from fuzzed records with sound
// checks, or as a first flush writes it (a summary of fuzzed records and the bytes they keep, perhaps torn), so
// that what the records name and claim is tried past their checks. Nothing may crash; no file but the
// catalogue's own (an index kept aside among them) is ever written, renamed or removed, the data file never
// removed nor made longer; a journal refused leaves every file as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/catalog_names.h"
#include "platform/drive_map.h"
#include "platform/platform_error.h"
#include "store/catalog_journal.h"
#include "store/journal_format.h"
#include "store/journal_refused.h"
#include "fuzz_files.h"

namespace {

using namespace kornix;
using fuzz::Bytes;
namespace journal = store::journal;

const std::vector<std::string> IndexFiles{"VIDEOS01.NDX", "VIDEOS02.NDX", "VIDEOS03.NDX"};
const char* const Names[] = {"VIDEOS.DAT", "VIDEOS.DA2",        "videos.kxr",  "VIDEOS01.NDX", "VIDEOS01.NDX.kept",
                             "KORNIX.KXF", "VIDEOS.KXJ",        "NOTES.TXT",   "../outside/VICTIM", "/tmp/VICTIM",
                             "VIDEOS.DAT/"};

std::string fuzzedName(FuzzedDataProvider& input) {
  return input.ConsumeBool() ? std::string(input.PickValueInArray(Names))
                             : input.ConsumeRandomLengthString(journal::LongestName);
}

// A journal as its first flush writes it: the header with a summary of its records and the bytes they keep
// behind it, fewer of them perhaps than the summary says, as a power cut during that flush may leave them.
Bytes summarisedJournal(FuzzedDataProvider& input) {
  constexpr journal::Kind Kinds[] = {journal::Kind::Size, journal::Kind::Bytes, journal::Kind::Absent,
                                     journal::Kind::Original};
  std::vector<journal::SummaryEntry> entries;
  Bytes kept;
  const auto records = input.ConsumeIntegralInRange<std::uint32_t>(1, 8);
  for (std::uint32_t n = 0; n < records; ++n) {
    const journal::Kind kind = input.PickValueInArray(Kinds);
    const std::string name = fuzzedName(input);
    if (name.empty()) continue;
    const std::uint64_t offset = input.ConsumeIntegralInRange<std::uint64_t>(0, 4096);
    const Bytes data =
        kind == journal::Kind::Bytes ? input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 300)) : Bytes{};
    const std::uint32_t check = input.ConsumeBool() ? journal::crc32(0, data) : input.ConsumeIntegral<std::uint32_t>();
    entries.push_back({.kind = kind, .name = name, .offset = offset, .length = data.size(), .keptCheck = check});
    kept.insert(kept.end(), data.begin(), data.end());
  }
  Bytes bytes;
  try {
    bytes = journal::encodeHeader({.state = journal::State::Live,
                                   .records = static_cast<std::uint32_t>(entries.size()),
                                   .salt = {1, 2, 3, 4, 5, 6, 7, 8},
                                   .writtenWithRecords = true,
                                   .summary = entries});
  } catch (const std::length_error&) {
    return {};
  }
  kept.resize(input.ConsumeIntegralInRange<std::size_t>(0, kept.size()));
  bytes.insert(bytes.end(), kept.begin(), kept.end());
  return bytes;
}

Bytes builtJournal(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return summarisedJournal(input);
  const journal::Salt salt{1, 2, 3, 4, 5, 6, 7, 8};
  const auto records = input.ConsumeIntegralInRange<std::uint32_t>(0, 8);
  const auto counted = input.ConsumeIntegralInRange<std::uint32_t>(0, records + 1);
  const auto state = input.ConsumeBool() ? journal::State::Live : journal::State::Ended;
  const auto header = journal::encodeHeader({.state = state, .records = counted, .salt = salt});
  Bytes bytes(header.begin(), header.end());
  for (std::uint32_t n = 0; n < records; ++n) {
    constexpr journal::Kind Kinds[] = {journal::Kind::Size, journal::Kind::Bytes, journal::Kind::Absent,
                                       journal::Kind::Original};
    const journal::Kind kind = input.PickValueInArray(Kinds);
    const std::string name = fuzzedName(input);
    if (name.empty()) continue;
    const std::uint64_t offset = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::uint64_t>(0, 4096)
                                                     : input.ConsumeIntegral<std::uint64_t>();
    const Bytes data =
        kind == journal::Kind::Bytes ? input.ConsumeBytes<std::uint8_t>(input.ConsumeIntegralInRange(0, 600)) : Bytes{};
    const auto head = journal::encodeRecordHead({.kind = kind,
                                                 .nameLength = static_cast<std::uint8_t>(name.size()),
                                                 .number = n,
                                                 .offset = offset,
                                                 .length = data.size()});
    Bytes record(head.begin(), head.end());
    record.insert(record.end(), name.begin(), name.end());
    journal::RecordCheck headCheck(salt);
    headCheck.add(record);
    journal::putLittleEndian(record, headCheck.value());
    record.insert(record.end(), data.begin(), data.end());
    journal::RecordCheck check(salt);
    check.add(record);
    journal::putLittleEndian(record, check.value());
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

std::map<std::string, Bytes> filesOf(const std::filesystem::path& directory) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(directory).string()] = fuzz::readFile(entry.path());
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::InEmptyScratchDirectory scratch;
  FuzzedDataProvider input(data, size);
  const bool built = input.ConsumeBool();
  fuzz::writeFile("VIDEOS.DAT", Bytes(3 * 200, 'd'));
  fuzz::writeFile("VIDEOS.KXR", Bytes(15 * 14, 'k'));
  fuzz::writeFile("VIDEOS01.NDX", Bytes(1024, 'i'));
  fuzz::writeFile("VIDEOS01.NDX.kept", Bytes(512, 'o'));  // an index an import kept aside
  fuzz::writeFile("NOTES.TXT", Bytes(16, 'n'));
  std::filesystem::create_directory("outside");
  fuzz::writeFile("outside/VICTIM", Bytes(16, 'v'));
  fuzz::writeFile("VIDEOS.KXJ", built ? builtJournal(input) : input.ConsumeRemainingBytes<std::uint8_t>());
  const std::map<std::string, Bytes> before = filesOf(".");

  bool refused = false;
  try {
    store::putBackLeftoverChange(catalog::deriveCatalogNames("VIDEOS.DAT"), platform::DriveMap{}, IndexFiles);
  } catch (const store::JournalRefused&) {
    refused = true;
  } catch (const platform::PlatformError&) {
  }
  const std::map<std::string, Bytes> after = filesOf(".");
  if (refused) fuzz::require(after == before);
  for (const char* untouched : {"NOTES.TXT", "outside/VICTIM"})
    fuzz::require(after.at(untouched) == before.at(untouched));
  fuzz::require(after.at("VIDEOS.DAT").size() <= before.at("VIDEOS.DAT").size());
  for (const auto& [name, bytes] : after) {
    fuzz::require(before.contains(name) || name == "VIDEOS.KXJ.STALE");
  }
  return 0;
}
