/*
 * Translates single fields of race tables, given in Shift-JIS, into the numbers and codes of the
 * older record files. Most readers follow one path: narrowed turns full-width characters into
 * ASCII, outer blanks are dropped, and the rest is compared with the constant tables, which are
 * converted to Shift-JIS once, on a function's first call. A text that cannot be read gives an
 * empty optional, except in course_of, which takes unknown text for an outside track. The surface,
 * direction and outer flag found by course_shape_of, together with the course number from
 * course_of, are what track_code needs.
 */
#include "tools/import/modern_terms.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "common/racecourse.h"
#include "common/sjis.h"

namespace pavu::import {

namespace {

// ---- The tables: today's terms (UTF-8 here) and what the files write for them. ----

// Going, as today's tables write it.
constexpr std::pair<std::string_view, int> kGoings[] = {
    {"良", 1}, {"稍重", 2}, {"稍", 2}, {"重", 3}, {"不良", 4}, {"不", 4},
};

// Classes. Since 2019 the classes 500万下, 1000万下 and 1600万下 are called 1勝, 2勝 and 3勝クラス; every
// open race, listed or graded, is オープン, as the files know no grades. Other "<amount>万下" classes of
// earlier years (900万下, 1500万下 …) are read by their amount, as the files code them.
constexpr std::pair<std::string_view, std::string_view> kClasses[] = {
    {"新馬", "701"},       {"メイクデビュー", "701"}, {"未出走", "702"},     {"未勝利", "703"},
    {"1勝クラス", "005"},  {"2勝クラス", "010"},      {"3勝クラス", "016"},  {"1勝", "005"},
    {"2勝", "010"},        {"3勝", "016"},            {"オープン", "999"},   {"OP", "999"},
    {"リステッド", "999"}, {"L", "999"},              {"重賞", "999"},       {"G1", "999"},
    {"G2", "999"},         {"G3", "999"},             {"GⅠ", "999"},        {"GⅡ", "999"},
    {"GⅢ", "999"},        {"GI", "999"},             {"GII", "999"},        {"GIII", "999"},
    {"JpnⅠ", "999"},      {"JpnⅡ", "999"},          {"JpnⅢ", "999"},      {"J・G1", "999"},
    {"J・G2", "999"},      {"J・G3", "999"},          {"J・GⅠ", "999"},     {"J・GⅡ", "999"},
    {"J・GⅢ", "999"},
};

// Age conditions in the old count (a horse a year older than today's count says) and their breed and
// age codes; Arab-bred races are ten higher.
struct AgeCondition {
  int age;
  bool and_up;
  bool steeplechase;
  int code;
};
// A steeplechase for a single age and an open-ended condition from 3 in the old count have no row,
// so breed_and_age_code returns empty for them.
constexpr AgeCondition kAgeConditions[] = {
    {3, false, false, 11}, {4, false, false, 12}, {4, true, false, 13}, {5, true, false, 14},
    {4, true, true, 18},   {5, true, true, 19},
};
// The year from which tables count ages one year lower.
constexpr int kYoungerCountFrom = 2001;

// Track codes: turf inner and outer course, left- and right-handed; dirt; steeplechase. The straight
// turf course (新潟 1000 m) has no code of its own: it is written as the left-handed turf course.
constexpr int kTurfLeft = 10, kTurfRight = 17, kDirtLeft = 23, kDirtRight = 24, kSteeplechase = 51;

// Surfaces and directions as course fields write them.
constexpr std::pair<std::string_view, Surface> kSurfaces[] = {
    {"障害", Surface::steeplechase}, {"障", Surface::steeplechase}, {"ダート", Surface::dirt},
    {"ダ", Surface::dirt},           {"芝", Surface::turf},
};
constexpr std::pair<std::string_view, Direction> kDirections[] = {
    {"直線", Direction::straight}, {"直", Direction::straight}, {"右", Direction::right}, {"左", Direction::left},
};

// Full-width signs read as their ASCII forms in numbers and terms.
constexpr std::pair<std::string_view, char> kNarrowSigns[] = {
    {"　", ' '}, {"：", ':'}, {"．", '.'}, {"－", '-'}, {"／", '/'}, {"（", '('}, {"）", ')'}, {"ｍ", 'm'},
};

// ---- Helpers over Shift-JIS forms of the tables. ----

template <class Value, std::size_t N>
std::vector<std::pair<std::string, Value>> in_sjis(const std::pair<std::string_view, Value> (&table)[N]) {
  std::vector<std::pair<std::string, Value>> out;
  // The table text goes through the same narrowing as the fields, so the two can be compared byte
  // for byte.
  for (const auto& [text, value] : table) out.emplace_back(narrowed(sjis(text)), value);
  return out;
}

// The entry whose text the field starts with, the longest first; its length in `length`.
template <class Value>
const std::pair<std::string, Value>* prefix_in(const std::vector<std::pair<std::string, Value>>& table,
                                               std::string_view text, std::size_t& length) {
  // Longest wins whatever the table order: in ダート1800 both ダ and ダート fit, and taking ダ would leave
  // ート in front of the distance. The pointer returned leads into the table, which has to outlive
  // it.
  const std::pair<std::string, Value>* best = nullptr;
  for (const auto& entry : table)
    if (text.starts_with(entry.first) && (!best || entry.first.size() > best->first.size())) best = &entry;
  length = best ? best->first.size() : 0;
  return best;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Leading digits of text as a number (0 when none), dropping them from text.
int take_number(std::string_view& text) {
  // Reading stops once the value has six digits, so it cannot overflow; digits beyond that stay in
  // text, where callers find them as a remainder.
  int value = 0;
  std::size_t i = 0;
  while (i < text.size() && is_digit(text[i]) && value < 100000) value = value * 10 + (text[i++] - '0');
  text.remove_prefix(i);
  return value;
}

// Returns a view into the same characters, so the string behind it must live on. Only ASCII blanks
// are dropped; full-width ones have to be narrowed first.
std::string_view without_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Whether `needle` stands in the Shift-JIS text at a character boundary.
bool contains_at_char(std::string_view text, std::string_view needle) {
  // Steps by whole characters, because the second byte of a Shift-JIS character can equal an ASCII
  // letter or a lead byte, and a plain byte search could match in the middle of one.
  for (std::size_t i = 0; i + needle.size() <= text.size(); i += sjis_char_length(text, i))
    if (text.substr(i, needle.size()) == needle) return true;
  return false;
}

// from must itself be a character boundary; the result is a byte offset, not a count of
// characters.
std::size_t find_at_char(std::string_view text, std::string_view needle, std::size_t from = 0) {
  for (std::size_t i = from; i + needle.size() <= text.size(); i += sjis_char_length(text, i))
    if (text.substr(i, needle.size()) == needle) return i;
  return std::string_view::npos;
}

}  // namespace

std::string narrowed(std::string_view text) {
  static const std::string digit_zero = sjis("０"), letter_a = sjis("Ａ"), small_a = sjis("ａ");
  static const auto signs = [] {
    std::vector<std::pair<std::string, char>> out;
    for (const auto& [wide, narrow] : kNarrowSigns) out.emplace_back(sjis(wide), narrow);
    return out;
  }();
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sjis_char_length(text, i);
    // Full-width digits, capitals and small letters share one lead byte in Shift-JIS, so the
    // second byte alone tells them apart: for ３ it lies 3 above that of ０. Hiragana share the lead
    // byte too and fall through to the copy below.
    if (length == 2 && text[i] == digit_zero[0]) {
      const unsigned char second = static_cast<unsigned char>(text[i + 1]);
      // Compared as unsigned, since second bytes can lie above 0x7F and would be negative in a
      // signed char.
      const unsigned char zero = static_cast<unsigned char>(digit_zero[1]), a = static_cast<unsigned char>(letter_a[1]),
                          small = static_cast<unsigned char>(small_a[1]);
      if (second >= zero && second < zero + 10) {
        out += static_cast<char>('0' + (second - zero));
        i += 2;
        continue;
      }
      if (second >= a && second < a + 26) {
        out += static_cast<char>('A' + (second - a));
        i += 2;
        continue;
      }
      if (second >= small && second < small + 26) {
        out += static_cast<char>('a' + (second - small));
        i += 2;
        continue;
      }
    }
    bool sign = false;
    if (length == 2)
      for (const auto& [wide, narrow] : signs)
        if (text.substr(i, 2) == wide) {
          out += narrow;
          sign = true;
          break;
        }
    // Whatever has no ASCII form here is copied whole, both bytes of a double-byte character
    // together.
    if (!sign) out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::optional<CourseOfTable> course_of(std::string_view field) {
  static const std::string kai = sjis("回"), nichi = sjis("日");
  // rest, probe and the other views below look into this string, so it has to stay alive to the
  // end of the function.
  const std::string text = narrowed(field);
  std::string_view rest = without_blanks(text);
  if (rest.empty()) return std::nullopt;
  CourseOfTable course;
  // 1回中山1日: meeting number, racecourse, day number.
  std::string_view probe = rest;
  // Read from a copy of the view, so that a field such as 05, or one that only begins like the
  // long form, is still whole for the attempts further down.
  int meeting = take_number(probe);
  if (meeting > 0 && probe.starts_with(kai)) {
    probe.remove_prefix(kai.size());
    std::size_t at = find_at_char(probe, nichi);
    if (at != std::string_view::npos && at >= 4) {
      // The racecourse name is taken as two double-byte characters, 4 bytes. In 中山1日 the 日 stands
      // at byte 5, which leaves the digit 1 between them; anything but digits there, or a day of
      // 0, drops the long form.
      std::string_view digits = probe.substr(4, at - 4);
      std::string_view number = digits;
      int day = take_number(number);
      if (number.empty() && day > 0) {
        course.meeting_number = meeting;
        course.day_number = day;
        rest = probe.substr(0, 4);
      }
    }
  }
  if (const Racecourse* jra = racecourse_by_name(rest)) {
    course.course_number = jra->course_number;
    return course;
  }
  std::string_view code = rest;
  int number = take_number(code);
  // 05 gives 5. Other text, including 11 or 005, keeps course number 0, though a meeting and day
  // number read above are kept.
  if (code.empty() && rest.size() <= 2 && number >= 1 && number <= 10) course.course_number = number;
  return course;
}

std::optional<Surface> surface_of(std::string_view field) {
  static const auto surfaces = in_sjis(kSurfaces);
  const std::string text = narrowed(field);
  std::size_t length = 0;
  const auto* found = prefix_in(surfaces, without_blanks(text), length);
  // The surface must be the whole field: 芝 is read, 芝1600 is not and belongs to course_shape_of.
  if (!found || length != without_blanks(text).size()) return std::nullopt;
  return found->second;
}

std::optional<Direction> direction_of(std::string_view field) {
  static const auto directions = in_sjis(kDirections);
  const std::string text = narrowed(field);
  std::string_view rest = without_blanks(text);
  if (rest.empty()) return Direction::usual;
  std::size_t length = 0;
  // Here a matching beginning is enough: 右外 gives right, and the 外 is not reported.
  const auto* found = prefix_in(directions, rest, length);
  if (!found) return std::nullopt;
  return found->second;
}

std::optional<CourseShape> course_shape_of(std::string_view field) {
  static const auto surfaces = in_sjis(kSurfaces);
  static const auto directions = in_sjis(kDirections);
  static const std::string dot = sjis("・"), outer = sjis("外"), inner = sjis("内"), metres = sjis("メートル");
  const std::string text = narrowed(field);
  std::string_view rest = without_blanks(text);
  // The parts are taken off the front in one fixed order: surface, direction, outer or inner,
  // distance. All but the distance may be absent. 芝右 外1600 loses 芝, then 右 and the blank, then 外,
  // and ends with 1600.
  CourseShape shape;
  auto skip_separators = [&] {
    for (;;) {
      if (rest.starts_with(' ') || rest.starts_with('-')) rest.remove_prefix(1);
      else if (rest.starts_with(dot)) rest.remove_prefix(dot.size());
      else return;
    }
  };
  std::size_t length = 0;
  if (const auto* surface = prefix_in(surfaces, rest, length)) {
    shape.surface = surface->second;
    rest.remove_prefix(length);
    skip_separators();
    // A steeplechase may say what it is run on (障芝3000); it is a steeplechase all the same.
    if (shape.surface == Surface::steeplechase)
      if (const auto* ground = prefix_in(surfaces, rest, length); ground && ground->second != Surface::steeplechase) {
        rest.remove_prefix(length);
        skip_separators();
      }
  }
  if (const auto* direction = prefix_in(directions, rest, length)) {
    shape.direction = direction->second;
    rest.remove_prefix(length);
    skip_separators();
  }
  if (rest.starts_with(outer) || rest.starts_with(inner)) {
    shape.outer = rest.starts_with(outer);
    // 外 and 内 are one double-byte character each, so the length of one serves for both.
    rest.remove_prefix(outer.size());
    skip_separators();
  }
  shape.metres = take_number(rest);
  rest = without_blanks(rest);
  if (rest == "m" || rest == "M" || rest == metres) rest = {};
  // Any remainder refuses the whole field, and so does a missing distance, which take_number gives
  // as 0.
  if (!rest.empty() || shape.metres < 100 || shape.metres > 9999) return std::nullopt;
  return shape;
}

int track_code(Surface surface, Direction direction, bool outer, int course_number) {
  // Comes first, so direction and outer have no effect on a steeplechase.
  if (surface == Surface::steeplechase) return kSteeplechase;
  // With no direction given the racecourse decides: 4, 5 and 7 run left-handed, the others
  // right-handed. Outer turf at course 5 gives 11, inner turf at course 6 gives 17, dirt at course
  // 7 gives 23.
  const bool left = direction == Direction::left || direction == Direction::straight ||
                    (direction == Direction::usual && (course_number == 4 || course_number == 5 || course_number == 7));
  if (surface == Surface::dirt) return left ? kDirtLeft : kDirtRight;
  // Returned before the outer flag is added, so a straight turf race is 10 even when marked outer.
  if (direction == Direction::straight) return kTurfLeft;
  return (left ? kTurfLeft : kTurfRight) + (outer ? 1 : 0);
}

std::optional<int> going_code(std::string_view field) {
  static const auto goings = in_sjis(kGoings);
  const std::string text = narrowed(field);
  const std::string_view rest = without_blanks(text);
  // Compared as a whole, so 稍重 cannot be taken for 重, nor 不良 for 良.
  for (const auto& [name, code] : goings)
    if (rest == name) return code;
  return std::nullopt;
}

std::optional<std::string> class_code(std::string_view field, bool search) {
  static const auto classes = in_sjis(kClasses);
  static const std::string man_ka = sjis("万下");
  const std::string text = narrowed(field);
  std::string_view rest = without_blanks(text);
  if (rest.empty()) return std::nullopt;
  // <amount>万下: the amount in hundreds of ten thousand yen, as the class code writes it.
  auto amount_code = [](std::string_view digits) -> std::optional<std::string> {
    int amount = take_number(digits);
    // Only whole hundreds pass, and the upper limit keeps the code to three digits: 500 becomes
    // 005, 1600 becomes 016, and 550 is refused. Text left before or among the digits refuses it
    // too.
    if (!digits.empty() || amount < 100 || amount % 100 != 0 || amount > 99900) return std::nullopt;
    std::string code = std::to_string(amount / 100);
    return std::string(3 - code.size(), '0') + code;
  };
  if (!search) {
    for (const auto& [name, code] : classes)
      if (rest == name) return std::string(code);
    if (rest.ends_with(man_ka)) return amount_code(rest.substr(0, rest.size() - man_ka.size()));
    return std::nullopt;
  }
  // The amount is tried before the names. If the first 万下 has no readable amount in front of it,
  // the search goes on with the class names.
  std::size_t man = find_at_char(rest, man_ka);
  if (man != std::string_view::npos) {
    // Walks back over the digits only: in 3歳以上500万下 it stops after 上 and reads 500. Going back by
    // bytes works because an ASCII digit cannot be the second byte of a Shift-JIS character.
    std::size_t from = man;
    while (from > 0 && is_digit(rest[from - 1])) --from;
    if (auto code = amount_code(rest.substr(from, man - from))) return code;
  }
  const std::pair<std::string, std::string_view>* best = nullptr;
  // One-byte names are passed over, as a lone L would match inside any Latin word with a capital
  // L. Among the names found the longest wins, wherever it stands; equal lengths go to the earlier
  // table entry.
  for (const auto& entry : classes)
    if (entry.first.size() > 1 && contains_at_char(rest, entry.first) && (!best || entry.first.size() > best->first.size()))
      best = &entry;
  if (best) return std::string(best->second);
  return std::nullopt;
}

bool says_steeplechase(std::string_view field) {
  static const std::string steeplechase = sjis("障害");
  // Needs both characters: the short form 障, which course fields may use, does not count here.
  return contains_at_char(field, steeplechase);
}

std::optional<int> breed_and_age_code(std::string_view field, int year) {
  static const std::string sai = sjis("歳"), old_sai = sjis("才"), and_up = sjis("以上"), arab = sjis("アラ");
  const std::string text = narrowed(field);
  const std::string_view rest = text;
  std::optional<int> age;
  bool up = false;
  for (std::size_t i = 0; i < rest.size(); i += sjis_char_length(rest, i)) {
    // A number starts only where no digit stands before it, so 13歳 is not read as 3歳. Numbers
    // without 歳 or 才 behind them, like the 1 of 1勝クラス, are passed over, and the first age found
    // decides.
    if (!is_digit(rest[i]) || (i > 0 && is_digit(rest[i - 1]))) continue;
    std::string_view after = rest.substr(i);
    int n = take_number(after);
    if (after.starts_with(sai)) after.remove_prefix(sai.size());
    else if (after.starts_with(old_sai)) after.remove_prefix(old_sai.size());
    else continue;
    age = n;
    up = after.starts_with(and_up);
    break;
  }
  if (!age) return std::nullopt;
  // For 2003, 3歳以上 becomes 4 and up, code 13; for 1999 the same code comes from 4歳以上.
  const int old_age = year >= kYoungerCountFrom ? *age + 1 : *age;
  const bool steeplechase = says_steeplechase(rest);
  // All three conditions must agree with a row. アラ系4歳 in 1999 finds 12 and becomes 22; a
  // steeplechase keeps its code even when the text names Arab-breds.
  for (const AgeCondition& condition : kAgeConditions)
    if (condition.age == old_age && condition.and_up == up && condition.steeplechase == steeplechase)
      return condition.code + (!steeplechase && contains_at_char(rest, arab) ? 10 : 0);
  return std::nullopt;
}

}  // namespace pavu::import
