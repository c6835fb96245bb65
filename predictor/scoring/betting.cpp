/*
 * Turns the ranking of a race into up to four pairs of runners to bet on, and writes the texts
 * that show them. betting_combinations takes pairs of places from the course's table entry, or the
 * top runner with the next four when the leader is far enough ahead, and changes places into
 * runner numbers. write_combination_line sets those pairs as one line, and it relies on the 0-0
 * entries that mark a missing pair. meeting_line builds a title from a race summary, which the two
 * headers frame with rules of different length.
 */
#include "predictor/scoring/betting.h"

#include <cmath>
#include <cstring>

#include "common/lenient_number.h"
#include "common/product_banner.h"
#include "common/racecourse.h"
#include "common/sjis.h"
#include "predictor/scoring/number_pictures.h"
#include "predictor/scoring/summary_fields.h"

namespace pavu {

namespace {

// The top runner with each of the next four.
constexpr std::array<PlacePair, 4> kTopWithNextFour = {{{1, 2}, {1, 3}, {1, 4}, {1, 5}}};
// The margin for a course name that names no racecourse; its close pairs are then the same as its
// dominant pairs, so the margin changes nothing.
constexpr float kNoDominance = 100.0f;

std::string dashes(std::size_t count) { return std::string(count, '-'); }

std::string header(std::string_view meeting_line, std::size_t dash_count) {
  std::string rule = dashes(dash_count);
  std::string text;
  text.append(rule).append("\r\n").append(meeting_line).append("\r\n").append(rule).append("\r\n");
  return text;
}

// A number of the date written without leading zeros.
std::string date_number(std::string_view field) {
  // Reading the field as a number drops the zero: "05" gives 5.
  double value = read_number(field);
  return std::to_string(static_cast<long long>(std::trunc(value)));
}

}  // namespace

const std::array<CourseBetting, 10>& course_betting_table() {
  // The entries must stay in course-number order, since the look-up takes entry course_number - 1.
  static constexpr std::array<CourseBetting, 10> table = {{
      {"札幌", 8.0f, kTopWithNextFour},
      {"函館", 4.0f, kTopWithNextFour},
      {"福島", 10.0f, kTopWithNextFour},
      {"新潟", 100.0f, kTopWithNextFour},
      {"東京", 6.0f, {{{1, 2}, {1, 4}, {2, 3}, {2, 4}}}},
      {"中山", 8.0f, kTopWithNextFour},
      {"中京", 10.0f, kTopWithNextFour},
      {"京都", 10.0f, {{{1, 2}, {2, 3}, {1, 5}, {2, 5}}}},
      {"阪神", 100.0f, kTopWithNextFour},
      {"小倉", 10.0f, kTopWithNextFour},
  }};
  return table;
}

Combinations betting_combinations(std::string_view course_name, const Ranking& ranking) {
  float margin = kNoDominance;
  const std::array<PlacePair, 4>* close_pairs = &kTopWithNextFour;
  if (const Racecourse* racecourse = racecourse_by_name(course_name)) {
    const CourseBetting& course = course_betting_table()[racecourse->course_number - 1];
    margin = course.dominance_margin;
    close_pairs = &course.close_pairs;
  }
  const int n = ranking.runner_count;
  // The lead must exceed the margin: at 東京 (margin 6) sorted values 20 and 13 give 1-2, 1-3, 1-4,
  // 1-5, while 20 and 14 give 1-2, 1-4, 2-3, 2-4.
  const bool dominant = n >= 2 && ranking.sorted[0] - ranking.sorted[1] > margin;
  const std::array<PlacePair, 4>& pairs = dominant ? kTopWithNextFour : *close_pairs;

  Combinations combinations{};
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    // A place beyond the field leaves its entry 0-0 and the later pairs keep their positions: with
    // 4 runners, 1-5 is left out.
    if (pairs[k].first > n || pairs[k].second > n) continue;
    int x = ranking.order[pairs[k].first - 1], y = ranking.order[pairs[k].second - 1];
    // The smaller runner number comes first, whichever of the two ranks higher.
    combinations[k] = y > x ? std::array<int, 2>{x, y} : std::array<int, 2>{y, x};
  }
  return combinations;
}

void write_combination_line(std::string& line, int race_number, const Ranking& ranking,
                            const Combinations& combinations) {
  // Room for every number at its widest; the line is cut to what was written.
  line.resize(2 * kTwoDigitsRoom + 3 + combinations.size() * (2 + 2 * kTwoDigitsRoom));
  char* const start = line.data();
  char* at = put_two_digits(start, race_number);
  std::memcpy(at, "R  ", 3);
  at = put_two_digits(at + 3, ranking.runner_count > 0 ? ranking.order[0] : 0);
  for (const std::array<int, 2>& pair : combinations) {
    // Six blanks stand for a missing pair, so that the slot is not written as runner numbers.
    if (pair[0] == 0 && pair[1] == 0) {
      std::memcpy(at, "      ", 6);
      at += 6;
    } else {
      *at++ = ' ';
      at = put_two_digits(at, pair[0]);
      *at++ = '-';
      at = put_two_digits(at, pair[1]);
    }
  }
  line.resize(static_cast<std::size_t>(at - start));
}

std::string meeting_line(std::string_view race_one_summary) {
  static const std::string year_mark = sjis("年 "), meeting_mark = sjis(" 回 "), day_mark = sjis(" 日目 "),
                           month_mark = sjis("月"), day_of_month_mark = sjis("日"),
                           banner = sjis(kBettingFileBanner);
  std::string_view s = race_one_summary;
  std::string line = " ";
  line.append(summary::course_name(s)).append("  ").append(summary::year(s)).append(" ").append(year_mark);
  line.append(summary::meeting_number(s)).append(meeting_mark).append(summary::meeting_day(s)).append(day_mark);
  // Months 1 to 9 get two extra blanks: 09 gives "  9月", 10 gives "10月". The day gets none.
  if (read_number(summary::month(s)) <= 9.0) line.append("  ");
  line.append(date_number(summary::month(s))).append(month_mark);
  line.append(date_number(summary::day(s))).append(day_of_month_mark);
  line.append(" [0003] ").append(banner);
  return line;
}

std::string betting_file_header(std::string_view meeting_line) { return header(meeting_line, 78); }
std::string betting_text_header(std::string_view meeting_line) { return header(meeting_line, 46); }

}  // namespace pavu
