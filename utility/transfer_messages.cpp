/*
 * Words the closing messages of export and import, and the warning about a failed flush. The count
 * is passed twice: as a number, to choose singular or plural, and as the text to show.
 */
#include "utility/transfer_messages.h"

#include "utility/shown_text.h"

namespace kornix::utility {

// Only 1 takes the singular, so 0 gives "0 entries".
std::string entriesText(std::uint64_t entries, const std::string& shown) {
  return shown + (entries == 1 ? " entry" : " entries");
}

std::string exportedText(std::uint64_t entries, const std::string& shown, const std::string& file) {
  return entriesText(entries, shown) + " exported to " + shownText(file) + ".";
}

std::string importedText(const ImportResult& result, const std::string& shown, const std::string& file) {
  std::string text = entriesText(result.entries, shown) + " imported from " + shownText(file) + ", numbered " +
                     std::to_string(result.first);
  // A single entry has equal first and last numbers: 5 and 5 give "numbered 5", 5 and 6 give
  // "numbered 5 to 6".
  if (result.last != result.first) {
    text += " to ";
    text += std::to_string(result.last);
  }
  text += ".";
  if (result.unflushed) {
    text += ' ';
    text += doneButUnflushedText(*result.unflushed, "import");
  }
  return text;
}

std::string doneButUnflushedText(const platform::PlatformError& flush, const std::string& change) {
  return "The " + change + " is done, but its directory could not be flushed (" + flush.trouble() +
         "): a power cut before the system writes it out could still undo it.";
}

}  // namespace kornix::utility
