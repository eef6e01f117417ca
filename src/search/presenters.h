#pragma once

#include <cstdint>
#include <optional>

#include "search/job.h"
#include "search/type_ahead.h"
#include "state/program_state.h"

namespace kornix::search {

// `PresentMatch` in MONITOR: the entry on the form, which is the result screen: F1 searches again, F2 (in a
// normal search) backwards, F3 prints the shown entry, F5 saves it, F9 ends the search, Esc leaves the form.
class ResultScreen final : public Presenter {
 public:
  explicit ResultScreen(state::ProgramState& state) : state_(state) {}
  Answer present(std::uint32_t entry, const catalog::CatalogRecord& record) override;
  std::optional<state::Continuation> save(form::IndexUpkeep upkeep) override;
  bool waitsForTheUser() const override { return true; }

 private:
  state::ProgramState& state_;
};

// Entries sent to the report one after another, from their records, without waiting. Only the entry on the
// screen when the screen is looked at is loaded into the form and written on it: the job reveals it before it
// polls the keys or writes a message.
class ReportedEntries : public Presenter {
 public:
  explicit ReportedEntries(state::ProgramState& state) : state_(state) {}
  Answer present(std::uint32_t entry, const catalog::CatalogRecord& record) override;
  void reveal() override;

 protected:
  // What the entry's presentation sets on the form at once, and what it writes on the screen when revealed (the
  // entry's records are `unseen_`).
  virtual void preparePage(std::uint32_t) {}
  virtual void showOnScreen(std::uint32_t entry) = 0;

  state::ProgramState& state_;
  catalog::CatalogRecord unseen_;

 private:
  TypeAheadCheck typeAhead_;
  std::optional<std::uint32_t> unseenEntry_;
  state::FieldTexts texts_;  // of the entry reported last, their storage used again
};

// `PresentMatch` in the printer and file modes: the search goes on by itself.
class MatchToReport final : public ReportedEntries {
 public:
  using ReportedEntries::ReportedEntries;

 private:
  void preparePage(std::uint32_t entry) override;
  void showOnScreen(std::uint32_t entry) override;
};

// An entry of the range listing, in MONITOR only shown on the form.
class ListedEntry final : public ReportedEntries {
 public:
  using ReportedEntries::ReportedEntries;

 private:
  void showOnScreen(std::uint32_t entry) override;
};

// The presenter of a search or of the alphabetical listing for the output mode.
std::unique_ptr<Presenter> matchPresenter(state::ProgramState& state);

}  // namespace kornix::search
