#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "catalog/catalog_record.h"

namespace kornix::state {

// `FormMode`: the job the entry form serves.
enum class FormMode : int {
  NewEntry = 0,
  EditEntry = 1,
  SearchSetup = 4,
  CriteriaEntry = 5,
  SearchHit = 6,
  AlphabeticalHit = 7,
  DeletedHit = 8,
  IndexChoice = 9,
};

// `FormGrid`: the working copy of the entry on the form. Grid rows 0 to 29 by columns 0 to 70; each cell is
// empty or holds exactly one character (code page 437). An empty cell differs from a cell holding a blank: it
// adds nothing to the text of its field.
class FormGrid {
 public:
  static constexpr int Rows = 30;
  static constexpr int Columns = 71;

  FormGrid();

  // Positions outside the grid fail with std::out_of_range.
  std::optional<std::uint8_t> cell(int row, int column) const;
  bool isEmpty(int row, int column) const { return !cell(row, column); }
  void set(int row, int column, std::uint8_t character);
  void empty(int row, int column);

  // The characters of the cells from column `first` to `last` of the row, one after the other; an empty cell
  // adds nothing.
  std::string text(int row, int first, int last) const;
  // Every cell from column `first` to `last` of the row becomes empty.
  void emptyCells(int row, int first, int last);

  friend bool operator==(const FormGrid&, const FormGrid&) = default;

 private:
  static constexpr std::uint16_t EmptyCell = 0x100;
  static std::size_t index(int row, int column);

  std::array<std::uint16_t, Rows * Columns> cells_;
};

// `FieldText`: every field of the entry last loaded into the form, sanitised, at its full width. Emptied at the
// start of every load and not changed by typing; the printed reports read it.
class FieldTexts {
 public:
  const std::string& operator[](catalog::Field field) const { return texts_[index(field)]; }
  void set(catalog::Field field, std::string text) { texts_[index(field)] = std::move(text); }
  // The same, keeping the text's storage (a report loads an entry after another).
  std::string& assign(catalog::Field field, std::string_view text) { return texts_[index(field)].assign(text); }
  void clear() { texts_ = {}; }

 private:
  static std::size_t index(catalog::Field field) { return static_cast<std::size_t>(field); }
  std::array<std::string, catalog::FieldCount> texts_;
};

// The screen position where the form puts its cursor.
struct EditCursor {
  int row = 4;
  int column = 8;
};

// The entry form's state. The form owns it and changes it freely; the other parts of the program use the named
// operations (what drawing the main menu resets, the error handler's correction count, invalidating pages).
struct FormState {
  static constexpr int Pages = 3;

  FormMode mode() const { return static_cast<FormMode>(mode_); }
  void setMode(FormMode mode) { mode_ = static_cast<int>(mode); }
  // `SearchHit`, `AlphabeticalHit` and `DeletedHit`: a search or listing shows what it found ("6 or more").
  bool inResultMode() const { return mode_ >= static_cast<int>(FormMode::SearchHit); }

  // What drawing the main menu resets: `FormMode` `NewEntry`, every `PageDrawn` cleared, `FormPage` 1.
  void resetForMenu();

  // The error handler counts its corrections of the data file name in `FormMode`, which the main menu sets back
  // to 0 when it is drawn. Adds one and returns the count.
  int countNameCorrection() { return ++mode_; }

  // `PageDrawn` 1 to 3: set while the page is on its display page and need not be drawn again.
  bool pageDrawn(int page) const;
  void setPageDrawn(int page, bool drawn);
  void clearPagesDrawn() { pageDrawn_ = {}; }

  // Another part's screen on the form: the title it shows (`FormTitle`), and `FormPage` 1 with the edit cursor
  // at a cell of it.
  void setTitle(std::string title) { formTitle = std::move(title); }
  void turnToPageOne(EditCursor at = {}) {
    formPage = 1;
    cursor = at;
  }

  int formPage = 1;  // `FormPage`: the page the cursor is on
  EditCursor cursor;
  std::string formTitle;  // `FormTitle`, written at row 1, column 18
  catalog::EntryNumber copySource = 0;  // `CopySource`: the entry offered for the next copy; 0 means the entry before the new one
  FormGrid grid;  // `FormGrid`
  FieldTexts fieldText;  // `FieldText`
  std::array<std::string, 3> oldKeys;  // `OldKeys`: TITLE, STAR(s) and DIRECTOR as stored when last loaded
  catalog::CatalogRecord loaded;  // the records read by the last load, links and reserved bytes included

 private:
  int mode_ = 0;
  std::array<bool, Pages> pageDrawn_{};
};

}  // namespace kornix::state
