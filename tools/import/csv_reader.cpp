/*
 * Turns CSV bytes in UTF-8 or code page 932 into rows of code page 932 fields and hands them one
 * by one to a callback. Raw pieces enter through feed, which settles the encoding, converts whole
 * lines and appends them to a text buffer, from which parse cuts complete rows. Whatever is
 * incomplete waits in a buffer for the next piece, so the last call must say that it is the last.
 * Lines with malformed UTF-8 are noted by number during conversion and matched to rows afterwards,
 * so converting and parsing must count lines alike.
 */
#include "tools/import/csv_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>

#include "common/sjis.h"
#include "common/text_file.h"

namespace pavu::import {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The piece of the file read at once.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;

// Only ASCII letters change, whatever the locale; all other bytes pass through as they are.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Length of the well-formed UTF-8 character at text[i] (i < size), 0 when the bytes there are none,
// and `cut` when they are the start of one that the text ends inside.
constexpr std::size_t kCut = static_cast<std::size_t>(-1);
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // The bytes 0x80 to 0xC1 and those above 0xF4 can start no character: they are continuation
  // bytes, or leads of overlong or too large forms.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                       : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (length <= 1) return length;
  for (std::size_t k = 1; k < length; ++k) {
    // Bytes are judged in order, so E3 81 at the end of the text is a cut character, while E3 41
    // is malformed however much text follows.
    if (i + k >= text.size()) return kCut;
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and code points above U+10FFFF.
    if (k == 1 && ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next > 0x9F) || (lead == 0xF0 && next < 0x90) ||
                   (lead == 0xF4 && next > 0x8F)))
      return 0;
  }
  return length;
}

// Code page 932 bytes of every code point of the Basic Multilingual Plane (0 for none): one byte in the
// low half, two bytes as lead × 256 + trail; each what utf8_to_sjis makes of it. Most come from reading
// every code page 932 character the other way; iconv is asked, character by character, only where that
// cannot tell: characters with two forms (NEC's and IBM's extensions) and the signs and symbols among
// which it maps some characters one way only (¢ to ￠, − to －), which are checked all.
const std::vector<std::uint16_t>& cp932_of_code_points() {
  // Built at the first call, which C++ lets only one thread do while others wait; later calls just
  // return the finished table.
  static const std::vector<std::uint16_t> table = [] {
    std::vector<std::uint16_t> codes(0x10000, 0);
    // Marks code points that more than one code page 932 byte sequence decodes to.
    std::vector<bool> shared(0x10000, false);
    auto utf8_of = [](unsigned cp) {
      std::string utf8;
      if (cp < 0x800) {
        utf8 += static_cast<char>(0xC0 | (cp >> 6));
      } else {
        utf8 += static_cast<char>(0xE0 | (cp >> 12));
        utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      }
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
      return utf8;
    };
    // A lone '?' is the replacement for a character code page 932 lacks, so it becomes 0; the
    // bytes 82 A0 become 0x82A0.
    auto value_of = [](std::string_view bytes) -> std::uint16_t {
      if (bytes.size() == 1) return bytes[0] == '?' ? 0 : static_cast<unsigned char>(bytes[0]);
      if (bytes.size() == 2)
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]));
      return 0;
    };
    auto take = [&](const std::string& bytes) {
      const std::string utf8 = sjis_to_utf8(bytes);
      const auto b = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(utf8[k])); };
      unsigned cp = 0;
      if (utf8.size() == 2) cp = (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
      else if (utf8.size() == 3) cp = (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
      // cp is still 0 when the bytes did not decode to one character of two or three UTF-8 bytes,
      // so such sequences are dropped here too.
      if (cp < 0x80 || cp == 0xFFFD) return;
      // The first sequence found is only provisional once a second one turns up: iconv then
      // decides below which of them is written.
      if (codes[cp] != 0) shared[cp] = true;
      else codes[cp] = value_of(bytes);
    };
    for (int single = 0x80; single <= 0xFF; ++single) take(std::string(1, static_cast<char>(single)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      // These values are no lead bytes; the loop above has already tried them as single bytes,
      // where the half-width katakana are.
      if (lead >= 0xA0 && lead <= 0xDF) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail)
        if (trail != 0x7F) take(std::string{static_cast<char>(lead), static_cast<char>(trail)});
    }
    auto ask_iconv = [&](unsigned cp) { codes[cp] = value_of(utf8_to_sjis(utf8_of(cp))); };
    for (unsigned cp = 0x80; cp < 0x10000; ++cp) {
      const bool signs = cp < 0x100 || (cp >= 0x2000 && cp < 0x3400) || cp >= 0xFF00;
      if (shared[cp] || (signs && codes[cp] == 0 && !(cp >= 0xD800 && cp < 0xE000))) ask_iconv(cp);
    }
    return codes;
  }();
  return table;
}

