// The CSV and JSON forms of single fields: quoting, escapes, the shown horse name.
#include "tools/run/row_export.h"

#include <gtest/gtest.h>

#include "common/sjis.h"

namespace pavu::rows {
namespace {

TEST(RowExport, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case { std::vector<std::string> fields; const char* line; };
  const Case cases[] = {
      {{"a", "b"}, "a,b\r\n"},
      {{"", ""}, ",\r\n"},
      {{"1,5"}, "\"1,5\"\r\n"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
      {{"\""}, "\"\"\"\"\r\n"},
      {{"two\r\nlines", "x"}, "\"two\r\nlines\",x\r\n"},
      {{"a\nb"}, "\"a\nb\"\r\n"},
      {{"東京"}, "東京\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_line(c.fields), c.line) << c.line;
}

TEST(RowExport, JsonStringsEscapeQuotesBackslashesAndControls) {
  struct Case { const char* text; const char* json; };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"\r\n", "\"\\r\\n\""},
      {"東京", "\"東京\""},
  };
  for (const Case& c : cases) {
    std::string out;
    append_json_string(out, c.text);
    EXPECT_EQ(out, c.json) << c.text;
  }
}

TEST(RowExport, HorseNamesLoseTheirTrailingBlanksOnly) {
  EXPECT_EQ(display_name(sjis("アサ　ヒ　　　　　")), "アサ　ヒ");
  EXPECT_EQ(display_name("HORSE A           "), "HORSE A");
  // 0x81 0x40 is the full-width blank, but 0x40 after another lead byte is a trail byte, not a blank.
  EXPECT_EQ(display_name("\x83\x40  "), sjis_to_utf8("\x83\x40"));
  EXPECT_EQ(display_name(""), "");
}

}  // namespace
}  // namespace pavu::rows
