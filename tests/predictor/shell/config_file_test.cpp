/*
 * Checks how the two folder names are read from the configuration text, and which file and reason
 * the error names when the text is too short or the file is missing.
 */
#include "predictor/shell/config_file.h"

#include <gtest/gtest.h>

#include "common/text_file.h"
#include "tests/support/file_error.h"

namespace pavu {
namespace {

// Blanks before a field are dropped but those before a comma stay, quotes protect a comma, and
// whatever follows the second field is ignored.
TEST(ConfigFile, ReadsTwoFieldsOnOneLineOrTwo) {
  struct Case { std::string text, data, output; };
  const Case cases[] = {
      {"/jra/,/jra/out/\r\n", "/jra/", "/jra/out/"},
      {"/jra/\r\n/jra/out/\r\n", "/jra/", "/jra/out/"},
      {"/jra/\n/jra/out/", "/jra/", "/jra/out/"},
      {"   /jra/ ,  /out/\r\n", "/jra/ ", "/out/"},
      {"\"/a,b/\",\"/c/\"  tail\r\nmore", "/a,b/", "/c/"},
      {"/jra/,/out/,/ignored/\r\nignored\r\n", "/jra/", "/out/"},
      {",", "", ""},
      {"\r\n\r\n", "", ""},
      {"x,", "x", ""},
  };
  for (const Case& c : cases) {
    Config config = parse_config(c.text);
    EXPECT_EQ(config.data_folder, c.data) << c.text;
    EXPECT_EQ(config.output_folder, c.output) << c.text;
  }
}

// A comma at the end opens an empty second field, as "x," shows above, but a line end does not.
TEST(ConfigFile, TextEndingBeforeTheSecondFieldFails) {
  for (std::string text : {"", "/jra/", "/jra/\r\n", "\"/jra/\""}) {
    EXPECT_EQ(test::file_error_of([&] { parse_config(text); }),
              (test::ThrownFileError{"PAVU.CFG", std::string(kInputPastEnd)}));
  }
}

TEST(ConfigFile, MissingFileIsNamed) {
  EXPECT_EQ(test::file_error_of([&] { read_config("/nonexistent/PAVU.CFG"); }),
            (test::ThrownFileError{"/nonexistent/PAVU.CFG", std::string(kFileNotFound)}));
}

}  // namespace
}  // namespace pavu
