// PAVU.CFG: the predictor's only setting, two sequential text fields, the data folder and the output
// folder; one reader for the windows and every command-line tool. A field ends at a comma or a line
// end; leading blanks are skipped; double quotes around a field are not part of it and let it hold a
// comma. Whatever follows the second field is never read.
//
// Which encoding the folders are in: a file that starts with a UTF-8 byte-order mark (as editors on
// Windows write it) is UTF-8 after the mark. Without a mark the file is Shift-JIS, as the predictor's own
// files are, unless its folders are UTF-8 (as Linux editors write them): every folder that is not plain
// ASCII is valid UTF-8, and one of them names a folder that exists. Either way the folders come out as
// the program's Shift-JIS path texts, so that messages show them as they were written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pavu {

inline constexpr std::string_view kConfigFileName = "PAVU.CFG";

struct Config {
  std::string data_folder;    // Shift-JIS, used verbatim as a path prefix
  std::string output_folder;  // Shift-JIS, used verbatim as a path prefix
};

// The two fields as the file holds them, before any conversion.
struct ConfigFields {
  bool utf8_mark = false;        // the file started with a UTF-8 byte-order mark, which is skipped
  std::string data, output;      // the fields' bytes
  std::size_t data_at = 0, output_at = 0;  // where each field's value starts in the file, from 0
};

// Reads the two fields from text. Throws FileError(path, "input past end of file") when the text ends
// before the second field.
ConfigFields read_config_fields(std::string_view text, std::string_view path = kConfigFileName);

// The two folders of the text, in the encoding it was written in (see above). Throws FileError naming
// the file: input past its end; a NUL byte in a field (which no path can hold), with the field and the
// byte's position.
Config parse_config(std::string_view text, std::string_view path = kConfigFileName);

// Reads the configuration file; throws FileError naming it when it is missing, unreadable (a folder, a
// pipe or a device at its name is refused), short or holds a NUL in a field.
Config read_config(std::string_view path = kConfigFileName);

}  // namespace pavu
