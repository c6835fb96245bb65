#include "common/sjis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <stdexcept>
#include <vector>

namespace pavu {

bool is_sjis_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::size_t sjis_char_length(std::string_view text, std::size_t i) {
  if (is_sjis_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) return 2;
  return 1;
}

std::string_view cut_whole_chars(std::string_view text, std::size_t max_bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t len = sjis_char_length(text, end);
    if (end + len > max_bytes) break;
    end += len;
  }
  return text.substr(0, end);
}

namespace {

// One iconv conversion descriptor per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    // A system without the code-page module (or a static build, which cannot load one) ends up here.
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("no converter from ") + from + " to " + to +
                               " (code page 932): the system's iconv cannot open it: " + std::strerror(errno));
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts input; at a sequence it cannot convert it writes replacement and skips one character
  // (one byte of CP932 input, one whole sequence of UTF-8 input).
  std::string convert(std::string_view input, std::string_view replacement, bool utf8_input) {
    std::string out;
    out.reserve(input.size() * 2);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    char buffer[1024];
    while (in_left > 0) {
      char* dst = buffer;
      std::size_t dst_left = sizeof buffer;
      std::size_t rc = iconv(cd_, &in, &in_left, &dst, &dst_left);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      if (rc == static_cast<std::size_t>(-1)) {
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: skip one character of the input.
        out.append(replacement);
        std::size_t skip = 1;
        if (utf8_input) {
          // Skip the rest of a broken UTF-8 sequence: its continuation bytes.
          while (skip < in_left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        }
        in += skip;
        in_left -= skip;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return out;
  }

  // What iconv makes of exactly the bytes given, taken as one character.
  enum class Unit { whole, incomplete, invalid };
  Unit convert_unit(std::string_view input, std::string& output) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    char buffer[64];
    char* dst = buffer;
    std::size_t dst_left = sizeof buffer;
    const std::size_t rc = iconv(cd_, &in, &in_left, &dst, &dst_left);
    const int failure = errno;
    output.assign(buffer, static_cast<std::size_t>(dst - buffer));
    if (rc != static_cast<std::size_t>(-1) && in_left == 0) return Unit::whole;
    return rc == static_cast<std::size_t>(-1) && failure == EINVAL && output.empty() ? Unit::incomplete : Unit::invalid;
  }

 private:
  iconv_t cd_;
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The place, counted in bytes from the first in memory, of the first byte of an eight-byte word whose
// high bit is set in `flags` (which is not 0).
std::size_t first_flagged_byte(std::uint64_t flags) {
  if constexpr (std::endian::native == std::endian::little) return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
  else return static_cast<std::size_t>(std::countl_zero(flags)) / 8;
}

// The UTF-8 bytes iconv gives for one CP932 character; length 0 stands for bytes that are not one.
struct Utf8Unit {
  std::array<char, 7> bytes{};
  std::uint8_t length = 0;
};
// Units are copied eight bytes at a time, so the conversion keeps this much room beyond what it writes.
constexpr std::size_t kUnitCopy = sizeof(Utf8Unit);

// Writes a character's UTF-8 at dst (the whole unit, in one fixed-size copy), or U+FFFD for bytes that
// are not one, and returns the end of what it wrote.
inline char* put_unit(char* dst, const Utf8Unit& unit) {
  if (unit.length == 0) {
    std::memcpy(dst, kReplacement.data(), kReplacement.size());
    return dst + kReplacement.size();
  }
  std::memcpy(dst, &unit, kUnitCopy);
  return dst + unit.length;
}

thread_local std::size_t bytes_copied_by_words = 0;

// How iconv converts each CP932 byte and each pair of a lead byte and any byte, asked once and kept:
// converting the printed text of a day through iconv costs more than all the rest of printing it. The
// table is built from iconv itself, so iconv stays what decides every character.
class Utf8Table {
 public:
  Utf8Table() {
    Converter converter("UTF-8", "CP932");
    std::string output;
    for (int b = 0; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      const Converter::Unit unit = converter.convert_unit(std::string_view(&byte, 1), output);
      if (unit == Converter::Unit::whole) keep(single_[b], output, 1);
      kept_as_is_[b] = unit == Converter::Unit::whole && output.size() == 1 && output[0] == byte;
      if (unit == Converter::Unit::incomplete) lead_index_[b] = static_cast<std::uint8_t>(++lead_count_);
    }
    ascii_as_is_ = std::all_of(kept_as_is_.begin(), kept_as_is_.begin() + 0x80, [](bool kept) { return kept; });
    pairs_.resize(static_cast<std::size_t>(lead_count_) * 256);
    for (int b = 0; b < 256; ++b) {
      if (lead_index_[b] == 0) continue;
      for (int t = 0; t < 256; ++t) {
        const char pair[2] = {static_cast<char>(b), static_cast<char>(t)};
        if (converter.convert_unit(std::string_view(pair, 2), output) == Converter::Unit::whole)
          keep(pair_unit(static_cast<unsigned char>(b), static_cast<unsigned char>(t)), output, 2);
      }
    }
  }

  // Exactly what Converter::convert gives: a byte that starts no character, or a lead byte whose pair is
  // not one, or a lead byte at the end, becomes U+FFFD and the conversion goes on at the next byte.
  // With lf_line_ends, CR LF becomes LF. Writes at `dst`, which has room(n) bytes; returns the end.
  char* put(char* dst, std::string_view sjis_text, bool lf_line_ends) const {
    if (!ascii_as_is_) return put_each(dst, sjis_text, 0, lf_line_ends);
    return lf_line_ends ? put_runs<true>(dst, sjis_text) : put_runs<false>(dst, sjis_text);
  }

  // The most bytes put() writes for n bytes of text, its copies beyond the end included.
  std::size_t room(std::size_t n) const { return n * widest_per_byte_ + kUnitCopy; }

  void append(std::string& out, std::string_view sjis_text, bool lf_line_ends) const {
    const std::size_t start = out.size();
    out.resize(start + room(sjis_text.size()));
    out.resize(static_cast<std::size_t>(put(out.data() + start, sjis_text, lf_line_ends) - out.data()));
  }

 private:
  // Most of a printed text is runs of ASCII, which iconv leaves as they are (checked when the table is
  // built), between double-byte characters and line ends. Eight bytes at a time are copied, and the
  // copy goes on after the last of them before the first byte that needs more: one with its high bit
  // set, or a CR when line ends change. The table's parts are taken into locals first: the stores of
  // the text could otherwise be its own bytes for all the compiler knows, and it would load them anew
  // after every store.
  template <bool kLfLineEnds>
  char* put_runs(char* dst, std::string_view sjis_text) const {
    const std::size_t n = sjis_text.size();
    const auto* in = reinterpret_cast<const unsigned char*>(sjis_text.data());
    const std::uint8_t* const lead_index = lead_index_.data();
    const Utf8Unit* const pairs = pairs_.data();
    const Utf8Unit* const single = single_.data();
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
    std::size_t i = 0, by_words = 0;
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, in + i, 8);
      std::memcpy(dst, &word, 8);
      std::uint64_t stops = word & kHighBits;
      if constexpr (kLfLineEnds) {
        // The lowest flagged byte is exactly the first CR: a false flag can only follow a true one.
        const std::uint64_t cr = word ^ (kOnes * '\r');
        stops |= (cr - kOnes) & ~cr & kHighBits;
      }
      if (stops == 0) {
        dst += 8;
        i += 8;
        by_words += 8;
        continue;
      }
      const std::size_t plain = first_flagged_byte(stops);
      dst += plain;
      i += plain;
      by_words += plain;
      if (i + 8 > n) break;
      // The characters that need more, one after another, while the text has eight bytes left (so the
      // byte after each is the text's own).
      for (;;) {
        const unsigned char b = in[i];
        if (kLfLineEnds && b == '\r') {
          if (in[i + 1] == '\n') {
            *dst++ = '\n';
            i += 2;
          } else {
            *dst++ = '\r';
            ++i;
          }
        } else {
          const std::uint8_t lead = lead_index[b];
          const Utf8Unit* unit = &single[b];
          std::size_t used = 1;
          if (lead != 0) {
            const Utf8Unit& pair = pairs[static_cast<std::size_t>(lead - 1) * 256 + in[i + 1]];
            if (pair.length != 0) {
              unit = &pair;
              used = 2;
            }
          }
          dst = put_unit(dst, *unit);
          i += used;
        }
        if (i + 8 > n) break;
        const unsigned char next = in[i];
        if ((next & 0x80) == 0 && !(kLfLineEnds && next == '\r')) break;
      }
    }
    bytes_copied_by_words += by_words;
    return put_each(dst, sjis_text, i, kLfLineEnds);
  }

  // The same, one character at a time from byte `from` on: for the last few bytes of a text, and for
  // a code page that would change some ASCII byte.
  char* put_each(char* dst, std::string_view sjis_text, std::size_t from, bool lf_line_ends) const {
    const std::size_t n = sjis_text.size();
    const auto* in = reinterpret_cast<const unsigned char*>(sjis_text.data());
    for (std::size_t i = from; i < n;) {
      const unsigned char b = in[i];
      const Utf8Unit* unit = &single_[b];
      std::size_t used = 1;
      if (lead_index_[b] != 0 && i + 1 < n) {
        const Utf8Unit& pair = pair_unit(b, in[i + 1]);
        if (pair.length != 0) {
          unit = &pair;
          used = 2;
        }
      }
      // With LF line ends the CR of a CR LF is dropped.
      if (!(lf_line_ends && b == '\r' && i + 1 < n && in[i + 1] == '\n' && unit->length != 0))
        dst = put_unit(dst, *unit);
      i += used;
    }
    return dst;
  }

  Utf8Unit& pair_unit(unsigned char lead, unsigned char trail) {
    return pairs_[static_cast<std::size_t>(lead_index_[lead] - 1) * 256 + trail];
  }
  const Utf8Unit& pair_unit(unsigned char lead, unsigned char trail) const {
    return pairs_[static_cast<std::size_t>(lead_index_[lead] - 1) * 256 + trail];
  }

  void keep(Utf8Unit& unit, const std::string& utf8, std::size_t taken) {
    if (utf8.empty() || utf8.size() > unit.bytes.size())
      throw std::runtime_error("iconv converts a CP932 character to an unexpected UTF-8 form");
    std::copy(utf8.begin(), utf8.end(), unit.bytes.begin());
    unit.length = static_cast<std::uint8_t>(utf8.size());
    widest_per_byte_ = std::max(widest_per_byte_, (utf8.size() + taken - 1) / taken);
  }

  std::array<Utf8Unit, 256> single_{};
  std::array<std::uint8_t, 256> lead_index_{};
  std::array<bool, 256> kept_as_is_{};  // a single byte iconv gives back unchanged
  bool ascii_as_is_ = false;             // true for every byte below 0x80
  int lead_count_ = 0;
  std::vector<Utf8Unit> pairs_;
  std::size_t widest_per_byte_ = kReplacement.size();
};

