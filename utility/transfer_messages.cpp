#include "utility/transfer_messages.h"

namespace kornix::utility {

std::string entriesText(std::uint64_t entries, const std::string& shown) {
  return shown + (entries == 1 ? " entry" : " entries");
}

std::string exportedText(std::uint64_t entries, const std::string& shown, const std::string& file) {
  return entriesText(entries, shown) + " exported to " + file + ".";
}

std::string importedText(const ImportResult& result, const std::string& shown, const std::string& file) {
  std::string text = entriesText(result.entries, shown) + " imported from " + file + ", numbered " +
                     std::to_string(result.first);
  if (result.last != result.first) text += " to " + std::to_string(result.last);
  text += ".";
  if (result.unflushed) {
    text += " The import is done, but its directory could not be flushed (" + result.unflushed->trouble() +
            "): a power cut before the system writes it out could still undo it.";
  }
  return text;
}

}  // namespace kornix::utility
