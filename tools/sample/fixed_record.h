// A fixed-width Shift-JIS record built field by field. Each field is named with its byte position
// (counted from 1) and width, the way the data files are described, so a layout table reads like the
// file description and a value can never spill into its neighbour.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavu::sample {

// How a value fills its field.
enum class Fill {
  text,        // left-aligned, blanks on the right
  zero,        // a number, right-aligned with leading zeros (0950)
  blank,       // a number, right-aligned with leading blanks ( 9)
};

struct Field {
  std::string_view name;
  std::size_t pos;    // first byte, counted from 1
  std::size_t width;  // bytes
  Fill fill;
};

class FixedRecord {
 public:
  // A record of `length` blanks.
  explicit FixedRecord(std::size_t length) : bytes_(length, ' ') {}

  // Writes text (Shift-JIS bytes) into the field, padded as the field says. Throws std::logic_error when
  // the text is wider than the field or the field lies beyond the record: a layout mistake, never data.
  void put(const Field& field, std::string_view text);
  // Writes a whole number in its decimal digits, padded as the field says.
  void put(const Field& field, long long number);

  // A field placed `offset` bytes further on, for the repeated blocks of a record.
  static Field shifted(const Field& field, std::size_t offset);

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace pavu::sample
