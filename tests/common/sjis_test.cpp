#include "common/sjis.h"

#include <gtest/gtest.h>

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

TEST(Sjis, MakesFullWidth) {
  EXPECT_EQ(to_full_width("24 5"), sjis("２４　５"));
  EXPECT_EQ(to_full_width("A"), sjis("Ａ"));
  EXPECT_EQ(to_full_width(sjis("年1")), sjis("年１"));
}

}  // namespace
}  // namespace pavu
