#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "startup/command_line.h"

namespace kornix::testing {

// A command line and what it is to come to, for tables of command-line cases.
struct CommandLineCase {
  std::vector<std::string> arguments;
  const char* outcome;
};

// Words joined by blanks, the shape of an outcome.
class OutcomeWords {
 public:
  void add(const std::string& word) { text_ += (text_.empty() ? "" : " ") + word; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// What kornix's options came to, in a line a table can hold.
inline void describeOptions(const startup::CommandLine& line, OutcomeWords& words) {
  if (line.help) words.add("help");
  if (line.version) words.add("version");
  if (line.keysFile) words.add("keys=" + *line.keysFile);
  if (line.screenFile) words.add("screen=" + *line.screenFile);
  if (line.printer) words.add("printer=" + *line.printer);
  if (line.printerUtf8) words.add("utf8");
  for (const auto& [letter, directory] : line.drives) words.add(std::string("drive=") + letter + ":" + directory);
  if (line.catalogLock) words.add("lock=" + std::to_string(*line.catalogLock));
}

// The outcome of `describe`, or "refused: " and the message of the std::invalid_argument it threw.
template <typename Describe>
std::string outcomeOf(Describe&& describe) {
  OutcomeWords words;
  try {
    describe(words);
  } catch (const std::invalid_argument& error) {
    return std::string("refused: ") + error.what();
  }
  return words.text();
}

}  // namespace kornix::testing
