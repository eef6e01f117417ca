#pragma once

#include <cstdint>

#include "catalog/catalog_record.h"
#include "state/form_state.h"

namespace kornix::state {

// The character a stored one becomes in `FieldText`: 224 to 253 stay; below 32 and above 175 (the control and
// line-drawing characters) become blanks; the rest stay.
std::uint8_t sanitised(std::uint8_t stored);

// `FieldText` of an entry from its records: every field the level has, its stored characters sanitised, at its
// full width; the fields of pages the level lacks empty. The texts' storage is used again.
void takeFieldTexts(FieldTexts& texts, const catalog::CatalogRecord& record, int level);

// The entry's VALUE as `TotalValue` counts it: its `FieldText` read as a number.
double valueOf(const catalog::CatalogRecord& record);

}  // namespace kornix::state
