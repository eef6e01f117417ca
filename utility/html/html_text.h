#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kornix::utility {

// Appends UTF-8 text to a web page with the characters HTML reads as markup (& < > " ') written as character
// references, so that it shows as the same characters in an element's text and in a quoted attribute value.
void appendHtmlText(std::string& page, std::string_view text);
std::string htmlText(std::string_view text);

// UTF-8 text cut to at most `characters` characters, an ellipsis ending what was cut.
std::string shortenedText(std::string_view text, std::size_t characters);

// An amount as the web page writes it: "$1,234.50".
std::string moneyText(double amount);

}  // namespace kornix::utility
