#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ndx/index_engine.h"
#include "ndx/tree_check.h"
#include "support/temporary_directory.h"

namespace kornix::ndx {
void PrintTo(const IndexEntry& entry, std::ostream* out);
}  // namespace kornix::ndx

namespace kornix::ndx::testing {

using Entry = IndexEntry;

// A directory of its own for one test, into which fixtures are copied.
class TempDir : public kornix::testing::TemporaryDirectory {
 public:
  // Copies `source` in as `name` (writable) and answers the copy's path.
  std::filesystem::path copy(const std::filesystem::path& source, const std::string& name) const;
};

std::filesystem::path fixtureDir();

// Where an engine in a test finds its files: every name in `directory`, or every name meaning `file`.
PathResolver namesIn(std::filesystem::path directory);
PathResolver everyNameTo(std::filesystem::path file);

// The entries of a fixture's .keys file (record, tab, key bytes per line).
std::vector<Entry> readKeysFile(const std::filesystem::path& file);

// Whether perl with XBase::Index is at hand.
bool perlReaderAvailable();
// The entries of `index` as Perl's XBase::Index reads them; numeric keys come back as Perl prints the numbers.
// Sets `failed` when the reader reported an error.
std::vector<Entry> readWithPerl(const std::filesystem::path& index, bool& failed);

// An 8-byte numeric key and the text Perl prints for it.
std::string numericKey(double value);
std::string perlNumber(double value);

// Every entry of an open index in key order, as the engine steps through them from the first.
std::vector<Entry> walkForwards(IndexEngine& engine, int handle);

// A character key of `length` bytes: `text` padded with blanks.
std::string paddedKey(std::string_view text, std::size_t length = 40);

// Every byte of `file`.
std::vector<char> bytesOf(const std::filesystem::path& file);

// Key number `i` of a run whose keys come out of order, so that adding them splits pages everywhere.
std::string keyNumber(int i);


}  // namespace kornix::ndx::testing
