/*
 * Writes CSV records to a stream, quoting the fields that need it, and reads them back one record
 * per call. The reader takes bytes straight from the stream buffer and looks one byte ahead to
 * tell a doubled quote from a closing one and CR LF from a lone CR. The byte order mark is looked
 * for on the first call only, and the row number rises once per record, so line breaks inside
 * quoted fields do not count.
 */
#include "utility/csv.h"

namespace kornix::utility {

namespace {

bool needsQuotes(std::string_view field) { return field.find_first_of(",\"\r\n") != std::string_view::npos; }

}  // namespace

void writeCsvRecord(std::ostream& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.put(',');
    const std::string& field = fields[i];
    if (!needsQuotes(field)) {
      out << field;
      continue;
    }
    out.put('"');
    for (const char c : field) {
      if (c == '"') out.put('"');
      out.put(c);
    }
    out.put('"');
  }
  out << "\r\n";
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
  // A CR ends a line only when LF follows, and that LF is consumed here; outside quotes a lone CR
  // is refused.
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
  for (;;) {
    int c = get();
    if (c == '"' && field.empty()) {
      const std::uint64_t startRow = row_;
      for (;;) {
        c = get();
        if (c == eof) throw CsvError(startRow, "a quoted field is not closed");
        if (c == '"') {
          // Two quotes in a row stand for one, so "a""b" gives a"b; a quote with anything else
          // behind it closes the field.
          if (peek() != '"') break;
          get();
        }
        field.push_back(static_cast<char>(c));
      }
      c = get();
      if (c != ',' && c != eof && !endOfLine(c)) throw CsvError(row_, "text after the closing quote of a field");
    } else {
      while (c != ',' && c != eof && !endOfLine(c)) {
        if (c == '"') throw CsvError(row_, "a quote inside a field that is not quoted");
        if (c == '\r') throw CsvError(row_, "a line break inside a field that is not quoted");
        field.push_back(static_cast<char>(c));
        c = get();
      }
    }
    fields.push_back(std::move(field));
    field.clear();
    // A comma always promises another field: "a," gives two, the second empty, even when the input
    // ends there.
    if (c != ',') return true;
  }
}

}  // namespace kornix::utility
