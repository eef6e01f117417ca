/*
 * Turns a seeded random number stream into keystrokes suited to the screen on show. When the
 * program waits and no key is queued, waitKey has screenKind classify the screen, typeFor picks
 * the weighted table for that kind, and the gesture drawn from it queues its keys through a
 * Typing. Later waits and busy polls only drain that queue, so a gesture is finished before the
 * screen is looked at again. Gestures, user and queue share one generator, so adding, removing or
 * reordering a draw changes the keys that follow for the same seed.
 */
#include "soak/random_user.h"

#include <array>
#include <string>
#include <string_view>

#include "terminal/key.h"
#include "terminal/screen.h"

namespace kornix::testing {

namespace {

using terminal::KeyStroke;
using terminal::ScriptItem;
namespace keycode = terminal::keycode;
namespace scan = terminal::scan;

// Of every thousand keys after the first of a gesture, this many are typed ahead.
constexpr std::uint64_t AheadPerThousand = 40;

// The six spaces at the end are weights: a draw gives a space 6 times in 58, about one in ten, so
// that words break up as typed text does.
constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz      ";
constexpr std::string_view Signs = "0123456789.,'-&:!?()$";
// Names typed at the data file name dialog: catalogues of their own, the default (Enter alone), a name with a
// digit and one with a dot (both refused), a drive without a directory.
constexpr std::array<std::string_view, 8> CatalogueNames = {"VIDEOS", "VIDEOS",  "FILMS",  "",
                                                            "TAPES",  "B:TAPES", "TAPES2", "A.B"};
// Holds named keys only, no printable characters; anyKey pairs it with anyCharacter to reach the
// whole key model.
constexpr std::array<KeyStroke, 24> EveryKeyName = {KeyStroke::character(keycode::Enter),
                                                    KeyStroke::character(keycode::Esc),
                                                    KeyStroke::character(keycode::Tab),
                                                    KeyStroke::character(keycode::Backspace),
                                                    KeyStroke::extended(scan::Up),
                                                    KeyStroke::extended(scan::Down),
                                                    KeyStroke::extended(scan::Left),
                                                    KeyStroke::extended(scan::Right),
                                                    KeyStroke::extended(scan::Home),
                                                    KeyStroke::extended(scan::End),
                                                    KeyStroke::extended(scan::PgUp),
                                                    KeyStroke::extended(scan::PgDn),
                                                    KeyStroke::extended(scan::Ins),
                                                    KeyStroke::extended(scan::Del),
                                                    KeyStroke::extended(scan::functionKey(1)),
                                                    KeyStroke::extended(scan::functionKey(2)),
                                                    KeyStroke::extended(scan::functionKey(3)),
                                                    KeyStroke::extended(scan::functionKey(4)),
                                                    KeyStroke::extended(scan::functionKey(5)),
                                                    KeyStroke::extended(scan::functionKey(6)),
                                                    KeyStroke::extended(scan::functionKey(7)),
                                                    KeyStroke::extended(scan::functionKey(8)),
                                                    KeyStroke::extended(scan::functionKey(9)),
                                                    KeyStroke::extended(scan::functionKey(10))};

// The keys of one gesture as they are typed.
class Typing {
 public:
  // Keeps references to the user's generator and queue, so a Typing must not outlive the waitKey
  // call that makes it.
  Typing(std::mt19937_64& random, std::deque<ScriptItem>& keys) : random_(random), keys_(keys) {}

  // The bound must not be 0. A plain remainder is used because the standard fixes the output of
  // mt19937_64 but not the algorithm of its distributions, so a seed gives the same numbers with
  // any standard library. The bias is negligible for bounds this small.
  std::uint64_t below(std::uint64_t bound) { return random_() % bound; }
  // Draws each position with equal chance, so an entry listed twice comes up twice as often;
  // several lists here use that as their weighting. The list must not be empty, or the bound would
  // be 0.
  template <typename List>
  auto oneOf(const List& choices) {
    return choices[below(choices.size())];
  }

  void key(KeyStroke stroke) {
    // The queue is empty when a gesture starts, so its first key is never marked ahead, and no
    // number is drawn for it either.
    const bool ahead = !keys_.empty() && below(1000) < AheadPerThousand;
    keys_.push_back(ahead ? ScriptItem::typedAhead(stroke) : ScriptItem::typed(stroke));
  }
  // The one place that keeps path separators out: both become '_'. key() and ahead() pass a stroke
  // on as it is, so a gesture that hands them a character directly must choose it from a list
  // without separators.
  void character(std::uint8_t code) { key(KeyStroke::character(code == '/' || code == '\\' ? '_' : code)); }
  void extended(std::uint8_t scanCode) { key(KeyStroke::extended(scanCode)); }
  void functionKey(int n) { extended(scan::functionKey(n)); }
  // A key typed while the program is busy, behind a key that keeps it busy.
  void ahead(KeyStroke stroke) { keys_.push_back(ScriptItem::typedAhead(stroke)); }
  // An empty text queues nothing and draws nothing, so gestures that may pick one add an Enter.
  void text(std::string_view characters) {
    for (char c : characters) character(static_cast<std::uint8_t>(c));
  }

