/*
 * Prepares text for a web page: markup characters become references, long text is cut to a number
 * of characters, and amounts become dollars. Cutting does not escape, so cut first and escape
 * after, or a cut could split a reference such as &amp;.
 */
#include "utility/html/html_text.h"

#include "text/format.h"

namespace kornix::utility {

void appendHtmlText(std::string& page, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': page += "&amp;"; break;
      case '<': page += "&lt;"; break;
      case '>': page += "&gt;"; break;
      case '"': page += "&quot;"; break;
      case '\'': page += "&#39;"; break;
      default: page.push_back(c);
    }
  }
}

std::string htmlText(std::string_view text) {
  std::string page;
  appendHtmlText(page, text);
  return page;
}

std::string shortenedText(std::string_view text, std::size_t characters) {
  if (characters == 0) return {};
  // UTF-8 continuation bytes have the form 10xxxxxx, so only the other bytes count as a character
  // and a cut never falls inside one. With 4 characters allowed, "abcd" stays whole and "abcdef"
  // becomes "abc" and the ellipsis.
  const auto starts = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!starts(text[i])) continue;
    if (seen == characters - 1) {
      // The last place left: the rest fits when it is this one character, else an ellipsis takes it.
      std::size_t next = i + 1;
      while (next < text.size() && !starts(text[next])) ++next;
      if (next == text.size()) return std::string(text);
      return std::string(text.substr(0, i)) + "\u2026";
    }
    ++seen;
  }
  return std::string(text);
}

std::string moneyText(double amount) {
  std::string text = text::formatNumber("###,###,###,###,###.##", amount);
  text.erase(0, text.find_first_not_of(' '));
  // The minus sign goes before the dollar sign: "-5.00" gives "-$5.00".
  if (!text.empty() && text.front() == '-') return "-$" + text.substr(1);
  return "$" + text;
}

}  // namespace kornix::utility
