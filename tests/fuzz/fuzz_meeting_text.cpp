// Meeting codes and the texts made from them, the Shift-JIS helpers and the lenient number reading over
// arbitrary bytes.
#include <cmath>
#include <string>

#include "common/lenient_number.h"
#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/rounding.h"
#include "common/sjis.h"
#include "finding.h"
#include "fuzz_targets.h"
#include "common/data_file_names.h"

namespace pavu::fuzz {

namespace {

bool is_ascii(std::string_view text) {
  // Plain char may be signed, so without the cast a byte of 0x80 or more could compare as negative
  // and pass for ASCII.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Every character double-byte, the last one complete.
bool all_double_byte(std::string_view text) {
  // An odd length fails at the last step, where no second byte is left. The second bytes
  // themselves are not tested, and an empty text passes.
  for (std::size_t i = 0; i < text.size(); i += 2)
    if (!is_sjis_lead_byte(static_cast<unsigned char>(text[i])) || i + 1 >= text.size()) return false;
  return true;
}

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: 0xE3 gives 3, while a stray continuation byte such
    // as 0x80 gives 0 and is refused.
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // Must come before the loop below, which would otherwise read past the end when the last
    // sequence is cut off.
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

void check_meeting_code(std::string_view text) {
  const bool accepted = is_accepted_meeting_code(text);
  if (accepted) {
    for (char c : text.substr(0, 7)) expect(is_digit(c), "an accepted code with a non-digit");
    std::string list = list_text(text);
    // Year, month, day as full-width digits and marks, then the course in brackets: 13 double-byte
    // characters whatever the code (every digit names a racecourse).
    expect(list.size() == 26 && all_double_byte(list), "list text breaks its layout");
  }

  std::string day = meeting_day_text(text);
  const bool course_digit = text.size() >= 7 && racecourse_by_digit(text[6]);
  // Day text must exist exactly when the seventh byte names a racecourse, whatever the six bytes
  // before it are. The lookup dereferenced further down relies on this.
  expect(day.empty() != course_digit, "meeting-day text present without a racecourse digit, or missing with one");
  // The way back is only demanded for ASCII date bytes: a lead byte among them could pair with its
  // neighbour and shift the character count. For 9612155 the day text has two name characters, six
  // digits and three marks, eleven in all.
  if (!day.empty() && is_ascii(text.substr(0, 6)) && text.substr(0, 6).find_first_of("\r\n") == std::string_view::npos) {
    expect(count_chars(day) == 11, "meeting-day text is not eleven characters");
    std::string code(text.substr(0, 7));
    expect(meeting_code_of_day_text(day) == code, "the meeting code does not come back from its day text");
    expect(race_card_file_name(code) == "R" + code + ".JRA", "race-card file name is not R + code + .JRA");
    expect(horse_record_file_name(code) == "H" + code + ".JRA", "horse-record file name");
    MeetingDayParts parts = split_meeting_day_text(day);
    expect(parts.course_name == racecourse_by_digit(text[6])->name && parts.year == code.substr(0, 2) &&
               parts.month == code.substr(2, 2) && parts.day == code.substr(4, 2),
           "day text splits into other parts than it was made of");
  }

  // Any text as a day text: the pieces are cut from it, and a code gets a racecourse digit only for a
  // known course name.
  MeetingDayParts parts = split_meeting_day_text(text);
  // Four bytes hold two double-byte characters, the longest piece allowed. An empty piece passes,
  // since find locates it at 0.
  for (const std::string* piece : {&parts.course_name, &parts.year, &parts.month, &parts.day})
    expect(piece->size() <= 4 && text.find(*piece) != std::string_view::npos, "a day-text piece not cut from it");
  std::string code = meeting_code_of_day_text(text);
  std::string without_digit = parts.year + parts.month + parts.day;
  // The code is the three date pieces, such as 961215, plus at most one more character, as in
  // 9612155.
  expect(code == without_digit || (code.size() == without_digit.size() + 1 && racecourse_by_name(parts.course_name)),
         "meeting code of a day text");
  expect(race_card_file_name(code) == "R" + code + ".JRA", "race-card file name of an arbitrary day text");
}

void check_cuts(std::string_view text, std::size_t pos, std::size_t len) {
  std::string_view bytes = cut_bytes(text, pos, len);
  // Positions count from 1, and 0 is treated as 1: pos 3 with len 2 takes the bytes at offsets 2
  // and 3.
  std::size_t from = pos == 0 ? 0 : pos - 1;
  std::string_view expected = from >= text.size() ? std::string_view() : text.substr(from, len);
  expect(bytes == expected, "cut_bytes is not the clipped byte range");

  const std::size_t chars = count_chars(text);
  // A character takes one or two bytes, so five bytes make three to five characters.
  expect(chars <= text.size() && 2 * chars >= text.size(), "character count out of range");
  // Cutting the first k characters and the rest gives the text back.
  std::string_view head = cut_chars(text, 1, len), tail = cut_chars(text, len + 1, text.size() + 1);
  // The tail starts one character after the head's last, and its length of size + 1 exceeds any
  // possible character count, so nothing is cut off.
  expect(std::string(head) + std::string(tail) == text, "character cuts do not join to the text");
  expect(count_chars(head) == std::min(len, chars), "cut_chars does not take whole characters");
  std::string_view middle = cut_chars(text, pos, len);
  // Only an upper bound holds here, because pos may lie near or past the end of the text.
  expect(count_chars(middle) <= len, "cut_chars takes too many characters");
}

void check_conversions(std::string_view text) {
  std::string utf8 = sjis_to_utf8(text);
  expect(valid_utf8(utf8), "CP932 to UTF-8 gives invalid UTF-8");
  // These three bytes are U+FFFD, the replacement character. Text holding it no longer tells which
  // bytes it came from, so the round trip is skipped.
  if (utf8.find("\xEF\xBF\xBD") == std::string::npos) {
    // Characters that CP932 names twice come back as one of their forms, which converts the same.
    expect(sjis_to_utf8(utf8_to_sjis(utf8)) == utf8, "valid CP932 does not survive UTF-8 and back");
  }
  std::string from_utf8 = utf8_to_sjis(text);  // the bytes read as UTF-8, broken or not
  expect(valid_utf8(sjis_to_utf8(from_utf8)), "converted text does not convert back");

  std::string wide = to_full_width(text);
  expect(count_chars(wide) == count_chars(text), "full-width form changes the character count");
  for (std::size_t i = 0; i < wide.size();) {
    unsigned char c = static_cast<unsigned char>(wide[i]);
    // Steps over both bytes of a pair, because a second byte may itself lie in the ASCII range, as
    // in 0x81 0x40. Control bytes, bytes above 0x7E and a lead byte at the very end may stay
    // single.
    if (is_sjis_lead_byte(c) && i + 1 < wide.size()) {
      i += 2;
      continue;
    }
    expect(c < 0x20 || c > 0x7E, "a single-byte character left in the full-width form");
    ++i;
  }
}

void check_number(std::string_view text) {
  double value = read_number(text);
  // Checked first because the later steps need it: a NaN would fail the equality checks even
  // against itself, and fmod of an infinity gives a NaN that cannot be converted to int.
  expect(std::isfinite(value), "a number that is not finite");
  expect(std::isfinite(read_number_f(text)), "a single-precision number that is not finite");
  expect(read_number(" " + std::string(text)) == value, "a leading blank changes the number");
  expect(read_number(std::string(text) + "x") == value, "text after the number changes it");
  (void)round_half_even(value);
  (void)racecourse_by_course_number(static_cast<int>(std::fmod(value, 1.0e6)));
}

}  // namespace

int fuzz_meeting_text(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check_meeting_code(text);
  // The first two bytes also choose the cut, each reduced to 0 to 63, and remain part of the text:
  // 0x42 0x05 gives pos 2 and len 5. The size tests keep empty and one-byte inputs from being read
  // past their end.
  check_cuts(text, size > 0 ? data[0] % 64 : 0, size > 1 ? data[1] % 64 : 0);
  check_conversions(text);
  check_number(text);
  return 0;
}

}  // namespace pavu::fuzz
