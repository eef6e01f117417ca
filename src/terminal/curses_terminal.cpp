#include "terminal/curses_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "terminal/terminal_locale.h"
#include "terminal/terminal_type.h"
#include "terminal/terminfo_keys.h"
#include "terminal/window_size_request.h"
#include "text/cp437.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace kornix::terminal {

namespace {

using namespace std::chrono_literals;

constexpr auto BusyLookInterval = 30ms;
constexpr int IdleWaitMilliseconds = 50;
constexpr int Forever = -1;
constexpr std::array<int, 5> CaughtSignals{SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH};
constexpr bool asksToEnd(int signalNumber) { return signalNumber == SIGTERM || signalNumber == SIGHUP; }

// curses' colour for each of the PC's eight base colours (black, blue, green, cyan, red, magenta, brown, grey).
constexpr std::array<short, 8> CursesColor{COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How light each PC colour looks (its luma on the PC's screen, 0 to 255), in PC order.
constexpr std::array<int, 16> Lightness{0, 19, 100, 119, 51, 70, 101, 170, 85, 110, 180, 200, 126, 146, 236, 255};

// The signal handler only records what came; the terminal's own calls act on it (it is restored outside the
// handler, where curses may be called).
// The SIGTERM or SIGHUP received, 0 before one comes.
volatile std::sig_atomic_t endRequested = 0;
// The SIGINT or SIGQUIT received, 0 before one comes.
volatile std::sig_atomic_t interruptTaken = 0;
// Set by a SIGWINCH: the window has changed its size since the screen was last laid out for it.
volatile std::sig_atomic_t windowResized = 0;
// The end of a pipe the handler writes a byte into, so a wait for input that was about to begin when the
// signal came returns at once; -1 before the first terminal is taken.
int wakeWriter = -1;
int wakeReader = -1;

// A terminal that has gone away answers every read at once; the program then ends as if its keys ran out
// instead of spinning.
bool inputHungUp(int fd) {
  pollfd input{fd, POLLIN, 0};
  return ::poll(&input, 1, 0) == 1 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Whole milliseconds from `now` until `then`, 0 once it has passed.
int millisecondsFrom(KeyDecoder::Clock::time_point now, KeyDecoder::Clock::time_point then) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(then - now).count();
  return static_cast<int>(std::max<decltype(left)>(0, left));
}

void setDefaultAction(int signalNumber) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signalNumber, &standard, nullptr);
}

extern "C" void takeSignal(int signalNumber) {
  if (signalNumber == SIGWINCH) {
    windowResized = 1;
  } else if (asksToEnd(signalNumber)) {
    endRequested = signalNumber;
  } else {
    interruptTaken = signalNumber;
  }
  const int callersError = errno;
  [[maybe_unused]] const ssize_t woken = ::write(wakeWriter, "", 1);  // a full pipe has woken the wait already
  errno = callersError;
}

void openWakePipe() {
  if (wakeReader >= 0) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("cannot make a pipe to wait for signals");
  wakeReader = ends[0];
  wakeWriter = ends[1];
}

// Waits up to `milliseconds` (-1: without end) until the terminal has input, a signal has come or its time is
// out.
void awaitInputOrSignal(int inputFd, int milliseconds) {
  std::array<pollfd, 2> watched{{{inputFd, POLLIN, 0}, {wakeReader, POLLIN, 0}}};
  if (::poll(watched.data(), watched.size(), milliseconds) > 0 && (watched[1].revents & POLLIN) != 0) {
    std::array<char, 64> drained;
    while (::read(wakeReader, drained.data(), drained.size()) > 0) {
    }
  }
}

// The window's size as the terminal reports it, nothing when it does not.
std::optional<WindowSize> reportedSize(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return std::nullopt;
  return WindowSize{size.ws_col, size.ws_row};
}

// Words of `text` laid into lines of at most `width` characters; a longer word is cut.
void wrapInto(std::vector<std::string>& lines, const std::string& text, int width) {
  const auto limit = static_cast<std::size_t>(width);
  std::istringstream words(text);
  std::string line;
  for (std::string word; words >> word;) {
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    while (line.size() > limit) {
      lines.push_back(line.substr(0, limit));
      line.erase(0, limit);
    }
  }
  if (!line.empty()) lines.push_back(line);
}

}  // namespace

