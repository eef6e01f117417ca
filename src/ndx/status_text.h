#pragma once

#include <string>

namespace kornix::ndx {

// What an index status (index_engine.h) means, in words: "it is not an index file, or it is damaged"; a
// system error number in the system's words.
std::string indexStatusText(int status);

}  // namespace kornix::ndx
