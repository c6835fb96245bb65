// A record of blanks with fields put at byte positions counted from 1, as the race-card and horse-record
// lines are laid out; the line is as long as its last field reaches, or as long as asked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavu::test {

class FixedLine {
 public:
  FixedLine& put(std::size_t pos, std::string_view text) {
    if (text_.size() < pos - 1 + text.size()) text_.resize(pos - 1 + text.size(), ' ');
    text_.replace(pos - 1, text.size(), text);
    return *this;
  }
  FixedLine& extend_to(std::size_t length) {
    if (text_.size() < length) text_.resize(length, ' ');
    return *this;
  }
  const std::string& str() const { return text_; }
  // The line padded with blanks to at least `length` bytes.
  std::string str(std::size_t length) const {
    std::string padded = text_;
    if (padded.size() < length) padded.resize(length, ' ');
    return padded;
  }

 private:
  std::string text_;
};

}  // namespace pavu::test
