/*
 * Builds the fixed-width summary by appending pieces strictly in summary order: plain fields are
 * copied, while the track, breed-and-age and class codes pass through their text functions. No
 * position is computed here, so a field lands where readers look only because every piece before
 * it has its exact byte width. Track and breed codes are compared as numbers, the special class
 * codes as text. The fixed Shift-JIS texts are converted on first use and then shared.
 */
#include "predictor/race/race_summary.h"

#include <array>

#include "common/lenient_number.h"
#include "common/sjis.h"

namespace pavu {

namespace {

// A field cut from a short line keeps its width, so the fields after it stay where readers look.
void append_padded(std::string& out, std::string_view text, std::size_t width) {
  // The cut must come first: for a text longer than width, width - text.size() would wrap around
  // to a huge count of blanks.
  text = text.substr(0, width);
  out.append(text);
  out.append(width - text.size(), ' ');
}

std::string padded(std::string_view text, std::size_t width) {
  std::string out;
  append_padded(out, text, width);
  return out;
}

struct CodedText {
  int code;
  const char* utf8;
};

// Each text fills 18 bytes once in Shift-JIS, five two-byte characters and eight blanks for code
// 11. A new row must do the same, since nothing pads it later.
constexpr std::array<CodedText, 10> kBreedAndAgeTexts = {{
    {11, "サラ系３歳        "},
    {12, "サラ系４歳        "},
    {13, "サラ系４歳以上    "},
    {14, "サラ系５才以上    "},
    {18, "サラ系障害４才以上"},
    {19, "サラ系障害５才以上"},
    {21, "アラ系３歳        "},
    {22, "アラ系４歳        "},
    {23, "アラ系４歳以上    "},
    {24, "アラ系５歳以上    "},
}};

struct ClassTexts {
  std::string new_horse = sjis("新馬    ");
  std::string unraced = sjis("未出走  ");
  std::string maiden = sjis("未勝利  ");
  std::string open = sjis("オープン");
  std::string prize_suffix = sjis("00万下");
};

const ClassTexts& class_texts() {
  static const ClassTexts texts;
  return texts;
}

}  // namespace

float summary_runner_count(std::string_view summary) {
  return read_number_f(cut_field(summary, summary_field::kRunners));
}

const TrackTexts& track_texts() {
  static const TrackTexts texts;
  return texts;
}

std::string track_text(std::string_view track_code_field) {
  const TrackTexts& texts = track_texts();
  float code = read_number_f(track_code_field);
  // Order matters, as each test relies on those before it: 17 fails the first and gives turf
  // right, while 25 to 50 pass every test and keep their raw bytes.
  if (code <= 16) return texts.turf_left;
  if (code <= 22) return texts.turf_right;
  if (code == 23) return texts.dirt_left;
  if (code == 24) return texts.dirt_right;
  if (code >= 51) return texts.steeplechase;
  return padded(track_code_field, summary_field::kTrack.len);
}

std::string breed_and_age_text(std::string_view breed_and_age_code_field) {
  static const std::array<std::string, kBreedAndAgeTexts.size()> texts = [] {
    std::array<std::string, kBreedAndAgeTexts.size()> out;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = sjis(kBreedAndAgeTexts[i].utf8);
    return out;
  }();
  float code = read_number_f(breed_and_age_code_field);
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (code == static_cast<float>(kBreedAndAgeTexts[i].code)) return texts[i];
  return padded(breed_and_age_code_field, summary_field::kBreedAndAge.len);
}

std::string class_text(std::string_view breed_and_age_code_field, std::string_view class_codes) {
  const ClassTexts& texts = class_texts();
  float breed = read_number_f(breed_and_age_code_field);
  std::size_t chosen;  // which three-character class code applies, counted from 1
  if (breed == 11 || breed == 21) {
    chosen = 1;
  } else if (breed == 12 || breed == 13 || breed == 22 || breed == 23) {
    chosen = 2;
  } else if (breed == 14 || breed == 24) {
    chosen = 3;
  } else {
    // Codes 18 and 19 also end here, so steeplechase races carry a blank class.
    return std::string(summary_field::kRaceClass.len, ' ');
  }
  // The codes stand side by side, so chosen 2 cuts bytes 4 to 6 and chosen 3 bytes 7 to 9.
  std::string_view code = cut_bytes(class_codes, 3 * (chosen - 1) + 1, 3);
  if (code == "701") return texts.new_horse;
  if (code == "702") return texts.unraced;
  if (code == "703") return texts.maiden;
  if (code == "999") return texts.open;
  // Prize-money classes in units of 1000万: 005 is 500万下, 016 is 1600万下.
  std::string text;
  // Both forms come to eight bytes: one digit, the six-byte suffix and a blank, or two digits and
  // the suffix.
  if (read_number_f(code) < 10)
    text = std::string(cut_bytes(code, 3, 1)) + texts.prize_suffix + " ";
  else
    text = std::string(cut_bytes(code, 2, 2)) + texts.prize_suffix;
  return padded(text, summary_field::kRaceClass.len);
}

std::string build_race_summary(std::string_view line, std::string_view course_name) {
  namespace card = race_card_field;
  std::string_view breed = cut_field(line, card::kBreedAndAge);
  std::string summary;
  summary.reserve(kRaceSummaryLength);
  // Pads to the width of the card field, so it suits only fields as wide in the card as in the
  // summary.
  auto copy = [&](ByteField field) { append_padded(summary, cut_field(line, field), field.len); };
  append_padded(summary, course_name, summary_field::kCourseName.len);
  copy(card::kYear);
  copy(card::kMeetingNumber);
  copy(card::kDayNumber);
  copy(card::kMonthDay);
  copy(card::kHour);
  // The colon is the middle byte of the five-byte start time.
  summary += ':';
  copy(card::kMinute);
  summary += track_text(cut_field(line, card::kTrack));
  summary += breed_and_age_text(breed);
  summary += class_text(breed, cut_field(line, card::kClassCodes));
  copy(card::kRunners);
  copy(card::kDistance);
  copy(card::kRaceName);
  return summary;
}

}  // namespace pavu
