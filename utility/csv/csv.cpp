/*
 * Builds CSV records and reads them back within limits on the length and number of fields. The
 * reader takes bytes straight from the stream buffer. A record that breaks a limit is still parsed
 * to its line end, with only what fits kept, and the error is raised afterwards, so the following
 * call starts at the next record. Broken quoting is raised at once, in the middle of the record.
 */
#include "utility/csv/csv.h"

#include <algorithm>

namespace kornix::utility {

namespace {

bool needsQuotes(std::string_view field) {
  return std::ranges::any_of(field, [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

}  // namespace

void appendCsvField(std::string& record, std::string_view field) {
  if (!needsQuotes(field)) {
    record += field;
    return;
  }
  record.push_back('"');
  for (const char c : field) {
    if (c == '"') record.push_back('"');
    record.push_back(c);
  }
  record.push_back('"');
}

void writeCsvRecord(std::ostream& out, const std::vector<std::string>& fields) {
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record.push_back(',');
    appendCsvField(record, fields[i]);
  }
  record += "\r\n";
  out << record;
}

int CsvReader::get() { return buffer_.sbumpc(); }
int CsvReader::peek() { return buffer_.sgetc(); }

bool CsvReader::next(std::vector<std::string>& fields) {
  fields.clear();
  if (!started_) {
    started_ = true;
    if (peek() == 0xEF) {
      const std::string bom = "\xEF\xBB\xBF";
      std::string start(3, '\0');
      buffer_.sgetn(start.data(), 3);
      if (start != bom) throw CsvError(1, "the file is not UTF-8 text");
    }
  }
  if (peek() == std::char_traits<char>::eof()) return false;
  ++row_;
  auto endOfLine = [this](int c) {
    if (c == '\n') return true;
    if (c == '\r' && peek() == '\n') {
      get();
      return true;
    }
    return false;
  };
  const auto eof = std::char_traits<char>::eof();
  if (peek() == '\n' || peek() == '\r') {
    if (endOfLine(get())) return true;  // an empty line
    throw CsvError(row_, "a line break inside a field that is not quoted");
  }

  std::string field;
  std::size_t characters = 0;
  std::uint64_t count = 0;  // fields of the record so far; those beyond mostFields_ are not kept
  std::optional<std::size_t> tooLong;
  // Characters are counted at their lead byte, so none is cut in half: with a limit of 3, the é of
  // "abcé" raises the count to 4, its lead byte is dropped, and its continuation byte then fails
  // the last test too.
  const auto keep = [&](int c) {
    if (count >= mostFields_) return;
    if ((c & 0xC0) != 0x80 && ++characters > longestField_) {
      // Only the first field too long is remembered. It has not been added yet, so the size of
      // `fields` is its place.
      if (!tooLong) tooLong = fields.size();
      return;
    }
    if (characters <= longestField_) field.push_back(static_cast<char>(c));
  };
  for (;;) {
    int c = get();
    if (c == '"' && characters == 0) {
      const std::uint64_t startRow = row_;
      for (;;) {
        c = get();
        if (c == eof) throw CsvError(startRow, "a quoted field is not closed");
        if (c == '"') {
          // Inside quotes commas and line breaks are plain text, and a doubled quote gives one.
          if (peek() != '"') break;
          get();
        }
        keep(c);
      }
      c = get();
      if (c != ',' && c != eof && !endOfLine(c)) throw CsvError(row_, "text after the closing quote of a field");
    } else {
      while (c != ',' && c != eof && !endOfLine(c)) {
        if (c == '"') throw CsvError(row_, "a quote inside a field that is not quoted");
        if (c == '\r') throw CsvError(row_, "a line break inside a field that is not quoted");
        keep(c);
        c = get();
      }
    }
    // Counts the fields past the limit as well, so that the error can tell how many the record
    // really has.
    if (count++ < mostFields_) fields.push_back(std::move(field));
    field.clear();
    characters = 0;
    if (c != ',') break;
  }
  // When a record breaks both limits, the number of fields is what gets reported.
  if (count > mostFields_) {
    throw CsvError(row_, "more than " + std::to_string(mostFields_) + " fields", std::nullopt, count);
  }
  if (tooLong) {
    throw CsvError(row_, "more than " + std::to_string(longestField_) + " characters", tooLong);
  }
  return true;
}

}  // namespace kornix::utility
