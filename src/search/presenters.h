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
  Answer present(std::uint32_t entry) override;
  std::optional<state::Continuation> save() override;

 private:
  state::ProgramState& state_;
};

// `PresentMatch` in the printer and file modes: the entry loaded into the form (so shown and counted in
// `TotalValue`) and sent to the report; the search goes on by itself.
class MatchToReport final : public Presenter {
 public:
  explicit MatchToReport(state::ProgramState& state) : state_(state) {}
  Answer present(std::uint32_t entry) override;

 private:
  state::ProgramState& state_;
  TypeAheadCheck typeAhead_;
};

// An entry of the range listing: loaded into the form, and in the printer and file modes sent to the report.
class ListedEntry final : public Presenter {
 public:
  explicit ListedEntry(state::ProgramState& state) : state_(state) {}
  Answer present(std::uint32_t entry) override;

 private:
  state::ProgramState& state_;
  TypeAheadCheck typeAhead_;
};

// The presenter of a search or of the alphabetical listing for the output mode.
std::unique_ptr<Presenter> matchPresenter(state::ProgramState& state);

}  // namespace kornix::search