class Parser {
 public:
  Parser(Encoding encoding, const std::function<void(const CsvRow&)>& take) : encoding_(encoding), take_(take) {}

  // Still automatic after the last piece means that no piece told the encoding; such text was
  // converted as UTF-8, so that is what is reported.
  Encoding encoding() const { return encoding_ == Encoding::automatic ? Encoding::utf8 : encoding_; }

  // Takes the next raw bytes of the file; `last` for the final piece.
  void feed(std::string_view raw, bool last) {
    raw_.append(raw);
    std::string_view bytes = raw_;
    if (first_) {
      // Too few bytes to tell whether a mark starts the file; they wait in raw_ for the next
      // piece.
      if (bytes.size() < kByteOrderMark.size() && !last) return;
      first_ = false;
      // The mark is dropped even when code page 932 was asked for, but it overrides no encoding
      // that was given.
      if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
        if (encoding_ == Encoding::automatic) encoding_ = Encoding::utf8;
      }
    }
    // Until this settles, the whole lines of earlier pieces were pure ASCII, which converts alike
    // in both encodings, so a late decision spoils nothing already converted.
    if (encoding_ == Encoding::automatic)
      if (std::optional<Encoding> seen = encoding_of(bytes)) encoding_ = *seen;
    // Whole lines only, so that no character is cut between two pieces.
    std::size_t end = bytes.size();
    if (!last) {
      // Cutting after a line feed is right in both encodings, as the byte 0x0A occurs inside no
      // multi-byte character of either. Of "a\nb" the first two bytes are converted and "b" waits.
      std::size_t lf = bytes.rfind('\n');
      end = lf == std::string_view::npos ? 0 : lf + 1;
    }
    std::string_view lines = bytes.substr(0, end);
    if (encoding_ == Encoding::cp932) {
      // These bytes are taken as they stand, so no line of a code page 932 table is ever recorded
      // as bad.
      text_.append(lines);
    } else {
      append_utf8_as_cp932(text_, marked_utf8(lines));
    }
    // The pointer difference is 3 when a byte-order mark was removed in this call and 0 otherwise,
    // so the mark goes together with the converted lines.
    raw_.erase(0, static_cast<std::size_t>(bytes.data() - raw_.data()) + end);
    parse(last);
  }

 private:
  // The lines with every byte that is no UTF-8 made '?', the lines holding them recorded (counted from
  // the lines already converted).
  std::string marked_utf8(std::string_view lines) {
    std::string marked;
    // line counts the line feeds passed, so the current line is line + 1; clean_from is where the
    // text not yet copied to marked starts.
    std::size_t line = converted_lines_, clean_from = 0;
    for (std::size_t i = 0; i < lines.size();) {
      const unsigned char c = static_cast<unsigned char>(lines[i]);
      if (c == '\n') ++line;
      if (c < 0x80) {
        ++i;
        continue;
      }
      std::size_t length = utf8_length(lines, i);
      // Each bad byte gives one '?' and the scan resumes at the very next byte, so good characters
      // after it survive: 61 FF 62 becomes "a?b".
      if (length == 0 || length == kCut) {
        bad_lines_.insert(line + 1);
        marked.append(lines.substr(clean_from, i - clean_from));
        marked += '?';
        clean_from = ++i;
      } else {
        i += length;
      }
    }
    converted_lines_ = line;
    // A replacement leaves clean_from at 1 or more, so 0 means that the lines were clean.
    if (clean_from == 0) return std::string(lines);
    marked.append(lines.substr(clean_from));
    return marked;
  }

  // Takes rows as long as they are complete, then removes them from the front in one go. A row
  // that is cut stays and is parsed again from its start when more text has come.
  void parse(bool last) {
    std::size_t pos = 0;
    while (pos < text_.size()) {
      std::size_t next = 0;
      if (!parse_row(pos, last, next)) break;
      pos = next;
    }
    text_.erase(0, pos);
  }

  // Parses the row starting at text_[pos]; false when the text ends inside it and more is to come.
  bool parse_row(std::size_t pos, bool last, std::size_t& next) {
    // Nothing lasting changes until the row is known to be complete, line_ included, which is what
    // allows a false return to be retried from the same position.
    row_bytes_.clear();
    bounds_.clear();
    std::size_t lines = 0, start = 0;
    bool quoted = false, was_quoted = false;
    std::size_t i = pos;
    const std::size_t size = text_.size();
    for (;;) {
      // At the end of the file the row ends too, even inside an open quote.
      if (i >= size) {
        if (!last) return false;
        break;
      }
      const char c = text_[i];
      if (quoted) {
        if (c == '"') {
          if (i + 1 < size && text_[i + 1] == '"') {
            row_bytes_ += '"';
            i += 2;
            continue;
          }
          if (i + 1 >= size && !last) return false;
          quoted = false;
        } else {
          // Line ends inside quotes belong to the field but still count, or the line numbers of
          // later rows would drift from the file's.
          if (c == '\n') ++lines;
          row_bytes_ += c;
        }
        ++i;
        continue;
      }
      // A quote opens a quoted field only as its first character; elsewhere it is plain text. Text
      // after the closing quote is joined on, so "a"b reads as ab.
      if (c == '"' && row_bytes_.size() == start && !was_quoted) {
        quoted = was_quoted = true;
        ++i;
        continue;
      }
      if (c == ',') {
        // Fields are kept as offsets because row_bytes_ may move while it grows. The row a,"b,c"
        // gives the bytes ab,c with the bounds 0 to 1 and 1 to 4.
        bounds_.push_back({start, row_bytes_.size()});
        start = row_bytes_.size();
        was_quoted = false;
        ++i;
        continue;
      }
      if (c == '\n') {
        ++i;
        ++lines;
        break;
      }
      // Only a carriage return directly before a line feed is dropped; a lone one stays in the
      // field.
      if (c == '\r' && (i + 1 < size ? text_[i + 1] == '\n' : !last)) {
        if (i + 1 >= size) return false;
        ++i;
        continue;
      }
      row_bytes_ += c;
      ++i;
    }
    bounds_.push_back({start, row_bytes_.size()});
    next = i;
    const std::size_t first_line = line_ + 1;
    line_ += lines == 0 ? 1 : lines;
    if (bounds_.size() == 1 && row_bytes_.empty()) return true;  // an empty line
    row_.line = first_line;
    row_.fields.clear();
    // The views point into row_bytes_, which the next row overwrites, so the callback must copy
    // whatever it keeps.
    for (auto [from, to] : bounds_) row_.fields.emplace_back(row_bytes_.data() + from, to - from);
    row_.bad_text_field.reset();
    auto bad = bad_lines_.lower_bound(first_line);
    if (bad != bad_lines_.end() && *bad < first_line + std::max<std::size_t>(lines, 1)) {
      // Conversion records only the line, so the first field with a '?' is named, and field 0 when
      // none has one.
      row_.bad_text_field = 0;
      for (std::size_t f = 0; f < row_.fields.size(); ++f)
        if (row_.fields[f].find('?') != std::string_view::npos) {
          row_.bad_text_field = f;
          break;
        }
    }
    take_(row_);
    return true;
  }

  Encoding encoding_;
  // Held by reference: the caller's function must outlive the parser.
  const std::function<void(const CsvRow&)>& take_;
  bool first_ = true;
  // raw_ holds bytes not yet converted, text_ converted text not yet parsed, and row_bytes_ the
  // unquoted fields of the current row, end to end.
  std::string raw_, text_, row_bytes_;
  std::vector<std::pair<std::size_t, std::size_t>> bounds_;
  std::set<std::size_t> bad_lines_;
  std::size_t converted_lines_ = 0, line_ = 0;
  CsvRow row_;
};

}  // namespace

