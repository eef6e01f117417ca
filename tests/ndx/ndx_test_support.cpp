#include "ndx/ndx_test_support.h"

#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

namespace kornix::ndx::testing {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t Page = 512;

std::uint32_t u32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}
std::uint16_t u16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

double numberOf(std::string_view key) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(key[static_cast<std::size_t>(i)]);
  return std::bit_cast<double>(bits);
}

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
    const std::string line = text.substr(at, end - at);
    const std::size_t tab = line.find('\t');
    entries.push_back({line.substr(tab + 1), std::stoi(line.substr(0, tab))});
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return entries;
}

}  // namespace

void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.record << ":\"" << entry.key << '"'; }

fs::path TempDir::copy(const fs::path& source, const std::string& name) const {
  const fs::path target = path() / name;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  return target;
}

std::vector<Entry> walkForwards(IndexEngine& engine, int handle) {
  std::vector<Entry> entries;
  std::string key;
  std::int32_t record = 0;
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
  const std::string command = "perl '" + script.string() + "' '" + index.string() + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[65536];
  for (std::size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  failed = !pipe || ::pclose(pipe) != 0;
  return parseEntries(output);
}

std::string numericKey(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::string key(8, '\0');
  for (std::size_t i = 0; i < 8; ++i) key[i] = static_cast<char>(bits >> (8 * i));
  return key;
}

std::string perlNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string paddedKey(std::string_view text, std::size_t length) {
  std::string key(text.substr(0, length));
  key.resize(length, ' ');
  return key;
}

TreeCheck checkTree(const fs::path& index) {
  TreeCheck check;
  const std::string file = readFile(index);
  auto problem = [&](const std::string& text) { check.problems.push_back(text); };
  if (file.size() < 2 * Page || file.size() % Page != 0) {
    problem("file size " + std::to_string(file.size()) + " is not a whole number of pages");
    return check;
  }
  const std::uint32_t root = u32(file, 0);
  const std::uint32_t total = u32(file, 4);
  const std::size_t keyLength = u16(file, 12);
  const int keysPerPage = u16(file, 14);
  const bool numeric = u16(file, 16) == 1;
  const std::size_t group = u16(file, 18);
  if (total * Page != file.size()) problem("total pages " + std::to_string(total) + " disagrees with the size");
  if (group != (keyLength + 8 + 3) / 4 * 4 || u16(file, 20) != 0 || file[22] != 0) problem("bad group length");
  if (root < 1 || root >= total) {
    problem("root outside the file");
    return check;
  }
  auto less = [&](std::string_view a, std::string_view b) {
    return numeric ? numberOf(a) < numberOf(b) : a < b;
  };
  std::set<std::uint32_t> seen;
  std::optional<int> leafDepth;
  // Walks the subtree of `page`; answers its largest key.
  std::function<std::string(std::uint32_t, int)> walk = [&](std::uint32_t page, int depth) -> std::string {
    const std::string where = "page " + std::to_string(page) + ": ";
    if (page < 1 || page >= total || !seen.insert(page).second) {
      problem(where + "child outside the file or met twice");
      return {};
    }
    const std::size_t base = page * Page;
    const int count = static_cast<int>(u32(file, base));
    auto entry = [&](int i) { return base + 4 + static_cast<std::size_t>(i) * group; };
    auto key = [&](int i) { return file.substr(entry(i) + 8, keyLength); };
    const bool leaf = u32(file, entry(0)) == 0;
    if (leaf) {
      if (leafDepth && *leafDepth != depth) problem(where + "leaf at another depth");
      leafDepth = depth;
      if (count > keysPerPage || (count < 1 && page != root)) problem(where + "leaf key count " + std::to_string(count));
      for (int i = 0; i < count && i <= keysPerPage; ++i) {
        if (u32(file, entry(i)) != 0) problem(where + "child in a leaf");
        if (!check.entries.empty() && less(key(i), check.entries.back().key)) problem(where + "keys out of order");
        check.entries.push_back({key(i), static_cast<std::int32_t>(u32(file, entry(i) + 4))});
      }
      return count > 0 ? key(std::min(count, keysPerPage) - 1) : std::string{};
    }
    if (count < 1 || count > keysPerPage - 1) {
      problem(where + "interior key count " + std::to_string(count));
      if (count < 0 || count > keysPerPage) return {};
    }
    std::string largest;
    for (int i = 0; i <= count; ++i) {
      largest = walk(u32(file, entry(i)), depth + 1);
      if (i == count) break;
      if (u32(file, entry(i) + 4) != 0) problem(where + "record number in an interior entry");
      if (largest != key(i)) problem(where + "separator " + std::to_string(i) + " is not its subtree's largest key");
    }
    return largest;
  };
  walk(root, 0);
  check.height = leafDepth ? *leafDepth + 1 : 0;
  return check;
}

}  // namespace kornix::ndx::testing
