/*
 * Draws a PC text screen on a terminal through curses and turns curses input into PC keystrokes. A
 * poll or wait shows the screen before it reads a key, and show sends only the cells that differ
 * from what it drew last. The terminal is held from construction until finish or destruction gives
 * it back; a show after finish takes it again. Signals that would end the program restore the
 * terminal first.
 */
#include "console/curses_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <stdexcept>

#include "console/cp437.h"

// Must be defined before the include, so that curses.h declares the wide-character calls used
// below.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace kornix::console {

namespace {

using namespace std::chrono_literals;

constexpr auto BusyLookInterval = 30ms;
constexpr int IdleWaitMilliseconds = 50;
// How long curses waits after an Escape byte for the rest of a key's sequence before it gives
// Escape alone.
constexpr int EscapeDelayMilliseconds = 25;
constexpr int Forever = -1;
constexpr const char* TooSmallMessage = "kornix needs a terminal of at least 80 columns and 25 rows";
constexpr std::array<int, 4> RestoringSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// curses' colour for each of the PC's eight base colours (black, blue, green, cyan, red, magenta, brown, grey).
constexpr std::array<short, 8> CursesColor{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// A signal handler cannot reach the terminal object; it only needs to know whether curses holds the terminal.
volatile std::sig_atomic_t cursesActive = 0;

// A terminal that has gone away answers every read at once; the program then ends as if its keys ran out
// instead of spinning.
bool inputHungUp() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return ::poll(&input, 1, 0) == 1 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

extern "C" void restoreTerminalAndReraise(int signalNumber) {
  if (cursesActive) endwin();
  cursesActive = 0;
  struct sigaction standard {};
  // The default action must be back before the raise, or the signal would only enter this handler
  // again.
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signalNumber, &standard, nullptr);
  raise(signalNumber);  // delivered when this handler returns, with the default action
}

}  // namespace

CursesTerminal::CursesTerminal() {
  // Only the character type: wide output and input need it, and numbers must not take the locale's form.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw std::runtime_error("standard input and output must be a terminal (or give the keys with --keys FILE)");
  }
  std::setlocale(LC_CTYPE, "");
  terminal_ = newterm(nullptr, stdout, stdin);
  if (terminal_ == nullptr) throw std::runtime_error("cannot use this terminal (is TERM set?)");
  set_term(terminal_);
  active_ = true;
  cursesActive = 1;

  // Raw mode hands over Ctrl-C as a character, so the keyboard no longer raises SIGINT; the
  // signals caught below come from elsewhere.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(EscapeDelayMilliseconds);
  if (has_colors()) {
    start_color();
    colors_ = true;
    brightColors_ = COLORS >= 16;
  }

  catchSignals();
  fitToSize();
}

void CursesTerminal::catchSignals() {
  struct sigaction restoring {};
  restoring.sa_handler = restoreTerminalAndReraise;
  sigemptyset(&restoring.sa_mask);
  for (std::size_t i = 0; i < RestoringSignals.size(); ++i) {
    savedSignals_[i].number = RestoringSignals[i];
    sigaction(RestoringSignals[i], &restoring, &savedSignals_[i].action);
  }
}

// After finish() the program may still need the screen (a chain that could not start reports its error): the
// next draw takes the terminal again.
void CursesTerminal::resume() {
  if (active_) return;
  active_ = true;
  cursesActive = 1;
  catchSignals();
  // Makes show draw even an unchanged screen, so that it gets as far as refresh, which takes the
  // terminal back after endwin.
  drawnValid_ = false;
}

CursesTerminal::~CursesTerminal() {
  release();
  delscreen(terminal_);
}

std::optional<KeyStroke> CursesTerminal::pollBusy(const Screen& screen) {
  const auto now = std::chrono::steady_clock::now();
  // Between looks a call costs only a clock reading, so a busy loop may call it often; a key typed
  // meanwhile waits in the input for the next look.
  if (now < nextBusyLook_) return std::nullopt;
  nextBusyLook_ = now + BusyLookInterval;
  show(screen);
  return readKey(0);
}

std::optional<KeyStroke> CursesTerminal::pollIdle(const Screen& screen) {
  show(screen);
  return readKey(IdleWaitMilliseconds);
}

KeyStroke CursesTerminal::waitKey(const Screen& screen) {
  for (;;) {
    // Shown again on every turn, since a resize makes readKey answer nothing and leaves the screen
    // to be redrawn.
    show(screen);
    if (const auto key = readKey(Forever)) return *key;
  }
}

void CursesTerminal::bell() {
  if (active_) beep();
}

void CursesTerminal::finish(const Screen&) { release(); }

void CursesTerminal::release() {
  // Both finish and the destructor come here; the second call does nothing.
  if (!active_) return;
  for (const auto& saved : savedSignals_) sigaction(saved.number, &saved.action, nullptr);
  endwin();
  active_ = false;
  cursesActive = 0;
}

void CursesTerminal::show(const Screen& screen) {
  resume();
  if (tooSmall_ || (drawnValid_ && screen.generation() == drawnGeneration_)) return;
  for (int row = 1; row <= Screen::Rows; ++row) {
    for (int column = 1; column <= Screen::Columns; ++column) {
      const Cell cell = screen.shownCell(row, column);
      Cell& drawn = drawn_[static_cast<std::size_t>((row - 1) * Screen::Columns + column - 1)];
      if (drawnValid_ && drawn == cell) continue;
      drawCell(row, column, cell);
      drawn = cell;
    }
  }
  drawnValid_ = true;
  drawnGeneration_ = screen.generation();
  placeCursor(screen);
  refresh();
}

