#include "common/sjis.h"

#include <gtest/gtest.h>

#include <random>

namespace pavu {
namespace {

TEST(Sjis, CutsByBytesAndClipsPastTheEnd) {
  EXPECT_EQ(cut_bytes("abcdef", 2, 3), "bcd");
  EXPECT_EQ(cut_bytes("abcdef", 5, 10), "ef");
  EXPECT_EQ(cut_bytes("abc", 4, 2), "");
  EXPECT_EQ(cut_bytes("", 1, 2), "");
  // A cut through a double-byte character keeps the bytes it names.
  std::string name = sjis("東京");
  EXPECT_EQ(cut_bytes(name, 2, 2), name.substr(1, 2));
}

TEST(Sjis, CutsByCharactersCountingDoubleByteAsOne) {
  std::string day = sjis("東京96年12月15日");
  EXPECT_EQ(count_chars(day), 11u);
  EXPECT_EQ(cut_chars(day, 1, 2), sjis("東京"));
  EXPECT_EQ(cut_chars(day, 3, 2), "96");
  EXPECT_EQ(cut_chars(day, 6, 2), "12");
  EXPECT_EQ(cut_chars(day, 9, 2), "15");
  EXPECT_EQ(cut_chars(day, 12, 2), "");
  EXPECT_EQ(cut_chars("*.*", 3, 2), "*");
}

TEST(Sjis, ConvertsWithCodePage932) {
  // The bytes on which plain SHIFT_JIS and CP932 differ.
  EXPECT_EQ(sjis_to_utf8("\x5C\x7E"), "\\~");
  EXPECT_EQ(sjis_to_utf8("\x81\x60"), "～");
  EXPECT_EQ(sjis_to_utf8("\x81\x7C"), "－");
  EXPECT_EQ(sjis_to_utf8("\x87\x40"), "①");
  // A second byte of 5C is part of the character.
  EXPECT_EQ(sjis_to_utf8("\x97\x5C"), "予");
  EXPECT_EQ(sjis("◎○▲△×‥"), "\x81\x9D\x81\x9B\x81\xA3\x81\xA2\x81\x7E\x81\x64");
  EXPECT_EQ(utf8_to_sjis(sjis_to_utf8(sjis("ﾘﾀｰﾝ競馬"))), sjis("ﾘﾀｰﾝ競馬"));
}

TEST(Sjis, ReplacesWhatCannotBeConverted) {
  EXPECT_EQ(sjis_to_utf8(std::string("a\x81", 2)), "a\xEF\xBF\xBD");
  EXPECT_EQ(sjis_to_utf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(sjis_to_utf8("\xA0z"), "\xEF\xBF\xBDz");
  EXPECT_EQ(utf8_to_sjis("x😀y"), "x?y");
  EXPECT_EQ(utf8_to_sjis("\xFFq"), "?q");
}

// The conversion goes through a table built from iconv; it must give what iconv gives for every byte,
// every pair of bytes and any mixture of them, broken characters included.
TEST(Sjis, TableConvertsAsIconvDoes) {
  for (int b = 0; b < 256; ++b) {
    const std::string single(1, static_cast<char>(b));
    ASSERT_EQ(sjis_to_utf8(single), sjis_to_utf8_through_iconv(single)) << "byte " << b;
    for (int t = 0; t < 256; ++t) {
      const std::string pair = single + static_cast<char>(t);
      ASSERT_EQ(sjis_to_utf8(pair), sjis_to_utf8_through_iconv(pair)) << "bytes " << b << " " << t;
    }
  }
  std::mt19937 random(15);
  for (int text = 0; text < 200; ++text) {
    std::string bytes(random() % 300, '\0');
    // Mostly lead bytes, trail bytes and line ends, so that broken and whole characters meet.
    const std::string common = "\x81\x82\x88\x97\xE0\xFC\x40\x5C\x7F\x80\xA0\xFD\r\n";
    for (char& c : bytes) c = random() % 2 ? common[random() % common.size()] : static_cast<char>(random());
    ASSERT_EQ(sjis_to_utf8(bytes), sjis_to_utf8_through_iconv(bytes)) << "text " << text;
  }
}

TEST(Sjis, PrintsLinesWithLineFeeds) {
  std::string out = ">";
  append_sjis_lines_as_utf8(out, sjis("予想\r\n\r\r\nend\r"));
  EXPECT_EQ(out, ">予想\n\r\nend\r");
}

TEST(Sjis, MakesFullWidth) {
  EXPECT_EQ(to_full_width("24 5"), sjis("２４　５"));
  EXPECT_EQ(to_full_width("A"), sjis("Ａ"));
  EXPECT_EQ(to_full_width(sjis("年1")), sjis("年１"));
}

}  // namespace
}  // namespace pavu
