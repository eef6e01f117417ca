/*
 * Decides whether to ask for a larger window and spells the request.
 */
#include "terminal/window_size_request.h"

#include <algorithm>

namespace kornix::terminal {

std::optional<WindowSize> sizeToAskFor(WindowSize now, WindowSize needed, std::string_view terminalType,
                                       bool insideMultiplexer) {
  if (now.columns >= needed.columns && now.rows >= needed.rows) return std::nullopt;
  if (insideMultiplexer || !terminalType.starts_with("xterm")) return std::nullopt;
  // A side that is already large enough is kept: 100 by 20 with 80 by 25 needed asks for 100 by
  // 25.
  return WindowSize{std::max(now.columns, needed.columns), std::max(now.rows, needed.rows)};
}

std::string windowSizeRequest(WindowSize size) {
  // Rows go before columns, the reverse of the struct's order: 80 columns by 25 rows gives
  // 8;25;80.
  return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

}  // namespace kornix::terminal