CursesTerminal::CursesTerminal(const Device& device) : inputFd_(::fileno(device.input)), output_(device.output) {
  if (!::isatty(inputFd_) || !::isatty(::fileno(device.output))) {
    throw std::runtime_error("standard input and output must be a terminal (or give the keys with --keys FILE)");
  }
  if (const auto problem = unfitTerminalType(device.type, ::fileno(device.output))) throw std::runtime_error(*problem);
  takeTerminalCharacterType();
  terminal_ = newterm(device.type ? device.type->c_str() : nullptr, device.output, device.input);
  if (terminal_ == nullptr)
    throw std::runtime_error("cannot use this terminal (TERM=" + terminalTypeName(device.type) + ")");
  set_term(terminal_);
  active_ = true;

  raw();
  noecho();
  nonl();
  // Keys come as bytes, decoded by keys_: curses' own decoding takes a sequence its terminfo entry lacks for Esc
  // and characters.
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  keys_ = KeyDecoder(terminfoKeySequences());
  if (has_colors()) {
    start_color();
    colors_ = true;
    brightColors_ = COLORS >= 16;
  }

  catchSignals();
  askForTheScreensSize(terminalTypeName(device.type));
  fitToSize();
}

// Where the terminal takes it, a window too small is asked to grow (the most common size, 80 x 24, is one row
// short); it is given its size back at the end if it is still as asked.
void CursesTerminal::askForTheScreensSize(const std::string& terminalType) {
  const WindowSize now{COLS, LINES};
  const bool multiplexed = std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr;
  const auto wanted = sizeToAskFor(now, {MinimumColumns, MinimumRows}, terminalType, multiplexed);
  if (!wanted) return;
  std::fputs(windowSizeRequest(*wanted).c_str(), output_);
  std::fflush(output_);
  sizeBeforeRequest_ = now;
  requestedSize_ = *wanted;
}

void CursesTerminal::catchSignals() {
  static_assert(CaughtSignals.size() == std::tuple_size_v<decltype(savedSignals_)>);
  openWakePipe();
  struct sigaction taking {};
  taking.sa_handler = takeSignal;
  sigemptyset(&taking.sa_mask);
  for (std::size_t i = 0; i < CaughtSignals.size(); ++i) {
    SavedSignal& saved = savedSignals_[i];
    saved.number = CaughtSignals[i];
    sigaction(saved.number, &taking, &saved.action);
    // A signal ignored by whoever started the program (nohup) stays ignored.
    if (saved.action.sa_handler == SIG_IGN) sigaction(saved.number, &saved.action, nullptr);
  }
}

// After finish() the program may still need the screen (a chain that could not start reports its error): the
// next draw takes the terminal again.
void CursesTerminal::resume() {
  if (active_) return;
  active_ = true;
  catchSignals();
  drawnValid_ = false;
}

CursesTerminal::~CursesTerminal() {
  release();
  delscreen(terminal_);
}

std::optional<KeyStroke> CursesTerminal::pollBusy(const Screen& screen) {
  endIfInterrupted();
  const auto now = std::chrono::steady_clock::now();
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
    show(screen);
    if (const auto key = readKey(Forever)) return *key;
  }
}

void CursesTerminal::bell() {
  if (active_) beep();
}

void CursesTerminal::finish(const Screen&) { release(); }

int CursesTerminal::endingSignal() const { return endRequested; }

void CursesTerminal::release() {
  if (!active_) return;
  for (const auto& saved : savedSignals_) sigaction(saved.number, &saved.action, nullptr);
  endwin();
  active_ = false;
  if (sizeBeforeRequest_ && WindowSize{COLS, LINES} == requestedSize_) {
    std::fputs(windowSizeRequest(*sizeBeforeRequest_).c_str(), output_);
    std::fflush(output_);
  }
  sizeBeforeRequest_.reset();
  // Taken before the handlers were put back, but not acted on yet.
  if (interruptTaken) endBySignal(interruptTaken);
}

// A SIGINT or SIGQUIT gives the terminal back and ends the program by that signal, as it would have without the
// handler.
void CursesTerminal::endIfInterrupted() {
  if (interruptTaken) release();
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
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x07;
  const bool bright = foreground >= 8;
  attr_t attributes = A_NORMAL;
  short pair = 0;
  if (colors_) {
    const short base = CursesColor[static_cast<std::size_t>(foreground & 0x07)];
    pair = colorPair(static_cast<short>(bright && brightColors_ ? base + 8 : base),
                     CursesColor[static_cast<std::size_t>(background)]);
    if (bright && !brightColors_) attributes |= A_BOLD;
    if (cell.attribute & 0x80) attributes |= A_BLINK;
  } else {
    const MonochromeLook look = monochromeLook(cell.attribute);
    if (look.reverse) attributes |= A_REVERSE;
    if (look.bold) attributes |= A_BOLD;
    if (look.blink) attributes |= A_BLINK;
  }
  const wchar_t glyph[2] = {static_cast<wchar_t>(text::cp437ToUnicode(cell.ch)), L'\0'};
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
  short& pair = pairs_[static_cast<std::size_t>(foreground * 8 + background)];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    init_pair(nextPair_, foreground, background);
    pair = nextPair_++;
  }
  return pair;
}

