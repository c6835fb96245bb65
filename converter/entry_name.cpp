/*
 * Turns the raw folder and name bytes of an archive entry into path parts, along with the
 * character set they passed as. read_stored_name joins both fields and splits the result as
 * Shift-JIS; if that fails it splits the same bytes again as UTF-8, and if that fails too it keeps
 * an ASCII rendering for display. next_utf8 is the strict decoder behind both the UTF-8 check and
 * is_usable_file_name, which judges a finished system name on its own.
 */
#include "converter/entry_name.h"

#include <cstdint>
#include <optional>

#include "common/sjis.h"

namespace kalvo {

namespace {

bool is_separator(unsigned char b) { return b == '\\' || b == '/' || b == 0xFF; }

bool is_sjis_trail_byte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// A single byte that stands for a character of its own in Shift-JIS: ASCII and half-width katakana.
bool is_sjis_single(unsigned char b) { return b < 0x80 || (b >= 0xA1 && b <= 0xDF); }

// The next UTF-8 character of text at i (moved past it), or nullopt for a broken, overlong or
// surrogate sequence.
std::optional<std::uint32_t> next_utf8(std::string_view text, std::size_t& i) {
  auto b = static_cast<unsigned char>(text[i]);
  std::size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || i + length > text.size()) return std::nullopt;
  std::uint32_t code = length == 1 ? b : length == 2 ? (b & 0x1Fu) : length == 3 ? (b & 0x0Fu) : (b & 0x07u);
  for (std::size_t k = 1; k < length; ++k) {
    auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (c & 0x3Fu);
  }
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The smallest code for each length turns away overlong forms: C0 AF has two bytes and decodes
  // to 0x2F, a slash, but two-byte codes start at 0x80. On failure i stays where it was, so a
  // caller must stop instead of looping on.
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  i += length;
  return code;
}

struct Split {
  std::vector<std::string> parts;
  bool starts_at_separator = false;
  bool valid = true;
};

// Splits at separators; in Shift-JIS a lead byte takes the byte after it when that is a trail byte.
Split split(std::string_view bytes, NameReading reading) {
  Split out;
  std::string part;
  auto finish = [&] {
    if (!part.empty() && part != ".") out.parts.push_back(part);
    part.clear();
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (reading == NameReading::sjis && pavu::is_sjis_lead_byte(b)) {
      // The pair is taken before the separator test, because 0x5C is both the backslash and a
      // possible trail byte: 95 5C stays one character and does not end the part.
      if (i + 1 < bytes.size() && is_sjis_trail_byte(static_cast<unsigned char>(bytes[i + 1]))) {
        part += bytes.substr(i, 2);
        ++i;
      } else {
        out.valid = false;
        part += static_cast<char>(b);
      }
    } else if (is_separator(b)) {
      if (i == 0) out.starts_at_separator = true;
      finish();
    } else {
      if (reading == NameReading::sjis && !is_sjis_single(b)) out.valid = false;
      part += static_cast<char>(b);
    }
  }
  finish();
  // Checking after the split loses nothing, since no separator byte can occur inside a valid
  // multi-byte UTF-8 sequence.
  if (reading == NameReading::utf8) {
    for (const std::string& p : out.parts) {
      for (std::size_t i = 0; i < p.size();)
        if (!next_utf8(p, i)) {
          out.valid = false;
          break;
        }
    }
  }
  return out;
}

// Shift-JIS that the system's code page 932 holds character by character (no unassigned codes).
bool converts_whole(const std::string& sjis_part) {
  return pavu::sjis_to_utf8(sjis_part).find("\xEF\xBF\xBD") == std::string::npos;
}

std::string plain_ascii(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  return out;
}

}  // namespace

StoredName read_stored_name(std::string_view folder, std::string_view name) {
  std::string whole(folder);
  // An empty folder gets no separator; with one, a bare file name would begin with FF and be
  // reported as absolute.
  if (!whole.empty() && !is_separator(static_cast<unsigned char>(whole.back()))) whole += '\xFF';
  whole += name;

  StoredName stored;
  Split parts = split(whole, NameReading::sjis);
  if (parts.valid) {
    for (const std::string& p : parts.parts)
      if (!converts_whole(p)) parts.valid = false;
  }
  if (parts.valid) {
    stored.reading = NameReading::sjis;
    stored.parts = parts.parts;
    if (!stored.parts.empty()) stored.system_last = pavu::sjis_to_utf8(stored.parts.back());
  } else {
    // The split starts over from the raw bytes, because the Shift-JIS reading may have taken a
    // backslash as the second half of a character.
    parts = split(whole, NameReading::utf8);
    if (parts.valid) {
      stored.reading = NameReading::utf8;
      for (const std::string& p : parts.parts) stored.parts.push_back(pavu::utf8_to_sjis(p));
      // The system name keeps the UTF-8 bytes as stored, without a round trip through Shift-JIS
      // that could lose characters.
      if (!parts.parts.empty()) stored.system_last = parts.parts.back();
    } else {
      stored.reading = NameReading::unusable;
      for (const std::string& p : parts.parts) stored.parts.push_back(plain_ascii(p));
    }
  }
  stored.absolute = parts.starts_at_separator;
  if (!stored.parts.empty()) {
    const std::string& first = stored.parts.front();
    // A drive shows up as a first part of two bytes: "C:\a" splits into "C:" and "a" without
    // starting at a separator.
    if (first.size() == 2 && first[1] == ':') stored.absolute = true;
  }
  return stored;
}

bool is_usable_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (std::size_t i = 0; i < name.size();) {
    std::optional<std::uint32_t> code = next_utf8(name, i);
    if (!code) return false;
    const std::uint32_t c = *code;
    if (c == '/' || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
      return false;
  }
  return true;
}

}  // namespace kalvo
