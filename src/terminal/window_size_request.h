#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kornix::terminal {

struct WindowSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The size to ask the terminal's window for, when it is smaller than `needed` and the terminal is of xterm's
// family (xterm, and GNOME Terminal and the other VTE terminals, which call themselves xterm), which takes a
// request to resize its window: each side as large as needed, never smaller than it is. Nothing under tmux or
// screen (the multiplexer's own panes, which keep their size) or for any other terminal.
std::optional<WindowSize> sizeToAskFor(WindowSize now, WindowSize needed, std::string_view terminalType,
                                       bool insideMultiplexer);

// xterm's window operation that asks for a size in rows and columns: CSI 8 ; rows ; columns t. A terminal that
// does not take it ignores it, as it ignores every control sequence it does not know.
std::string windowSizeRequest(WindowSize size);

}  // namespace kornix::terminal