// Only a program that waits for a key is ended (by a hang-up, a signal, or leaving a window too small): one
// that polls while busy finishes its work first.
std::optional<KeyStroke> CursesTerminal::readKey(int timeoutMilliseconds) {
  using namespace std::chrono;
  const bool waiting = timeoutMilliseconds != 0;
  endIfInterrupted();
  if (waiting && endRequested) throw InputExhausted{};
  const auto start = KeyDecoder::Clock::now();
  for (;;) {
    while (keys_.hasInput()) {
      if (const auto key = keyOf(keys_.take(), waiting)) return key;
    }
    // Until the caller's timeout runs out, and no longer than the decoder may hold what it has.
    const auto now = KeyDecoder::Clock::now();
    int wait = timeoutMilliseconds < 0 ? Forever : millisecondsFrom(now, start + milliseconds(timeoutMilliseconds));
    if (const auto due = keys_.deadline()) {
      const int untilDue = millisecondsFrom(now, *due) + 1;
      wait = wait == Forever ? untilDue : std::min(wait, untilDue);
    }
    awaitInputOrSignal(inputFd_, wait);
    endIfInterrupted();
    if (windowResized) {
      takeTheNewSize();
      return std::nullopt;
    }
    timeout(0);
    const int got = getch();
    // curses' own notice of a new size, from a SIGWINCH that came while the terminal was given back.
    if (got == KEY_RESIZE) {
      fitToSize();
      return std::nullopt;
    }
    if (got != ERR) {
      keys_.feed(static_cast<std::uint8_t>(got), KeyDecoder::Clock::now());
      continue;
    }
    keys_.wait(KeyDecoder::Clock::now());
    if (keys_.hasInput()) continue;
    if (waiting && (endRequested || inputHungUp(inputFd_))) throw InputExhausted{};
    if (timeoutMilliseconds >= 0 && KeyDecoder::Clock::now() - start >= milliseconds(timeoutMilliseconds)) {
      return std::nullopt;
    }
  }
}

// A window too small for the screen takes only the keys that leave it; any other input, and a key refused
// (the bell for it), gives nothing.
std::optional<KeyStroke> CursesTerminal::keyOf(DecodedInput input, bool waiting) {
  if (tooSmall_) {
    if (waiting && input.kind == DecodedInput::Kind::Key && leavesTooSmallWindow(input.key)) {
      leftWhileTooSmall_ = true;
      throw InputExhausted{};
    }
    return std::nullopt;
  }
  if (input.kind == DecodedInput::Kind::Refused) {
    beep();  // as for a full field: the key is refused aloud, nothing changes
    return std::nullopt;
  }
  return input.key;
}

void CursesTerminal::takeTheNewSize() {
  windowResized = 0;
  if (const auto size = reportedSize(::fileno(output_))) resize_term(size->rows, size->columns);
  fitToSize();
}

void CursesTerminal::fitToSize() {
  tooSmall_ = LINES < MinimumRows || COLS < MinimumColumns;
  drawnValid_ = false;
  clear();
  if (tooSmall_) {
    curs_set(0);
    cursorVisibility_ = 0;
    attrset(A_NORMAL);
    int row = 0;
    for (const std::string& line : tooSmallMessage(COLS, LINES)) mvaddstr(row++, 0, line.c_str());
  }
  refresh();
}

void endBySignal(int signalNumber) {
  setDefaultAction(signalNumber);
  raise(signalNumber);
  _exit(128 + signalNumber);  // not reached: the default action of the signals asking to end is to end
}

MonochromeLook monochromeLook(std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const auto lightness = [](int colour) { return Lightness[static_cast<std::size_t>(colour)]; };
  return {lightness(background) > lightness(foreground), foreground >= 8, (attribute & 0x80) != 0};
}

std::vector<std::string> tooSmallMessage(int columns, int rows) {
  std::vector<std::string> lines;
  for (const std::string& sentence :
       {"kornix needs a terminal of at least " + std::to_string(CursesTerminal::MinimumColumns) + " columns and " +
            std::to_string(CursesTerminal::MinimumRows) + " rows.",
        "This window has " + std::to_string(columns) + " columns and " + std::to_string(rows) + " rows.",
        std::string("Please enlarge it: kornix goes on when it is big enough."),
        std::string("Drag its edge or use a smaller font; in tmux or screen, enlarge the pane."),
        std::string("Esc, F10 or Ctrl-C leaves kornix.")}) {
    wrapInto(lines, sentence, columns);
  }
  lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::max(rows, 0))));
  return lines;
}

std::string tooSmallEnding() {
  return "left at the request to enlarge the window: kornix needs a terminal of at least " +
         std::to_string(CursesTerminal::MinimumColumns) + " columns and " +
         std::to_string(CursesTerminal::MinimumRows) + " rows";
}

bool leavesTooSmallWindow(KeyStroke key) {
  constexpr std::uint8_t CtrlC = 3;
  return key.is(keycode::Esc) || key.is(CtrlC) || key.isExtended(scan::F10);
}

}  // namespace kornix::terminal
