#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kornix::utility {

// Writes one CSV record (RFC 4180): fields separated by commas, a field quoted (its quotes doubled) when it
// holds a comma, a quote or a line break, the record ended by CR LF.
void writeCsvRecord(std::ostream& out, const std::vector<std::string>& fields);

// A CSV file that does not follow RFC 4180: an unclosed quote, a quote inside a field that is not quoted,
// text after a closing quote.
class CsvError : public std::runtime_error {
 public:
  CsvError(std::uint64_t row, const std::string& what) : std::runtime_error(what), row_(row) {}
  std::uint64_t row() const { return row_; }

 private:
  std::uint64_t row_;
};

// Reads CSV records one at a time (RFC 4180; a record may also end in LF alone; a UTF-8 byte order mark at the
// start is skipped). Rows are numbered from 1 as a spreadsheet numbers them, the header being row 1.
class CsvReader {
 public:
  explicit CsvReader(std::istream& in) : buffer_(*in.rdbuf()) {}

  // The next record's fields; false at the end of the input. An empty line is a record of no fields.
  // Raises CsvError.
  bool next(std::vector<std::string>& fields);
  // The row of the record read last.
  std::uint64_t row() const { return row_; }

 private:
  int get();
  int peek();

  std::streambuf& buffer_;  // read directly: a CSV of a large catalogue has hundreds of millions of characters
  std::uint64_t row_ = 0;
  bool started_ = false;
};

}  // namespace kornix::utility
