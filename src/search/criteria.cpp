/*
 * Turns the text in the form's cells into criteria and tests stored records against them.
 * collectCriteria reads the slots; the EntryTest constructor groups the active criteria by record
 * part, so that passes can judge one record before another is read. The VALUE floor and the stored
 * VALUE both go through searchValue and so compare alike.
 */
#include "search/criteria.h"

#include <algorithm>
#include <string>

#include "form/field_slots.h"
#include "text/format.h"

namespace kornix::search {

namespace {

using catalog::Field;

bool readAtLevel(const form::FieldSlot& slot, int level) { return form::levelHasPage(level, slot.page); }

}  // namespace

state::SearchCriteria collectCriteria(const state::FormGrid& grid, int level, bool upToDirector) {
  state::SearchCriteria criteria;
  for (const form::FieldSlot& slot : form::allSlots()) {
    if (!readAtLevel(slot, level)) continue;
    state::Criterion& criterion = criteria[slot.field];
    criterion.text = form::slotText(grid, slot);
    criterion.active = !criterion.text.empty() && criterion.text.front() != ' ';
    if (upToDirector && slot.field == Field::Director) break;
  }
  // Set even when VALUE is inactive: " 50" gives a floor of 50, but EntryTest then adds no check
  // that uses it.
  criteria.valueFloor = searchValue(criteria[Field::Value].text);
  return criteria;
}

float searchValue(std::string_view text) {
  std::string digits;
  std::copy_if(text.begin(), text.end(), std::back_inserter(digits), [](char c) { return c != ' '; });
  return static_cast<float>(text::readNumber(digits));
}

EntryTest::EntryTest(const state::SearchCriteria& criteria, int level) : floor_(criteria.valueFloor) {
  for (const form::FieldSlot& slot : form::allSlots()) {
    const state::Criterion& criterion = criteria[slot.field];
    if (!readAtLevel(slot, level) || !criterion.active) continue;
    const catalog::FieldLocation& location = catalog::fieldLocation(slot.field);
    const bool value = slot.field == Field::Value;
    byPart_[static_cast<std::size_t>(location.part)].push_back(
        {location.offset, location.width, value ? std::string() : criterion.text, value});
    ++active_;
  }
}

bool EntryTest::passes(catalog::RecordPart part, std::span<const std::uint8_t> record) const {
  // A part without checks passes. The record must reach each check's offset plus width, since the
  // view checks no bounds.
  return std::all_of(of(part).begin(), of(part).end(), [&](const Check& check) {
    const std::string_view field(reinterpret_cast<const char*>(record.data()) + check.offset, check.width);
    // Equality passes: a floor of 50 keeps 50 and drops 49.
    if (check.valueFloor) return !(searchValue(field) < floor_);
    return field.find(check.text) != std::string_view::npos;
  });
}

}  // namespace kornix::search
