#include "common/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/sjis.h"
#include "common/text_file.h"
#include "tests/support/file_error.h"
#include "tests/support/temp_folder.h"

namespace pavu {
namespace {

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

// The encoding of the folders: a byte-order mark makes the file UTF-8; without one, folders that are
// valid UTF-8 and of which one exists are UTF-8; anything else is Shift-JIS as the predictor's own files.
// The folders always come out as the program's Shift-JIS path texts.
TEST(ConfigFile, FoldersAreReadInTheEncodingTheyWereWrittenIn) {
  test::TempFolder root;
  const std::string base = root.prefix();
  std::filesystem::create_directories(root / "データ");
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string text, data, output;
  } cases[] = {
      {"a mark, ASCII", mark + "d/,o/\r\n", "d/", "o/"},
      {"a mark, UTF-8 of folders not there", mark + "予想/,出力/\r\n", sjis("予想/"), sjis("出力/")},
      {"UTF-8 naming an existing folder", base + "データ/," + base + "出力/\r\n", sjis(base + "データ/"), sjis(base + "出力/")},
      {"UTF-8 naming an existing folder as a prefix", base + "データ/K\r\n" + base + "\r\n", sjis(base + "データ/K"), base},
      {"UTF-8 naming no existing folder is Shift-JIS", base + "予想/,o/\r\n", base + "予想/", "o/"},
      {"Shift-JIS", sjis(base + "データ/,出力/\r\n"), sjis(base + "データ/"), sjis("出力/")},
      {"Shift-JIS beside UTF-8", base + "データ/," + sjis("出力/") + "\r\n", base + "データ/", sjis("出力/")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Config config = parse_config(c.text);
    EXPECT_EQ(config.data_folder, c.data);
    EXPECT_EQ(config.output_folder, c.output);
  }
  // Read as UTF-8, the folder names the folder on disk and messages show it as written.
  const Config utf8 = parse_config(base + "データ/,o/");
  EXPECT_EQ(path_text(utf8.data_folder + "H9612155.JRA"), base + "データ/H9612155.JRA");
  EXPECT_TRUE(std::filesystem::is_directory(os_path(utf8.data_folder)));
}

// A NUL byte cannot be part of a path, and a file marked UTF-8 must be UTF-8: either is reported with
// the field and its place in the file, not cut off or passed on silently. After the second field
// nothing is read.
TEST(ConfigFile, ABadByteInAFieldIsReportedWhereItIs) {
  using namespace std::string_literals;
  struct Case {
    std::string text, failure;
  } cases[] = {
      {"d\0/,o/\r\n"s, "field 1 (the data folder) holds a NUL byte (byte 2 of the file)"},
      {"\xEF\xBB\xBF\"d/\",o\0/\r\n"s, "field 2 (the output folder) holds a NUL byte (byte 10 of the file)"},
      {"d/\r\n\0\r\n"s, "field 2 (the output folder) holds a NUL byte (byte 5 of the file)"},
      {"d/,o/\r\n\0\0\0"s, ""},
      {"\xEF\xBB\xBF\x83\x66/,o/\r\n"s,
       "field 1 (the data folder) is not UTF-8 text, though the file starts with a UTF-8 byte-order mark (byte 4 of "
       "the file)"},
      {"\xEF\xBB\xBF\xE4\xBA\x88/,\xE5\x87\xBA\xE5/\r\n"s,
       "field 2 (the output folder) is not UTF-8 text, though the file starts with a UTF-8 byte-order mark (byte 12 of "
       "the file)"},
      {"\xEF\xBB\xBF" "d/,o/\r\n\x83\x66"s, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    const test::ThrownFileError thrown = test::file_error_of([&] { parse_config(c.text); });
    const test::ThrownFileError expected =
        c.failure.empty() ? test::ThrownFileError{} : test::ThrownFileError{"PAVU.CFG", c.failure};
    EXPECT_EQ(thrown, expected);
  }
}

// A pipe standing as PAVU.CFG is refused at once instead of waited on.
TEST(ConfigFile, APipeAsTheFileIsRefusedAtOnce) {
  test::TempFolder root;
  const std::string path = (root / "PAVU.CFG").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(test::file_error_of([&] { read_config(path); }), (test::ThrownFileError{path, std::string(kNotARegularFile)}));
}

}  // namespace
}  // namespace pavu
