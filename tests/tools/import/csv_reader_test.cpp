// Race tables as CSV: quoting, line ends, and the encodings told apart by their bytes.
#include "tools/import/csv_reader.h"

#include <gtest/gtest.h>

#include "common/sjis.h"

namespace pavu::import {
namespace {

struct Read {
  std::vector<std::vector<std::string>> rows;  // UTF-8
  std::vector<std::size_t> lines;
  Encoding encoding;
};

Read read(std::string_view bytes, Encoding encoding = Encoding::automatic) {
  Read out;
  out.encoding = read_csv_bytes(bytes, encoding, [&](const CsvRow& row) {
    std::vector<std::string> fields;
    for (std::string_view f : row.fields) fields.push_back(sjis_to_utf8(f));
    out.rows.push_back(fields);
    out.lines.push_back(row.line);
  });
  return out;
}

TEST(CsvReader, QuotedFieldsLineEndsAndEmptyLines) {
  struct Case {
    std::string bytes;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::size_t> lines;
  };
  const Case cases[] = {
      {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"\"a,x\",\"say \"\"hi\"\"\"\n", {{"a,x", "say \"hi\""}}, {1}},
      {"\"two\r\nlines\",b\r\nc,\r\n", {{"two\r\nlines", "b"}, {"c", ""}}, {1, 3}},
      {"a\n\n\r\nb\n", {{"a"}, {"b"}}, {1, 4}},
      {",,\n", {{"", "", ""}}, {1}},
  };
  for (const Case& c : cases) {
    Read r = read(c.bytes);
    EXPECT_EQ(r.rows, c.rows) << c.bytes;
    EXPECT_EQ(r.lines, c.lines) << c.bytes;
  }
}

TEST(CsvReader, TellsUtf8WithOrWithoutMarkFromCodePage932) {
  const std::string utf8 = "日付,馬名\n2024/01/06,アカイイト\n";
  const std::string cp932 = sjis(utf8);
  for (const auto& [bytes, encoding] : {std::pair{utf8, Encoding::utf8}, std::pair{"\xEF\xBB\xBF" + utf8, Encoding::utf8},
                                        std::pair{cp932, Encoding::cp932}}) {
    Read r = read(bytes);
    EXPECT_EQ(r.encoding, encoding);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0], "日付");  // no mark left in front of the first name
    EXPECT_EQ(r.rows[1][1], "アカイイト");
  }
  // Given, the encoding is not guessed: code-page-932 bytes read as UTF-8 are no text.
  bool bad = false;
  read_csv_bytes(cp932, Encoding::utf8, [&](const CsvRow& row) { bad = bad || row.bad_text_field.has_value(); });
  EXPECT_TRUE(bad);
  EXPECT_EQ(encoding_of("abc,def"), std::nullopt);
  EXPECT_EQ(encoding_named("CP932"), Encoding::cp932);
  EXPECT_EQ(encoding_named("latin1"), std::nullopt);
}

TEST(CsvReader, NamesTheFieldOfBytesThatAreNoUtf8) {
  // Read as UTF-8, a line holding a stray byte in its second field.
  const std::string table = "日付,馬名\n2024/01/06,アカ\xFFイト\n";
  EXPECT_EQ(encoding_of(table), Encoding::cp932);
  std::vector<std::optional<std::size_t>> bad;
  read_csv_bytes(table, Encoding::utf8, [&](const CsvRow& row) { bad.push_back(row.bad_text_field); });
  ASSERT_EQ(bad.size(), 2u);
  EXPECT_FALSE(bad[0]);
  EXPECT_EQ(bad[1], 1u);
}

TEST(CsvReader, Utf8BecomesCodePage932AsIconvMakesIt) {
  // Every character of the Basic Multilingual Plane, and one beyond it.
  for (unsigned cp = 0x80; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    std::string utf8;
    if (cp < 0x800) {
      utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))};
    }
    std::string fast;
    append_utf8_as_cp932(fast, "a" + utf8 + "b");
    ASSERT_EQ(fast, "a" + utf8_to_sjis(utf8) + "b") << "U+" << std::hex << cp;
  }
  std::string beyond;
  append_utf8_as_cp932(beyond, "\xF0\x9F\x90\x8E,");
  EXPECT_EQ(beyond, utf8_to_sjis("\xF0\x9F\x90\x8E,"));
}

}  // namespace
}  // namespace pavu::import
