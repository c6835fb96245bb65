/*
 * Overwrites exactly the bytes of one field in a record that starts as blanks, so the record keeps
 * its length whatever is put. Numbers become decimal digits and take the text path.
 */
#include "tools/sample/fixed_record.h"

#include <stdexcept>

namespace pavu::sample {

void FixedRecord::put(const Field& field, std::string_view text) {
  // pos is unsigned, so 0 is ruled out before pos - 1 could wrap around. Position 106 with width 2
  // just fits 107 bytes.
  if (field.pos == 0 || field.pos - 1 + field.width > bytes_.size())
    throw std::logic_error("field " + std::string(field.name) + " lies beyond the record");
  if (text.size() > field.width)
    throw std::logic_error("value '" + std::string(text) + "' is wider than field " + std::string(field.name));
  std::string value(text);
  std::size_t pad = field.width - text.size();
  switch (field.fill) {
    case Fill::text: value.append(pad, ' '); break;
    case Fill::zero: value.insert(0, pad, '0'); break;
    case Fill::blank: value.insert(0, pad, ' '); break;
  }
  bytes_.replace(field.pos - 1, field.width, value);
}

void FixedRecord::put(const Field& field, long long number) { put(field, std::to_string(number)); }

Field FixedRecord::shifted(const Field& field, std::size_t offset) {
  return {field.name, field.pos + offset, field.width, field.fill};
}

}  // namespace pavu::sample
