// The configuration file's reader over arbitrary bytes.
#include <string>

#include "common/text_file.h"
#include "finding.h"
#include "fuzz_targets.h"
#include "common/config_file.h"

namespace pavu::fuzz {

int fuzz_config(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ConfigFields fields;
  try {
    fields = read_config_fields(text);
  } catch (const FileError& error) {
    expect(error.failure() == kInputPastEnd && error.path() == kConfigFileName,
           "a short configuration is not reported as input past its end");
    return 0;
  }
  // The folders made of the fields: a NUL in one is reported, and so is a folder that is not UTF-8
  // text after a UTF-8 byte-order mark; anything else gives two folders.
  try {
    parse_config(text);
    expect(fields.data.find('\0') == std::string::npos && fields.output.find('\0') == std::string::npos,
           "a NUL in a folder is not reported");
  } catch (const FileError& error) {
    const bool nul = error.failure().find("NUL") != std::string::npos;
    const bool not_utf8 = fields.utf8_mark && error.failure().find("is not UTF-8 text") != std::string::npos;
    expect(error.path() == kConfigFileName && (nul || not_utf8),
           "the folders of a whole configuration fail for another reason than a NUL or text that is not "
           "UTF-8 after a byte-order mark");
  }
  if (fields.utf8_mark) text.remove_prefix(3);
  struct {
    std::string data_folder, output_folder;
  } config{fields.data, fields.output};
  for (std::size_t at : {fields.data_at, fields.output_at})
    expect(at <= size, "a field that starts after the file's end");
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
