// Race tables as spreadsheets and scraping tools save them: comma-separated values with a header row,
// fields quoted or not (a quoted field may hold commas, line ends and doubled quotes), lines ended by
// CR LF or LF, in UTF-8 (with or without a byte-order mark) or in code page 932. The encoding is told
// from the bytes themselves unless it is given. Fields are handed on as Shift-JIS, the text of the rest
// of the system; a table is read in pieces, so that a large one never lies in memory whole.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pavu::import {

enum class Encoding { automatic, utf8, cp932 };

// "utf-8"/"utf8" or "cp932"/"sjis"/"shift_jis" (any letter case); empty for another text.
std::optional<Encoding> encoding_named(std::string_view name);

// One row of a table: its fields as Shift-JIS bytes, unquoted, and the line it starts on (from 1).
struct CsvRow {
  std::size_t line = 0;
  std::vector<std::string_view> fields;
  // Set when the row holds bytes that are no text of the table's encoding: the field they are in
  // (from 0). The fields then hold '?' for them.
  std::optional<std::size_t> bad_text_field;
};

// Which encoding the bytes look like: UTF-8 when they start with a byte-order mark or every non-ASCII
// byte belongs to a well-formed UTF-8 character (a character cut at the end of the bytes is allowed),
// code page 932 otherwise; empty when there is no non-ASCII byte to tell them apart.
std::optional<Encoding> encoding_of(std::string_view bytes);

// UTF-8 text in code page 932, as utf8_to_sjis makes it ('?' for a character code page 932 lacks), but
// through a table made once rather than iconv: tables are mostly ASCII and short Japanese words, for
// which iconv's per-character work was a third of reading a large table.
void append_utf8_as_cp932(std::string& out, std::string_view utf8);

// Reads the table from the file at `os_name` (the system's name), calling `take` for every row in
// order, the header row included. Throws FileError (naming `shown_path`) when the file cannot be read.
// Returns the encoding it read the table in.
Encoding read_csv_file(const std::string& os_name, const std::string& shown_path, Encoding encoding,
                       const std::function<void(const CsvRow&)>& take);

// The same over bytes held in memory (tests, small tables).
Encoding read_csv_bytes(std::string_view bytes, Encoding encoding, const std::function<void(const CsvRow&)>& take);

}  // namespace pavu::import
