/*
 * Turns the stored bytes of a catalogue record into text for the form and the reports, and into a
 * number for the running total. Both readers find a field through `catalog::fieldLocation`, cut
 * its bytes out of the record part it names and pass each byte through a table filled once from
 * `sanitised`.
 */
#include "state/field_text.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "catalog/level.h"
#include "text/format.h"

namespace kornix::state {

namespace {

// Every character as `FieldText` holds it: `sanitised` for each code.
const std::array<char, 256> SanitisedCodes = [] {
  // Filled during static initialisation, so no static initialiser in another source file may
  // depend on it.
  std::array<char, 256> codes{};
  for (int code = 0; code < 256; ++code) {
    codes[static_cast<std::size_t>(code)] = static_cast<char>(sanitised(static_cast<std::uint8_t>(code)));
  }
  return codes;
}();

bool levelHasPart(int level, catalog::RecordPart part) {
  switch (part) {
    case catalog::RecordPart::Dat: return true;
    case catalog::RecordPart::Da2: return catalog::usesSecondFile(level);
    case catalog::RecordPart::Da3: break;
  }
  return catalog::usesThirdFile(level);
}

}  // namespace

std::uint8_t sanitised(std::uint8_t stored) {
  if (stored >= 224 && stored <= 253) return stored;
  if (stored < 32 || stored > 175) return ' ';
  return stored;
}

void takeFieldTexts(FieldTexts& texts, const catalog::CatalogRecord& record, int level) {
  for (int n = 0; n < catalog::FieldCount; ++n) {
    const auto field = static_cast<catalog::Field>(n);
    const catalog::FieldLocation& location = catalog::fieldLocation(field);
    if (!levelHasPart(level, location.part)) {
      // The texts are used again from entry to entry, so a field the level lacks must lose what an
      // earlier entry left in it.
      if (!texts[field].empty()) texts.assign(field, {});
      continue;
    }
    const auto stored = record.part(location.part).bytes().subspan(location.offset, location.width);
    std::string& text = texts.assign(field, std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size()));
    // The cast keeps codes above 127 from becoming negative indexes where `char` is signed.
    for (char& c : text) c = SanitisedCodes[static_cast<std::uint8_t>(c)];
  }
}

double valueOf(const catalog::CatalogRecord& record) {
  const catalog::FieldLocation& location = catalog::fieldLocation(catalog::Field::Value);
  const auto stored = record.part(location.part).bytes().subspan(location.offset, location.width);
  std::string text(stored.size(), ' ');
  std::transform(stored.begin(), stored.end(), text.begin(), [](std::uint8_t c) { return SanitisedCodes[c]; });
  return text::readNumber(text);
}

}  // namespace kornix::state
