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

TEST(Sjis, LeadBytesAreTheTwoRangesAndNothingNextToThem) {
  struct Case { unsigned char byte; bool lead; };
  const Case cases[] = {{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false}, {0xA1, false}, {0xDF, false},
                        {0xE0, true},  {0xFC, true}, {0xFD, false}, {0x40, false}, {0x20, false}, {0x00, false}};
  for (const Case& c : cases) EXPECT_EQ(is_sjis_lead_byte(c.byte), c.lead) << std::hex << int{c.byte};
}

TEST(Sjis, CharacterLengthAtEachByte) {
  // 0x9F 0x40 is one character; a lead byte at the very end stands alone; a half-width kana is one byte.
  const std::string text = "a\x9F\x40\xB1\xE0\x40\x82";
  const std::size_t at[] = {0, 1, 3, 4, 6};
  const std::size_t length[] = {1, 2, 1, 2, 1};
  for (std::size_t k = 0; k < std::size(at); ++k) EXPECT_EQ(sjis_char_length(text, at[k]), length[k]) << at[k];
  EXPECT_EQ(count_chars(text), 5u);
}

TEST(Sjis, CutsWholeCharactersWithinAByteCount) {
  const std::string name = sjis("東京a競馬");  // 2 + 2 + 1 + 2 + 2 bytes
  struct Case { std::size_t max_bytes; std::size_t kept; };
  const Case cases[] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {6, 5}, {7, 7}, {8, 7}, {9, 9}, {50, 9}};
  for (const Case& c : cases) EXPECT_EQ(cut_whole_chars(name, c.max_bytes), name.substr(0, c.kept)) << c.max_bytes;
  // A lone lead byte at the end is one byte and fits in what is left.
  EXPECT_EQ(cut_whole_chars("ab\x82", 3), "ab\x82");
  EXPECT_EQ(cut_whole_chars("\x9F\x40", 1), "");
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
    // Every third text mostly ASCII, in runs long enough to be copied many bytes at a time.
    const bool ascii = text % 3 == 0;
    for (char& c : bytes)
      c = ascii ? (random() % 16 ? static_cast<char>(0x20 + random() % 0x5F) : common[random() % common.size()])
                : random() % 2 ? common[random() % common.size()] : static_cast<char>(random());
    ASSERT_EQ(sjis_to_utf8(bytes), sjis_to_utf8_through_iconv(bytes)) << "text " << text;
    // As printed lines: iconv's text with each CR LF made LF (only a CR LF of the text gives one).
    std::string lines = sjis_to_utf8_through_iconv(bytes);
    for (std::size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) lines.erase(at, 1);
    std::string printed = "[";
    append_sjis_lines_as_utf8(printed, bytes);
    ASSERT_EQ(printed, "[" + lines) << "text " << text;
    std::string room(sjis_lines_utf8_room(bytes.size()), '*');
    ASSERT_EQ(std::string(room.data(), put_sjis_lines_as_utf8(room.data(), bytes)), lines) << "text " << text;
  }
}

TEST(Sjis, PrintsLinesWithLineFeeds) {
  std::string out = ">";
  append_sjis_lines_as_utf8(out, sjis("予想\r\n\r\r\nend\r"));
  EXPECT_EQ(out, ">予想\n\r\nend\r");
  // Long runs of ASCII, a CR LF at every place of an eight-byte word.
  for (std::size_t at = 0; at < 10; ++at) {
    std::string text = "0123456789abcdefghij";
    text.insert(at, "\r\n");
    std::string expected = "0123456789abcdefghij";
    expected.insert(at, "\n");
    std::string lines;
    append_sjis_lines_as_utf8(lines, text + text);
    EXPECT_EQ(lines, expected + expected) << at;
  }
}

// Runs of ASCII are copied a word at a time: 64 bytes of ASCII, a character that needs more (a
// double-byte one, or a CR LF when line ends change), 64 more. All but the last two bytes, which are
// fewer than a word, go by words; the character that needs more is not among them.
TEST(Sjis, RunsOfAsciiAreCopiedByWords) {
  struct Case {
    const char* middle;
    bool lines;
  };
  const Case cases[] = {{"\r\n", true}, {"\r\n", false}, {"予", true}, {"予", false}};
  const std::string run(64, 'a');
  for (const Case& c : cases) {
    const std::string text = run + sjis(c.middle) + run;
    const std::size_t before = utf8_bytes_copied_by_words();
    std::string out;
    if (c.lines) append_sjis_lines_as_utf8(out, text);
    else append_sjis_as_utf8(out, text);
    EXPECT_EQ(out, run + (c.lines && std::string(c.middle) == "\r\n" ? "\n" : c.middle) + run);
    EXPECT_EQ(utf8_bytes_copied_by_words() - before, 128u) << c.middle << (c.lines ? " as lines" : "");
  }
}

// A text that is part of a longer one ends where it ends: a lead byte or CR last in it is not joined to
// the byte after it, wherever it falls in the eight-byte steps.
TEST(Sjis, ConvertsOnlyTheTextGiven) {
  for (std::size_t length = 1; length <= 24; ++length) {
    for (const std::string last : {"\x82", "\r"}) {
      // What follows would make a character of it: あ after the lead byte, LF after the CR.
      const std::string whole = std::string(length - 1, 'a') + last + (last == "\r" ? "\n" : "\xA0") + std::string(16, 'b');
      const std::string_view part = std::string_view(whole).substr(0, length);
      const std::string alone(part);
      EXPECT_EQ(sjis_to_utf8(part), sjis_to_utf8_through_iconv(alone)) << length;
      std::string lines, expected;
      append_sjis_lines_as_utf8(lines, part);
      append_sjis_lines_as_utf8(expected, alone);
      EXPECT_EQ(lines, expected) << length;
      EXPECT_EQ(lines.back(), last == "\r" ? '\r' : '\xBD') << length;
    }
  }
}

TEST(Sjis, MakesFullWidth) {
  EXPECT_EQ(to_full_width("24 5"), sjis("２４　５"));
  EXPECT_EQ(to_full_width("A"), sjis("Ａ"));
  EXPECT_EQ(to_full_width(sjis("年1")), sjis("年１"));
}

}  // namespace
}  // namespace pavu
