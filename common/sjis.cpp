#include "common/sjis.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace pavu {

bool is_sjis_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::string_view cut_bytes(std::string_view text, std::size_t pos, std::size_t len) {
  if (pos == 0) pos = 1;
  if (pos > text.size()) return {};
  return text.substr(pos - 1, len);
}

namespace {

// Byte length of the character that starts at text[i].
std::size_t char_length(std::string_view text, std::size_t i) {
  if (is_sjis_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) return 2;
  return 1;
}

// One iconv conversion descriptor per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert between CP932 and UTF-8");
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

 private:
  iconv_t cd_;
};

}  // namespace

std::string_view cut_chars(std::string_view text, std::size_t pos, std::size_t count) {
  if (pos == 0) pos = 1;
  std::size_t i = 0;
  for (std::size_t c = 1; c < pos && i < text.size(); ++c) i += char_length(text, i);
  if (i >= text.size()) return {};
  std::size_t start = i;
  for (std::size_t c = 0; c < count && i < text.size(); ++c) i += char_length(text, i);
  return text.substr(start, i - start);
}

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) ++n;
  return n;
}

std::string sjis_to_utf8(std::string_view sjis_text) {
  thread_local Converter converter("UTF-8", "CP932");
  return converter.convert(sjis_text, "\xEF\xBF\xBD", false);
}

std::string utf8_to_sjis(std::string_view utf8) {
  thread_local Converter converter("CP932", "UTF-8");
  return converter.convert(utf8, "?", true);
}

std::string to_full_width(std::string_view text) {
  static const std::string blank = sjis("　");
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = char_length(text, i);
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