void append_utf8_as_cp932(std::string& out, std::string_view utf8) {
  const std::vector<std::uint16_t>& codes = cp932_of_code_points();
  // Enough for the whole result, as no character takes more bytes in code page 932 than in UTF-8.
  out.reserve(out.size() + utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // ASCII in runs, as most of a table is.
    std::size_t run = i;
    while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
    out.append(utf8.data() + i, run - i);
    i = run;
    if (i >= utf8.size()) break;
    const std::size_t length = utf8_length(utf8, i);
    // Four-byte characters lie outside the table's range and give one '?' as a whole; malformed
    // bytes give one each.
    if (length == 0 || length == kCut || length == 4) {
      out += '?';
      i += length == 4 ? 4 : 1;
      continue;
    }
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
    // E3 81 82 gives 0x3000 + 0x40 + 2 = 0x3042, whose entry 0x82A0 is written as the bytes 82 A0.
    const std::size_t cp = length == 2 ? (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu)
                                       : (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
    const std::uint16_t code = codes[cp];
    if (code == 0) out += '?';
    else if (code < 0x100) out += static_cast<char>(code);
    else {
      out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    }
    i += length;
  }
}

std::optional<Encoding> encoding_named(std::string_view name) {
  const std::string n = lower(name);
  if (n == "utf-8" || n == "utf8") return Encoding::utf8;
  if (n == "cp932" || n == "sjis" || n == "shift_jis" || n == "shift-jis" || n == "windows-31j") return Encoding::cp932;
  return std::nullopt;
}

std::optional<Encoding> encoding_of(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) return Encoding::utf8;
  bool any = false;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = utf8_length(bytes, i);
    // One malformed sequence settles it, however many good ones came before.
    if (length == 0) return Encoding::cp932;
    if (length == kCut) break;
    any = true;
    i += length;
  }
  if (any) return Encoding::utf8;
  return std::nullopt;
}

Encoding read_csv_bytes(std::string_view bytes, Encoding encoding, const std::function<void(const CsvRow&)>& take) {
  Parser parser(encoding, take);
  parser.feed(bytes, true);
  return parser.encoding();
}

Encoding read_csv_file(const std::string& os_name, const std::string& shown_path, Encoding encoding,
                       const std::function<void(const CsvRow&)>& take) {
  int fd = ::open(os_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError(shown_path, errno == ENOENT ? std::string(kFileNotFound) : std::strerror(errno));
  // Closes the file on every way out, exceptions thrown by the callback included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  Parser parser(encoding, take);
  std::string piece(kPieceBytes, '\0');
  for (;;) {
    ssize_t n = ::read(fd, piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(shown_path, std::strerror(errno));
    // A short read does not mean the end; only the empty read does, and it is passed on as the
    // last piece so that text still held back gets parsed.
    parser.feed(std::string_view(piece.data(), static_cast<std::size_t>(n)), n == 0);
    if (n == 0) break;
  }
  return parser.encoding();
}

}  // namespace pavu::import
