/*
 * Turns an index status number into a phrase for a message: fixed words for the codes it names,
 * the system's words for other small positive numbers, and the bare number for the rest.
 */
#include "ndx/status_text.h"

#include <cstring>

#include "ndx/index_engine.h"

namespace kornix::ndx {

std::string indexStatusText(int code) {
  switch (code) {
    case status::FileNotFound: return "the file is not there";
    case status::PathNotFound: return "the directory or drive does not exist";
    case status::TooManyOpen: return "too many files are open";
    case status::AccessDenied: return "access denied";
    case status::BadName: return "not a usable index file name";
    case status::NotOpen: return "the index is not open";
    case status::NotAnIndex: return "it is not an index file, or it is damaged";
    case status::WrongKeyLength: return "its keys are not 40 characters long";
    case status::DuplicateKey: return "the key is already in an index that allows each key once";
    case status::NoMemory: return "not enough memory";
    default: break;
  }
  // Tried after the switch, so a code named there keeps its wording here.
  if (code > 0 && code < 100) return std::strerror(code);  // a system error number
  // An unnamed 250 gives "index status 250".
  return "index status " + std::to_string(code);
}

}  // namespace kornix::ndx
