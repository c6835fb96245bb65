#include "predictor/shell/config_file.h"

#include "common/text_file.h"

namespace pavu {

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

// Reads fields one after another the way a sequential field input does.
class FieldReader {
 public:
  FieldReader(std::string_view text, std::string_view path) : text_(text), path_(path) {}

  std::string next() {
    // A field exists while text is left, or right after a comma (an empty last field).
    if (pos_ >= text_.size() && !after_comma_) throw FileError(std::string(path_), std::string(kInputPastEnd));
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    std::string value;
    if (pos_ < text_.size() && text_[pos_] == '"') {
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
  std::size_t pos_ = 0;
  bool after_comma_ = false;
};

}  // namespace

Config parse_config(std::string_view text, std::string_view path) {
  FieldReader reader(text, path);
  Config config;
  config.data_folder = reader.next();
  config.output_folder = reader.next();
  return config;
}

Config read_config(std::string_view path) {
  return parse_config(read_text_file(path), path);
}

}  // namespace pavu
