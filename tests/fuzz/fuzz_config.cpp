// The configuration file's reader over arbitrary bytes.
#include <string>

#include "common/text_file.h"
#include "finding.h"
#include "fuzz_targets.h"
#include "predictor/shell/config_file.h"

namespace pavu::fuzz {

int fuzz_config(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Config config;
  try {
    config = parse_config(text);
  } catch (const FileError& error) {
    expect(error.failure() == kInputPastEnd && error.path() == kConfigFileName,
           "a short configuration is not reported as input past its end");
    return 0;
  }
  // Both values are bytes of the text; an unquoted field never reaches past a comma or a line end, so
  // only a quoted one may hold them.
  for (const std::string* value : {&config.data_folder, &config.output_folder}) {
    expect(value->size() <= text.size(), "a folder longer than the file");
    expect(text.find(*value) != std::string_view::npos, "a folder that is not a piece of the file");
  }
  const bool quoted = text.find('"') != std::string_view::npos;
  if (!quoted) {
    for (const std::string* value : {&config.data_folder, &config.output_folder})
      expect(value->find_first_of(",\r\n") == std::string::npos, "an unquoted field runs past its end");
    // Without quotes the first field is everything before the first comma or line end, blanks skipped.
    std::size_t start = text.find_first_not_of(' ');
    std::size_t stop = text.find_first_of(",\r\n");
    std::string_view first = start == std::string_view::npos || (stop != std::string_view::npos && start > stop)
                                 ? std::string_view()
                                 : text.substr(start, stop == std::string_view::npos ? stop : stop - start);
    expect(config.data_folder == first, "the data folder is not the first field");
  }
  return 0;
}

}  // namespace pavu::fuzz