void CursesTerminal::drawCell(int row, int column, Cell cell) {
  // The low four bits are the foreground, the next three the background, the top one blinking.
  // 0x9E gives foreground 14, background 1 and blinking: 14 is bright, its base 6 is curses'
  // yellow (3) and the background blue (4). With 16 colours the foreground becomes 3 + 8 = 11;
  // with 8 it stays 3 and is made bold.
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x07;
  const bool bright = foreground >= 8;
  attr_t attributes = (cell.attribute & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (colors_) {
    const short base = CursesColor[static_cast<std::size_t>(foreground & 0x07)];
    pair = colorPair(static_cast<short>(bright && brightColors_ ? base + 8 : base),
                     CursesColor[static_cast<std::size_t>(background)]);
    if (bright && !brightColors_) attributes |= A_BOLD;
  } else {
    if (bright) attributes |= A_BOLD;
    if (background != 0) attributes |= A_REVERSE;
  }
  const wchar_t glyph[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
  cchar_t character;
  setcchar(&character, glyph, attributes, pair, nullptr);
  // The bottom right cell cannot move the cursor on and reports an error, yet is drawn.
  mvadd_wch(row - 1, column - 1, &character);
}

void CursesTerminal::placeCursor(const Screen& screen) {
  const int visibility = screen.cursorVisible() ? 1 : 0;
  if (visibility != cursorVisibility_) {
    curs_set(visibility);
    cursorVisibility_ = visibility;
  }
  move(screen.shownCursorRow() - 1, screen.shownCursorColumn() - 1);
}

short CursesTerminal::colorPair(short foreground, short background) {
  // Foregrounds reach 15 and backgrounds 7, so the index stays within 0 to 127. Pair 0 marks a
  // combination not made yet; once curses has no pairs left it is also the answer, and the cell is
  // drawn in the default colours.
  short& pair = pairs_[static_cast<std::size_t>(foreground * 8 + background)];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    init_pair(nextPair_, foreground, background);
    pair = nextPair_++;
  }
  return pair;
}

std::optional<KeyStroke> CursesTerminal::readKey(int timeoutMilliseconds) {
  timeout(timeoutMilliseconds);
  wint_t value = 0;
  const int status = get_wch(&value);
  // Comes before the tooSmall_ test, so that a terminal made larger again is noticed.
  if (status == KEY_CODE_YES && value == KEY_RESIZE) {
    fitToSize();
    return std::nullopt;
  }
  // ERR also means that the time ran out, so only a look at the input tells a hang-up; a busy
  // poll, with timeout 0, skips it.
  if (status == ERR && timeoutMilliseconds != 0 && inputHungUp()) throw InputExhausted{};
  if (tooSmall_) return std::nullopt;
  return decodeCursesInput(status, value);
}

void CursesTerminal::fitToSize() {
  tooSmall_ = LINES < MinimumRows || COLS < MinimumColumns;
  drawnValid_ = false;
  clear();
  if (tooSmall_) {
    curs_set(0);
    // Kept in step with curs_set, so that placeCursor turns the cursor on again later.
    cursorVisibility_ = 0;
    attrset(A_NORMAL);
    mvaddstr(0, 0, TooSmallMessage);
  }
  refresh();
}

std::optional<KeyStroke> decodeCursesInput(int status, std::wint_t value) {
  // Key codes and characters share numbers: 259 is KEY_UP with this status, but the letter ă
  // (U+0103) without it.
  if (status == KEY_CODE_YES) {
    switch (value) {
      case KEY_UP: return KeyStroke::extended(scan::Up);
      case KEY_DOWN: return KeyStroke::extended(scan::Down);
      case KEY_LEFT: return KeyStroke::extended(scan::Left);
      case KEY_RIGHT: return KeyStroke::extended(scan::Right);
      case KEY_HOME: return KeyStroke::extended(scan::Home);
      case KEY_END: return KeyStroke::extended(scan::End);
      case KEY_PPAGE: return KeyStroke::extended(scan::PgUp);
      case KEY_NPAGE: return KeyStroke::extended(scan::PgDn);
      case KEY_IC: return KeyStroke::extended(scan::Ins);
      case KEY_DC: return KeyStroke::extended(scan::Del);
      case KEY_BACKSPACE: return KeyStroke::character(keycode::Backspace);
      case KEY_ENTER: return KeyStroke::character(keycode::Enter);
      default: break;
    }
    if (value >= static_cast<std::wint_t>(KEY_F(1)) && value <= static_cast<std::wint_t>(KEY_F(10))) {
      return KeyStroke::extended(scan::functionKey(static_cast<int>(value) - KEY_F0));
    }
    return std::nullopt;
  }
  if (status != OK || value == 0) return std::nullopt;
  switch (value) {
    case 8:
    case 127: return KeyStroke::character(keycode::Backspace);
    case '\n':
    case '\r': return KeyStroke::character(keycode::Enter);
    default: break;
  }
  const auto code = unicodeToCp437(static_cast<char32_t>(value));
  // A character without a CP437 code, such as the euro sign, is dropped as if no key had come.
  if (!code) return std::nullopt;
  return KeyStroke::character(*code);
}

}  // namespace kornix::console
