// Fuzzed text read as a key script: it is either refused with KeyScriptError naming a place inside the text,
// or read into no more items than it has characters, every {ahead} standing before a key.
#include <algorithm>
#include <string_view>

#include "terminal/key_script.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kornix::terminal;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<ScriptItem> items = parseKeyScript(text);
    kornix::fuzz::require(items.size() <= size);
    for (const ScriptItem& item : items) kornix::fuzz::require(!(item.isDump() && item.ahead));
  } catch (const KeyScriptError& error) {
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    kornix::fuzz::require(error.line() >= 1 && error.line() <= lines);
    kornix::fuzz::require(error.column() >= 1 && static_cast<std::size_t>(error.column()) <= size + 1);
  }
  return 0;
}