const Utf8Table& utf8_table() {
  static const Utf8Table table;
  return table;
}

}  // namespace

std::size_t utf8_bytes_copied_by_words() { return bytes_copied_by_words; }

std::string_view cut_chars(std::string_view text, std::size_t pos, std::size_t count) {
  if (pos == 0) pos = 1;
  std::size_t i = 0;
  for (std::size_t c = 1; c < pos && i < text.size(); ++c) i += sjis_char_length(text, i);
  if (i >= text.size()) return {};
  std::size_t start = i;
  for (std::size_t c = 0; c < count && i < text.size(); ++c) i += sjis_char_length(text, i);
  return text.substr(start, i - start);
}

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += sjis_char_length(text, i)) ++n;
  return n;
}

std::string sjis_to_utf8(std::string_view sjis_text) {
  std::string out;
  utf8_table().append(out, sjis_text, false);
  return out;
}

void append_sjis_as_utf8(std::string& out, std::string_view sjis_text) { utf8_table().append(out, sjis_text, false); }

void append_sjis_lines_as_utf8(std::string& out, std::string_view sjis_text) { utf8_table().append(out, sjis_text, true); }

std::size_t sjis_lines_utf8_room(std::size_t sjis_bytes) { return utf8_table().room(sjis_bytes); }

char* put_sjis_lines_as_utf8(char* at, std::string_view sjis_text) { return utf8_table().put(at, sjis_text, true); }

std::string sjis_to_utf8_through_iconv(std::string_view sjis_text) {
  thread_local Converter converter("UTF-8", "CP932");
  return converter.convert(sjis_text, kReplacement, false);
}

std::string utf8_to_sjis(std::string_view utf8) {
  thread_local Converter converter("CP932", "UTF-8");
  return converter.convert(utf8, "?", true);
}

std::string to_full_width(std::string_view text) {
  static const std::string blank = sjis("　");
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = sjis_char_length(text, i);
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (len == 1 && c == ' ') {
      out += blank;
    } else if (len == 1 && c > 0x20 && c < 0x7F) {
      // U+FF01..U+FF5E mirror ASCII 21..7E; CP932 holds all of them.
      char32_t wide = 0xFF01 + (c - 0x21);
      std::string utf8;
      utf8 += static_cast<char>(0xE0 | (wide >> 12));
      utf8 += static_cast<char>(0x80 | ((wide >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (wide & 0x3F));
      out += utf8_to_sjis(utf8);
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

std::string sjis(std::string_view utf8_literal) { return utf8_to_sjis(utf8_literal); }

}  // namespace pavu
