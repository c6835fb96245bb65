// Shift-JIS (code page 932) text helpers. Text inside both programs is kept as Shift-JIS bytes in
// std::string; these helpers cut it by bytes or by characters and convert it to and from UTF-8 at the
// edges (terminal, windows, standard output, file-system names).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavu {

// True for a byte that starts a double-byte Shift-JIS character (81-9F, E0-FC).
bool is_sjis_lead_byte(unsigned char byte);

// Byte length of the character that starts at text[i] (i < text.size()): 2 for a lead byte with a byte
// after it, 1 otherwise, so a lead byte at the very end stands alone.
std::size_t sjis_char_length(std::string_view text, std::size_t i);

// The longest start of text of at most max_bytes bytes that does not end inside a character.
std::string_view cut_whole_chars(std::string_view text, std::size_t max_bytes);

// Bytes pos..pos+len-1 of text, positions counted from 1; cut to what is there, so a field past the end
// of a short line is empty.
// Inline, as the readers of the data files cut thousands of small fields a day.
inline std::string_view cut_bytes(std::string_view text, std::size_t pos, std::size_t len) {
  if (pos == 0) pos = 1;
  if (pos > text.size()) return {};
  return text.substr(pos - 1, len);
}

// A fixed-position field of a record: byte position counted from 1 and width in bytes.
struct ByteField {
  std::size_t pos;
  std::size_t len;
};
inline std::string_view cut_field(std::string_view record, ByteField field) {
  return cut_bytes(record, field.pos, field.len);
}

// Characters pos..pos+count-1 of text, counted from 1, a double-byte character counting as one.
std::string_view cut_chars(std::string_view text, std::size_t pos, std::size_t count);

// Number of characters in text, a double-byte character counting as one.
std::size_t count_chars(std::string_view text);

// CP932 bytes to UTF-8. A byte sequence that is not valid CP932 becomes U+FFFD, one per byte, so any
// file content can be shown.
std::string sjis_to_utf8(std::string_view sjis);

// The same conversion appended to out.
void append_sjis_as_utf8(std::string& out, std::string_view sjis);

// The same conversion appended to out, with every CR LF turned into LF: Shift-JIS lines as UTF-8 lines.
void append_sjis_lines_as_utf8(std::string& out, std::string_view sjis);

// The same written at `at`, which has sjis_lines_utf8_room(sjis.size()) bytes of room (the conversion
// may write there beyond what it keeps); returns where the UTF-8 text ends. For a buffer whose room is
// kept from text to text.
std::size_t sjis_lines_utf8_room(std::size_t sjis_bytes);
char* put_sjis_lines_as_utf8(char* at, std::string_view sjis);

// sjis_to_utf8 straight through iconv, character by character as iconv takes them. sjis_to_utf8 uses a
// table built once from iconv; this is what that table is checked against.
std::string sjis_to_utf8_through_iconv(std::string_view sjis);

// How many bytes of ASCII the conversions to UTF-8 on this thread have copied eight at a time, without
// looking at each: lets a test see that runs of ASCII take that way, as they must to print quickly.
std::size_t utf8_bytes_copied_by_words();

// UTF-8 to CP932 bytes. A character that CP932 cannot hold becomes '?'.
std::string utf8_to_sjis(std::string_view utf8);

// Full-width form of a text: every single-byte character becomes its double-byte counterpart (digits
// 0-9 become ０-９, the blank becomes the full-width blank); double-byte characters stay as they are.
std::string to_full_width(std::string_view sjis);

// Shift-JIS bytes of a UTF-8 literal written in the source. For the program's own fixed texts; keep the
// result in a static instead of converting per call on a hot path.
std::string sjis(std::string_view utf8_literal);

}  // namespace pavu
