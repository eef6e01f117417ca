/*
 * Gives tests their keys, file copies and name resolvers, and reads an index's entries by separate
 * routes whose results can be compared: stepping an open engine, parsing a keys file, or running a
 * Perl script through the shell. The last two share one parser for lines of record number, tab and
 * key. The Perl route carries keys as hexadecimal digits, decoded after parsing, so a tab or line
 * break in a key can't upset the line format.
 */
#include "ndx/ndx_test_support.h"

#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kornix::ndx {
// Stands in the namespace of IndexEntry, where GoogleTest finds it by argument-dependent lookup;
// record 7 prints as 7:"KEY".
void PrintTo(const IndexEntry& entry, std::ostream* out) { *out << entry.record << ":\"" << entry.key << '"'; }
}  // namespace kornix::ndx

namespace kornix::ndx::testing {
namespace fs = std::filesystem;
namespace {

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<Entry> parseEntries(const std::string& text) {
  std::vector<Entry> entries;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    // On a last line without a line break, `end` is npos and the substring simply runs to the end
    // of the text.
    const std::string line = text.substr(at, end - at);
    const std::size_t tab = line.find('\t');
    entries.push_back({line.substr(tab + 1), std::stoi(line.substr(0, tab))});
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return entries;
}

// A word for the shell that stands for `text` as it is, quotes in it included.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote can't be escaped inside single quotes, so it closes them, adds an escaped quote
  // and opens them again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The bytes of a text of hexadecimal digits, two to a byte.
std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace

fs::path TempDir::copy(const fs::path& source, const std::string& name) const {
  const fs::path target = path() / name;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing);
  // The copy takes over the permissions of its source, so one of a read-only fixture could not be
  // opened for writing without this.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  return target;
}

std::vector<Entry> walkForwards(IndexEngine& engine, int handle) {
  std::vector<Entry> entries;
  std::string key;
  std::int32_t record = 0;
  // Any status but Ok ends the walk, an error too, so callers compare the list with the entries
  // they expect.
  for (int mode = stepmode::First; engine.step(handle, key, record, mode) == status::Ok; mode = stepmode::Next) {
    entries.push_back({key, record});
  }
  return entries;
}

PathResolver namesIn(fs::path directory) {
  return [directory = std::move(directory)](const std::string& name, std::string& path) {
    path = (directory / name).string();
    return status::Ok;
  };
}

PathResolver everyNameTo(fs::path file) {
  return [file = std::move(file)](const std::string&, std::string& path) {
    path = file.string();
    return status::Ok;
  };
}

fs::path fixtureDir() { return fs::path(KORNIX_FIXTURE_DIR) / "ndx"; }

std::vector<Entry> readKeysFile(const fs::path& file) { return parseEntries(readFile(file)); }

bool perlReaderAvailable() { return std::system("perl -MXBase::Index -e 1 >/dev/null 2>&1") == 0; }

std::vector<Entry> readWithPerl(const fs::path& index, bool& failed) {
  const fs::path script = fs::path(__FILE__).parent_path() / "read_ndx.pl";
  const std::string command =
      "perl " + shellQuoted(script.string()) + " " + shellQuoted(index.string()) + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[65536];
  for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  // The exit status is known only once the pipe is closed, after its output has been read to the
  // end.
  failed = !pipe || ::pclose(pipe) != 0;
  std::vector<Entry> entries = parseEntries(output);
  for (Entry& entry : entries) entry.key = fromHex(entry.key);
  return entries;
}

std::string numericKey(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::string key(8, '\0');
  // Lowest byte first whatever the machine's own order: 1.0 gives six zero bytes, then F0 3F.
  for (std::size_t i = 0; i < 8; ++i) key[i] = static_cast<char>(bits >> (8 * i));
  return key;
}

std::string perlNumber(double value) {
  char text[64];
  // Perl prints numbers with 15 significant digits, so 0.1 + 0.2 reads 0.3 and 1.0 reads 1.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string paddedKey(std::string_view text, std::size_t length) {
  std::string key(text.substr(0, length));
  key.resize(length, ' ');
  return key;
}

std::vector<char> bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string keyNumber(int i) {
  char text[16];
  // 7919 shares no factor with 10000, so `i` from 0 to 9999 gives no key twice: 1 gives 7919, 2
  // gives 5838.
  std::snprintf(text, sizeof text, "Key %04d", (i * 7919) % 10000);  // out of order: splits everywhere
  return paddedKey(text);
}

}  // namespace kornix::ndx::testing
