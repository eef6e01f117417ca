#include "catalog/catalog_names.h"

#include <algorithm>
#include <optional>

#include "platform/platform_error.h"
#include "text/blank_trim.h"

namespace kornix::catalog {
namespace {

constexpr std::size_t StoredNameLength = 14;
constexpr std::size_t ExtensionLength = 3;
constexpr unsigned char HighestUsableCode = 128;

struct NameScan {
  bool unusable = false;
  std::optional<std::size_t> dot;  // index of the first "."
};

// Looks at the stored name's characters in turn until the first "." or an unusable character.
NameScan scanName(std::string_view name) {
  const std::size_t end = std::min(name.size(), StoredNameLength);
  for (std::size_t i = 0; i < end; ++i) {
    if (static_cast<unsigned char>(name[i]) > HighestUsableCode) return {.unusable = true, .dot = std::nullopt};
    if (name[i] == '.') return {.dot = i};
  }
  return {};
}

// The stored name with the three characters after its dot replaced. A dot too near the end of the name
// lengthens it, so a companion never has the data file's own name.
std::string companion(const std::string& paddedName, std::size_t dot, std::string_view extension) {
  std::string name = paddedName;
  name.resize(std::max(name.size(), dot + 1 + ExtensionLength), ' ');
  name.replace(dot + 1, ExtensionLength, extension);
  return std::string(text::withoutTrailingBlanks(name));
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isControl(char c) { return static_cast<unsigned char>(c) < ' ' || c == 127; }

// The name as a message may show it: a control character as \xHH, so that it cannot act on the terminal.
std::string visible(std::string_view name) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : name) {
    if (!isControl(c)) {
      shown += c;
      continue;
    }
    const auto code = static_cast<unsigned char>(c);
    shown += {'\\', 'x', Hex[code >> 4], Hex[code & 15]};
  }
  return shown;
}

}  // namespace

std::optional<std::string> outsideTheCatalogue(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0])) name.remove_prefix(2);
  if (name.find_first_of("\\/") != std::string_view::npos) {
    return "a name with a \\ or / leaves the catalogue's directory";
  }
  if (name.find("..") != std::string_view::npos) return "a name with \"..\" may leave the catalogue's directory";
  for (const char c : name) {
    if (isControl(c)) {
      return "a name with a control character (code " + std::to_string(static_cast<unsigned char>(c)) + ")";
    }
  }
  return std::nullopt;
}

CatalogNames deriveCatalogNames(std::string_view storedDataFileName) {
  NameScan scan = scanName(storedDataFileName);
  bool replaced = false;
  if (scan.unusable) {
    storedDataFileName = FallbackDataFileName;
    scan = scanName(storedDataFileName);
    replaced = true;
  }
  if (!scan.dot) {
    throw platform::PlatformError(platform::errorcode::IllegalFunctionCall, std::string(storedDataFileName),
                                 "the data file name has no \".\"");
  }

  const std::string inUse(text::withoutTrailingBlanks(storedDataFileName));
  if (auto outside = outsideTheCatalogue(inUse)) {
    throw platform::PlatformError(platform::errorcode::BadFileName, visible(inUse), *outside + ": refused");
  }

  const std::size_t dot = *scan.dot;
  std::string padded(storedDataFileName);
  padded.resize(std::max(padded.size(), StoredNameLength), ' ');
  return CatalogNames{
      .dataFile = std::string(text::withoutTrailingBlanks(padded)),
      .secondFile = companion(padded, dot, "DA2"),
      .thirdFile = companion(padded, dot, "DA3"),
      .controlFile = companion(padded, dot, "KXR"),
      .journalFile = companion(padded, dot, "KXJ"),
      .baseName = std::string(storedDataFileName.substr(0, dot)),
      .replacedByDefault = replaced,
  };
}

}  // namespace kornix::catalog
