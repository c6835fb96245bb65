#include "common/config_file.h"

#include <sys/stat.h>

#include "common/text_file.h"

namespace pavu {

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Reads fields one after another the way a sequential field input does.
class FieldReader {
 public:
  FieldReader(std::string_view text, std::string_view path) : text_(text), path_(path) {}

  // Where the value of the last field read starts.
  std::size_t value_at() const { return value_at_; }

  std::string next() {
    // A field exists while text is left, or right after a comma (an empty last field).
    if (pos_ >= text_.size() && !after_comma_) throw FileError(std::string(path_), std::string(kInputPastEnd));
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    std::string value;
    value_at_ = pos_;
    if (pos_ < text_.size() && text_[pos_] == '"') {
      value_at_ = pos_ + 1;
      std::size_t close = text_.find('"', pos_ + 1);
      std::size_t stop = close == std::string_view::npos ? line_end(pos_ + 1) : close;
      value = text_.substr(pos_ + 1, stop - pos_ - 1);
      pos_ = stop == close ? close + 1 : stop;
      // Anything between the closing quote and the field's end is dropped.
      while (pos_ < text_.size() && text_[pos_] != ',' && !is_line_end(text_[pos_])) ++pos_;
    } else {
      std::size_t stop = pos_;
      while (stop < text_.size() && text_[stop] != ',' && !is_line_end(text_[stop])) ++stop;
      value = text_.substr(pos_, stop - pos_);
      pos_ = stop;
    }
    after_comma_ = false;
    if (pos_ < text_.size()) {
      if (text_[pos_] == ',') {
        after_comma_ = true;
        ++pos_;
      } else if (text_[pos_] == '\r') {
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      } else {
        ++pos_;  // a bare LF
      }
    }
    return value;
  }

 private:
  std::size_t line_end(std::size_t from) const {
    std::size_t i = from;
    while (i < text_.size() && !is_line_end(text_[i])) ++i;
    return i;
  }

  std::string_view text_;
  std::string_view path_;
  std::size_t pos_ = 0, value_at_ = 0;
  bool after_comma_ = false;
};


constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool is_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Where well-formed UTF-8 text stops (npos when all of it is): a stray trail byte, an overlong form, a
// surrogate or anything above U+10FFFF.
std::size_t first_byte_not_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > text.size() || (length == 2 && b < 0xC2)) return i;
    char32_t code = length == 1 ? b : b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return i;
      code = (code << 6) | (t & 0x3F);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
      return i;
    i += length;
  }
  return std::string_view::npos;
}

bool is_valid_utf8(std::string_view text) { return first_byte_not_utf8(text) == std::string_view::npos; }

// Whether a folder text, taken as the system's own bytes, names a folder that exists: the folder it
// puts its file names into (up to its last "/"), or itself.
bool names_existing_folder(const std::string& system_bytes) {
  struct stat status {};
  const std::size_t slash = system_bytes.rfind('/');
  const std::string folder = slash == std::string::npos ? system_bytes : system_bytes.substr(0, slash + 1);
  return !folder.empty() && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

ConfigFields read_config_fields(std::string_view text, std::string_view path) {
  ConfigFields fields;
  std::size_t skipped = 0;
  if (text.starts_with(kUtf8Mark)) {
    fields.utf8_mark = true;
    skipped = kUtf8Mark.size();
  }
  FieldReader reader(text.substr(skipped), path);
  fields.data = reader.next();
  fields.data_at = skipped + reader.value_at();
  fields.output = reader.next();
  fields.output_at = skipped + reader.value_at();
  return fields;
}

Config parse_config(std::string_view text, std::string_view path) {
  const ConfigFields fields = read_config_fields(text, path);
  // A NUL would cut the path short where the system reads it.
  struct Field {
    const std::string& value;
    std::size_t at;
    const char* name;
  } const named[] = {{fields.data, fields.data_at, "field 1 (the data folder)"},
                     {fields.output, fields.output_at, "field 2 (the output folder)"}};
  for (const Field& field : named)
    if (const std::size_t nul = field.value.find('\0'); nul != std::string::npos)
      throw FileError(std::string(path), std::string(field.name) + " holds a NUL byte (byte " +
                                             std::to_string(field.at + nul + 1) + " of the file)");

  // A file that says it is UTF-8 and is not would give folder names no one wrote.
  if (fields.utf8_mark)
    for (const Field& field : named)
      if (const std::size_t bad = first_byte_not_utf8(field.value); bad != std::string_view::npos)
        throw FileError(std::string(path), std::string(field.name) +
                                               " is not UTF-8 text, though the file starts with a UTF-8 "
                                               "byte-order mark (byte " +
                                               std::to_string(field.at + bad + 1) + " of the file)");

  bool utf8 = fields.utf8_mark;
  if (!utf8) {
    bool any_other = false, any_existing = false;
    for (const Field& field : named) {
      if (is_ascii(field.value)) continue;
      any_other = true;
      if (!is_valid_utf8(field.value)) {
        any_existing = false;
        break;
      }
      any_existing = any_existing || names_existing_folder(field.value);
    }
    utf8 = any_other && any_existing;
  }
  if (!utf8) return {fields.data, fields.output};
  return {system_path_text(fields.data), system_path_text(fields.output)};
}

Config read_config(std::string_view path) {
  return parse_config(read_text_file(path), path);
}

}  // namespace pavu