 private:
  std::mt19937_64& random_;
  std::deque<ScriptItem>& keys_;
};

using Gesture = void (*)(Typing&);

// One to fourteen characters, about one in eight of them a digit or sign. No Enter follows, so the
// next gesture decides whether the field is left.
void word(Typing& t) {
  const std::uint64_t length = 1 + t.below(14);
  for (std::uint64_t i = 0; i < length; ++i)
    t.character(static_cast<std::uint8_t>(t.below(8) == 0 ? t.oneOf(Signs) : t.oneOf(Letters)));
}
// Covers codes 0 to 255, control codes included. Since both separators turn into '_', that
// character has three chances in 256.
void anyCharacter(Typing& t) { t.character(static_cast<std::uint8_t>(t.below(256))); }
void anyKey(Typing& t) {
  if (t.below(2) == 0) {
    anyCharacter(t);
  } else {
    t.key(t.oneOf(EveryKeyName));
  }
}
void upperHalf(Typing& t) { t.character(static_cast<std::uint8_t>(128 + t.below(128))); }
void enter(Typing& t) { t.character(keycode::Enter); }
void escape(Typing& t) { t.character(keycode::Esc); }
void f10(Typing& t) { t.functionKey(10); }
void save(Typing& t) { t.functionKey(5); }
void anyFunctionKey(Typing& t) { t.functionKey(1 + static_cast<int>(t.below(10))); }
// A save, and typing on while the program is busy with it.
void saveAndTypeOn(Typing& t) {
  // The letters after the save are marked ahead without a draw, so a busy poll can take them.
  // Those the program does not poll for are not lost: the next waitKey takes them from the queue.
  save(t);
  const std::uint64_t length = 1 + t.below(6);
  for (std::uint64_t i = 0; i < length; ++i) t.ahead(KeyStroke::character(static_cast<std::uint8_t>(t.oneOf(Letters))));
}
void fieldMove(Typing& t) {
  // Down is listed twice, so it makes up half the moves and Up a quarter.
  constexpr std::array<KeyStroke, 4> Moves = {KeyStroke::character(keycode::Enter), KeyStroke::extended(scan::Down),
                                              KeyStroke::extended(scan::Down), KeyStroke::extended(scan::Up)};
  const std::uint64_t moves = 1 + t.below(3);
  for (std::uint64_t i = 0; i < moves; ++i) t.key(t.oneOf(Moves));
}
void cursorKey(Typing& t) {
  constexpr std::array<KeyStroke, 6> Cursor = {
      KeyStroke::extended(scan::Left),          KeyStroke::extended(scan::Right), KeyStroke::character(keycode::Tab),
      KeyStroke::character(keycode::Backspace), KeyStroke::extended(scan::Home),  KeyStroke::extended(scan::End)};
  t.key(t.oneOf(Cursor));
}
void insertOrDelete(Typing& t) {
  if (t.below(2) == 0) {
    t.extended(scan::Ins);
    word(t);
  } else {
    t.extended(scan::Del);
  }
}
// PgDn comes twice as often as PgUp, so that the later pages are reached.
void pageKey(Typing& t) { t.extended(t.below(3) == 0 ? scan::PgUp : scan::PgDn); }
void menuItem(Typing& t) {
  // Out of 24 draws, on average 8 are item 1, 6 item 2, 5 item 3, 3 item 6 and one each items 4
  // and 5. Item 4 hands over to the utility, so most of the keys stay with the catalogue program.
  constexpr std::string_view Items = "111111112222223333345666";
  t.character(static_cast<std::uint8_t>(t.oneOf(Items)));
}
void menuMove(Typing& t) {
  const std::uint64_t moves = t.below(4);
  for (std::uint64_t i = 0; i < moves; ++i) t.extended(t.below(2) == 0 ? scan::Down : scan::Up);
  enter(t);
}
void menuToggle(Typing& t) { t.functionKey(t.below(2) == 0 ? 1 : 6); }
void number(Typing& t) {
  // Four times in five the number is 0 to 11, likely to name an entry of a small catalogue;
  // otherwise it is 0 to 99, which also reaches numbers above the count. 0 can come from either
  // range.
  t.text(std::to_string(t.below(t.below(5) == 0 ? 100 : 12)));
  enter(t);
}
void catalogueName(Typing& t) {
  t.text(t.oneOf(CatalogueNames));
  enter(t);
}
void escapeLine(Typing& t) {
  escape(t);
  enter(t);
}
// The output mode: F2 up to five times (DISK and LINE - DSK ask for a report file, the printer modes print to
// the printer file of the run).
void outputMode(Typing& t) {
  const std::uint64_t presses = 1 + t.below(5);
  for (std::uint64_t i = 0; i < presses; ++i) t.functionKey(2);
}
void startSearch(Typing& t) { t.functionKey(6 + static_cast<int>(t.below(3))); }
// A search started, and stopped (F9) or paused (F8, then any key) by keys typed while it runs.
void startAndInterrupt(Typing& t) {
  startSearch(t);
  if (t.below(2) == 0) {
    t.ahead(KeyStroke::extended(scan::functionKey(9)));
  } else {
    t.ahead(KeyStroke::extended(scan::functionKey(8)));
    t.ahead(KeyStroke::character(keycode::Enter));
  }
}
// A criterion that the catalogue's entries may well match: a letter, or the start of a title or a name the
// runs begin with.
void criterion(Typing& t) {
  constexpr std::array<std::string_view, 10> Criteria = {"A",    "ALIEN", "Zulu", "B",          "Bogart",
                                                         "Lang", "e",     "T",    "Casablanca", "  The"};
  t.text(t.oneOf(Criteria));
}
// F3 leads to the prompts for a range of entries, F4 to the choice of an index.
void listing(Typing& t) { t.functionKey(3 + static_cast<int>(t.below(2))); }
void searchAgain(Typing& t) { t.functionKey(t.below(4) == 0 ? 2 : 1); }
void reportName(Typing& t) {
  // The default, names of a report, a drive without a directory, and names refused (a dot, nine characters).
  constexpr std::array<std::string_view, 7> Names = {"", "REPORT", "LIST", "", "B:LIST", "A.B", "NINECHARS"};
  t.text(t.oneOf(Names));
  enter(t);
}
void indexChoice(Typing& t) { t.functionKey(1 + static_cast<int>(t.below(3))); }
// Gives F1, F3 or F5: 1 + 2 * 0, 1 + 2 * 1 or 1 + 2 * 2.
void levelChoice(Typing& t) { t.functionKey(1 + 2 * static_cast<int>(t.below(3))); }
void utilityItem(Typing& t) {
  constexpr std::string_view Items = "1122344566";
  t.character(static_cast<std::uint8_t>(t.oneOf(Items)));
}
// One list serves all the utility's prompts, because screenKind does not tell them apart; an
// answer may therefore not fit the question, which tries the refusals too.
void utilityAnswer(Typing& t) {
  constexpr std::array<std::string_view, 6> Answers = {"", "Y", "N", "VIDEOS.CSV", "2", "MAKER"};
  t.text(t.oneOf(Answers));
  enter(t);
}

struct Weighted {
  // Relative to the other weights of the same table; the sum is free.
  unsigned weight;
  // Must queue at least one key, since waitKey takes one from the queue straight after the
  // gesture.
  Gesture gesture;
};

// What a user types on each kind of screen, by weight; every screen has some keys of any kind.
template <std::size_t N>
using Gestures = std::array<Weighted, N>;

// The weights add up to 80, so menuItem comes three times in four. The size given must match the
// rows: too many do not compile, while too few leave a row of weight 0 that typeOneOf never picks.
constexpr Gestures<6> OnMainMenu = {
    {{60, menuItem}, {8, menuMove}, {4, menuToggle}, {3, escape}, {2, f10}, {3, anyKey}}};
// Out of a total of 528, a word has 160 and the two saving gestures 65, so several words and moves
// tend to come between saves.
constexpr Gestures<12> OnEntryForm = {{{160, word},
                                       {90, fieldMove},
                                       {40, cursorKey},
                                       {25, insertOrDelete},
                                       {40, pageKey},
                                       {55, save},
                                       {10, saveAndTypeOn},
                                       {60, anyFunctionKey},
                                       {12, escape},
                                       {6, f10},
                                       {10, upperHalf},
                                       {20, anyKey}}};
// criterion outweighs word, 70 to 50, because random words seldom match an entry and the match
// screen would rarely be seen.
constexpr Gestures<16> OnTheSearchScreen = {{{50, word},
                                             {70, criterion},
                                             {60, fieldMove},
                                             {20, cursorKey},
                                             {20, pageKey},
                                             {25, outputMode},
                                             {45, startSearch},
                                             {15, startAndInterrupt},
                                             {15, listing},
                                             {5, [](Typing& t) { t.functionKey(1); }},
                                             {8, [](Typing& t) { t.functionKey(9); }},
                                             {5, save},
                                             {8, escape},
                                             {3, f10},
                                             {5, upperHalf},
                                             {10, anyKey}}};
constexpr Gestures<10> OnAMatch = {{{60, searchAgain},
                                    {8, [](Typing& t) { t.functionKey(3); }},
                                    {15, word},
                                    {20, fieldMove},
                                    {15, save},
                                    {10, [](Typing& t) { t.functionKey(9); }},
                                    {6, pageKey},
                                    {4, escape},
                                    {2, f10},
                                    {8, anyKey}}};
// In this table and those below the weights add up to 100 and read as percentages.
constexpr Gestures<4> AtTheReportFileName = {{{70, reportName}, {10, word}, {10, enter}, {10, anyKey}}};
constexpr Gestures<3> AtTheIndexChoice = {{{75, indexChoice}, {10, escape}, {15, anyKey}}};
constexpr Gestures<5> AtANumberPrompt = {{{70, number}, {8, enter}, {6, escape}, {6, word}, {10, anyKey}}};
constexpr Gestures<4> AtTheFileNameDialog = {{{75, catalogueName}, {15, escapeLine}, {5, word}, {5, anyKey}}};
constexpr Gestures<3> AtTheLevelDialog = {{{75, levelChoice}, {10, escape}, {15, anyKey}}};
// Esc has a fifth of the draws, so the utility is left again and kornix gets its share of the
// keys.
constexpr Gestures<4> OnTheUtilityMenu = {{{60, utilityItem}, {20, escape}, {10, menuMove}, {10, anyKey}}};
constexpr Gestures<5> OnAUtilityScreen = {{{45, utilityAnswer}, {25, enter}, {15, escape}, {5, word}, {10, anyKey}}};
// anyKey weighs much here, and the test that expects every key of the key model types on a blank
// screen, which falls under this table; a lower weight makes rare codes less likely to turn up
// within its keys.
constexpr Gestures<4> OnOtherScreens = {{{40, enter}, {15, escape}, {10, word}, {35, anyKey}}};

template <std::size_t N>
void typeOneOf(const Gestures<N>& gestures, Typing& t) {
  unsigned total = 0;
  for (const Weighted& w : gestures) total += w.weight;
  // For the main menu's total of 80, a pick of 65 is not below 60, becomes 5, and is below 8:
  // menuMove. The pick starts below the total, so some row is always reached.
  auto pick = static_cast<unsigned>(t.below(total));
  for (const Weighted& w : gestures) {
    if (pick < w.weight) {
      w.gesture(t);
      return;
    }
    pick -= w.weight;
  }
}

// Has no default, so that a compiler can warn of a new ScreenKind without a case. Such a kind
// would queue nothing, and take() would then read from an empty queue.
void typeFor(ScreenKind kind, Typing& t) {
  switch (kind) {
    case ScreenKind::MainMenu:
      return typeOneOf(OnMainMenu, t);
    case ScreenKind::EntryForm:
      return typeOneOf(OnEntryForm, t);
    case ScreenKind::SearchScreen:
      return typeOneOf(OnTheSearchScreen, t);
    case ScreenKind::SearchResult:
      return typeOneOf(OnAMatch, t);
    case ScreenKind::NumberPrompt:
      return typeOneOf(AtANumberPrompt, t);
    case ScreenKind::ReportFileName:
      return typeOneOf(AtTheReportFileName, t);
    case ScreenKind::IndexChoice:
      return typeOneOf(AtTheIndexChoice, t);
    case ScreenKind::FileNameDialog:
      return typeOneOf(AtTheFileNameDialog, t);
    case ScreenKind::LevelDialog:
      return typeOneOf(AtTheLevelDialog, t);
    case ScreenKind::UtilityMenu:
      return typeOneOf(OnTheUtilityMenu, t);
    case ScreenKind::UtilityScreen:
      return typeOneOf(OnAUtilityScreen, t);
    case ScreenKind::Other:
      return typeOneOf(OnOtherScreens, t);
  }
}

// Looks for the text anywhere in the row, with case and spacing exact; a change of wording on the
// program's screens has to be followed in screenKind.
bool rowHas(const terminal::Screen& screen, int row, std::string_view text) {
  return screen.shownRow(row).find(text) != std::string::npos;
}

}  // namespace

// The order of the tests matters: titles and prompts come before the field markers, so a prompt
// opened from the entry form or the search screen counts as a prompt. A screen that matches
// nothing and has no field under the cursor is Other, which still gets keys.
ScreenKind screenKind(const terminal::Screen& screen) {
  constexpr std::array<std::string_view, 6> UtilityTitles = {"R E B U I L D", "S W I T C H", "F I E L D   L A B E L S",
                                                             "C H E C K",     "E X P O R T", "I M P O R T"};
  if (rowHas(screen, 1, "L I B R A R Y   U T I L I T I E S")) return ScreenKind::UtilityMenu;
  for (std::string_view title : UtilityTitles) {
    if (rowHas(screen, 1, title)) return ScreenKind::UtilityScreen;
  }
  if (rowHas(screen, 5, "<1> Make New Entries") && rowHas(screen, 19, "Select a function:"))
    return ScreenKind::MainMenu;
  const int cursorRow = screen.shownCursorRow();
  // Prompts are sought on the cursor's row, wherever that is, so only a prompt that is being
  // answered counts.
  const auto cursorRowHas = [&](std::string_view text) { return rowHas(screen, cursorRow, text); };
  if (cursorRowHas("Enter drive and file name to use:")) return ScreenKind::FileNameDialog;
  if (cursorRowHas("use for this report:")) return ScreenKind::ReportFileName;
  for (std::string_view prompt :
       {"ENTER ENTRY NUMBER TO EDIT:", "ENTRY TO COPY:", "Entry # to start with:", "Entry # to end with:"}) {
    if (cursorRowHas(prompt)) return ScreenKind::NumberPrompt;
  }
  if (rowHas(screen, 21, "F1 - Alphabetically by Title")) return ScreenKind::IndexChoice;
  if (rowHas(screen, 1, "SELECT VERSION")) return ScreenKind::LevelDialog;
  // The cursor stands in a field of the form, between its markers.
  const std::string row = screen.shownRow(cursorRow);
  // With either marker missing the cursor is not in a field, as on a message screen.
  if (row.find('\x11') == std::string::npos || row.find('\x10') == std::string::npos) return ScreenKind::Other;
  // A match is shown on the form itself, so the key line at the bottom tells it from an entry
  // being edited; without this test it would end as EntryForm.
  if (rowHas(screen, 25, "SEARCH AGAIN")) return ScreenKind::SearchResult;
  if (rowHas(screen, 1, "PRINT / SEARCH SCREEN")) return ScreenKind::SearchScreen;
  return ScreenKind::EntryForm;
}

std::optional<terminal::KeyStroke> RandomUser::pollBusy(const terminal::Screen&) {
  // A key not marked ahead holds back those behind it, which keeps the keys in order. Polling
  // starts no gesture and draws no number, so the number of polls does not disturb the random
  // stream.
  if (waiting_.empty() || !waiting_.front().ahead) return std::nullopt;
  return take();
}

terminal::KeyStroke RandomUser::waitKey(const terminal::Screen& screen) {
  if (waiting_.empty()) {
    // Checked only between gestures, so the keys already queued are still handed out before the
    // input ends. A budget of 0 throws at the first wait.
    if (typed_.size() >= budget_) throw terminal::InputExhausted{};
    Typing typing(random_, waiting_);
    typeFor(screenKind(screen), typing);
    // Cuts the last gesture to the budget: with 1995 of 2000 keys typed, a gesture of 8 keeps its
    // first 5. The check above ensures that at least one key remains and that the subtraction
    // cannot wrap.
    if (typed_.size() + waiting_.size() > budget_) waiting_.resize(budget_ - typed_.size());
    // Recorded as a whole before the first key is handed out, so typed_.size() equals taken_ plus
    // waiting_.size() between calls.
    typed_.insert(typed_.end(), waiting_.begin(), waiting_.end());
    // Written and flushed before the program sees the gesture, so that the journal holds the keys
    // that made it crash.
    if (journal_) *journal_ << terminal::keyScriptText({waiting_.begin(), waiting_.end()}) << std::flush;
  }
  // Takes the front key whether or not it is marked ahead: a key the busy program did not poll for
  // is read at the next wait.
  return take();
}

// The queue must not be empty; both callers see to that. The key is copied first, because
// pop_front destroys the item it comes from.
terminal::KeyStroke RandomUser::take() {
  const terminal::KeyStroke key = waiting_.front().key;
  waiting_.pop_front();
  ++taken_;
  return key;
}

}  // namespace kornix::testing
