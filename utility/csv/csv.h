#pragma once

#include <cstdint>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kornix::utility {

// Writes one CSV record (RFC 4180): fields separated by commas, a field quoted (its quotes doubled) when it
// holds a comma, a quote or a line break, the record ended by CR LF.
void writeCsvRecord(std::ostream& out, const std::vector<std::string>& fields);
// Appends one field to a record being built, quoted as writeCsvRecord quotes it (no separator, no line end).
void appendCsvField(std::string& record, std::string_view field);

// A CSV file that does not follow RFC 4180: an unclosed quote, a quote inside a field that is not quoted,
// text after a closing quote; or a field longer, or a record of more fields, than the reader takes.
class CsvError : public std::runtime_error {
 public:
  CsvError(std::uint64_t row, const std::string& what, std::optional<std::size_t> field = std::nullopt,
           std::optional<std::uint64_t> fields = std::nullopt)
      : std::runtime_error(what), row_(row), field_(field), fields_(fields) {}
  std::uint64_t row() const { return row_; }
  // For a field too long, its place in the record (from 0): the record was read to its end, so the reader can go
  // on with the next one. Nothing for a fault after which the text cannot be read as records any more.
  std::optional<std::size_t> field() const { return field_; }
  // For a record of more fields than the reader takes, how many it has: it too was read to its end.
  std::optional<std::uint64_t> fields() const { return fields_; }
  // Whether the reader can go on with the next record.
  bool readOn() const { return field_ || fields_; }

 private:
  std::uint64_t row_;
  std::optional<std::size_t> field_;
  std::optional<std::uint64_t> fields_;
};

// Reads CSV records one at a time (RFC 4180; a record may also end in LF alone; a UTF-8 byte order mark at the
// start is skipped). Rows are numbered from 1 as a spreadsheet numbers them, the header being row 1.
class CsvReader {
 public:
  // Fields of more than `longestField` characters (UTF-8) are refused: a field's text is kept only up to that
  // length, so memory does not grow with a field's length. So are records of more than `mostFields` fields: the
  // fields after those are counted, never kept.
  explicit CsvReader(std::istream& in, std::size_t longestField = std::numeric_limits<std::size_t>::max(),
                     std::size_t mostFields = std::numeric_limits<std::size_t>::max())
      : buffer_(*in.rdbuf()), longestField_(longestField), mostFields_(mostFields) {}

  // The most fields the records from the next one on may have.
  void limitFields(std::size_t mostFields) { mostFields_ = mostFields; }

  // The next record's fields; false at the end of the input. An empty line is a record of no fields.
  // Raises CsvError, for a field too long or too many fields once its record has been read to its end.
  bool next(std::vector<std::string>& fields);
  // The row of the record read last.
  std::uint64_t row() const { return row_; }

 private:
  int get();
  int peek();

  std::streambuf& buffer_;  // read directly: a CSV of a large catalogue has hundreds of millions of characters
  std::size_t longestField_;
  std::size_t mostFields_;
  std::uint64_t row_ = 0;
  bool started_ = false;
};

}  // namespace kornix::utility
