// The names stored in archive entries. They are outside input, in whatever character set the archiver
// used: old archivers store Shift-JIS, newer ones UTF-8. A stored name is read as Shift-JIS when it is
// valid Shift-JIS, otherwise as UTF-8 when it is valid UTF-8; otherwise it is unusable. It is split
// into its folder parts by the separators of that reading ("\", "/" and the byte FF), so that a byte of
// a double-byte character is never taken for a separator, nor a separator for one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kalvo {

enum class NameReading { sjis, utf8, unusable };

struct StoredName {
  NameReading reading = NameReading::unusable;
  // The parts in Shift-JIS for the screen and for comparing with the converter's own names; empty
  // parts and "." are left out, ".." is kept. Bytes of an unusable name that are not plain ASCII show
  // as "?".
  std::vector<std::string> parts;
  bool absolute = false;  // starts at a root or a drive ("\", "/", "C:")
  // The last part as the system is given it (UTF-8); empty for an unusable name.
  std::string system_last;
};

// Reads the stored folder and file name bytes of an entry (the folder may be empty).
StoredName read_stored_name(std::string_view folder, std::string_view name);

// Whether a system file name is one usable path component of printable text: not empty, not "." or
// "..", no "/", valid UTF-8, and no control character (C0, DEL, C1) or bidirectional control, which
// would make the name on a screen look like another one or drive the terminal.
bool is_usable_file_name(std::string_view utf8_name);

}  // namespace kalvo
