// PAVU.CFG: the predictor's only setting, two sequential text fields, the data folder and the output
// folder. A field ends at a comma or a line end; leading blanks are skipped; double quotes around a field
// are not part of it and let it hold a comma. Whatever follows the second field is never read.
#pragma once

#include <string>
#include <string_view>

namespace pavu {

inline constexpr std::string_view kConfigFileName = "PAVU.CFG";

struct Config {
  std::string data_folder;    // Shift-JIS, used verbatim as a path prefix
  std::string output_folder;  // Shift-JIS, used verbatim as a path prefix
};

// Reads the two fields from text. Throws FileError(path, "input past end of file") when the text ends
// before the second field.
Config parse_config(std::string_view text, std::string_view path = kConfigFileName);

// Reads the configuration file; throws FileError naming it when it is missing, unreadable or short.
Config read_config(std::string_view path = kConfigFileName);

}  // namespace pavu
