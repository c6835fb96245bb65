#include "predictor/scoring/report.h"

#include <algorithm>

#include "common/sjis.h"
#include "predictor/scoring/number_pictures.h"
#include "predictor/scoring/summary_fields.h"

namespace pavu {

namespace {

constexpr std::size_t kNameBytes = 18;

// The horse name field, all 18 bytes; a name cut short by a short line is filled with blanks so the
// columns after it stay in place.
void append_name_field(std::string& line, const Runner& runner) {
  std::string_view name = std::string_view(runner.horse_name).substr(0, kNameBytes);
  line.append(name).append(kNameBytes - name.size(), ' ');
}

// A rating or score in its column: two blanks, then the one-decimal picture.
void append_value_column(std::string& line, float value) {
  line.append("  ");
  append_one_decimal(line, value);
}

// Room for the longest line of a block, so that a line is built without growing.
constexpr std::size_t kLongestLine = 96;

}  // namespace

std::string race_header_line(std::string_view race_one_summary, std::string_view race_summary, int race_number) {
  static const std::string open = sjis("［"), close = sjis("］"), race_mark = sjis("Ｒ"), metre_mark = sjis("Ｍ"),
                           year_mark = sjis("年 "), meeting_mark = sjis(" 回 "), day_mark = sjis(" 日目  "),
                           month_mark = sjis("月"), day_of_month_mark = sjis("日"), start_mark = sjis(" 発走］");
  std::string_view one = race_one_summary, race = race_summary;
  std::string line = open;
  line.append(summary::course_name(one)).append(" ").append(race_number_text(race_number)).append(race_mark);
  line.append("  ").append(summary::distance(race)).append(metre_mark).append(" ").append(summary::track_text(race));
  line.append(close).append(" '").append(summary::year(one)).append(" ").append(year_mark);
  line.append(summary::meeting_number(one)).append(meeting_mark).append(summary::meeting_day(one)).append(day_mark);
  line.append(summary::month(one)).append(month_mark).append(summary::day(one)).append(day_of_month_mark);
  line.append("  ").append(open).append(summary::start_time(race)).append(start_mark);
  return line;
}

const std::string& rating_table_header(bool window) {
  static const std::string file_header =
      sjis("No.　 馬       名      総合 LK  芝均  芝最  ダ均  ダ最  人気  安定  印  休");
  static const std::string window_header =
      sjis("  No.　 馬       名        総合 LK  芝均 芝最  ダ均 ダ最  人気 安定  印  休");
  return window ? window_header : file_header;
}

const std::string& place_rate_table_header(bool window) {
  static const std::string file_header =
      sjis("馬番  　馬    名         １着率　 ２着率　 ３着率   ４着率   ５着率");
  static const std::string window_header =
      sjis("馬番  　馬    名            １着率　 ２着率　 ３着率   ４着率   ５着率");
  return window ? window_header : file_header;
}

const std::string& report_rule(bool window) {
  static const std::string file_rule(78, '-'), window_rule(49, '-');
  return window ? window_rule : file_rule;
}

std::string rating_line(const LoadedRace& race, const RaceOutcome& outcome, int runner, bool window) {
  const std::size_t i = static_cast<std::size_t>(runner - 1);
  const RatingTable& ratings = outcome.ratings;
  std::string line;
  line.reserve(kLongestLine);
  if (window) line += ' ';
  append_two_digits(line, runner);
  line += '.';
  append_name_field(line, race.runners[i]);
  append_value_column(line, outcome.scores.overall[i]);
  line += ' ';
  append_two_digits(line, outcome.ranking.rank[i]);
  for (Rating rating : {Rating::turf_average, Rating::turf_best, Rating::dirt_average, Rating::dirt_best,
                        Rating::popularity, Rating::stability}) {
    append_value_column(line, ratings[rating][i]);
  }
  line.append("  ").append(outcome.prediction_marks[i]).append("  ").append(outcome.scores.rest_marks[i]);
  return line;
}

std::string place_rate_line(const LoadedRace& race, const RaceOutcome& outcome, int runner) {
  const std::size_t i = static_cast<std::size_t>(runner - 1);
  std::string line;
  line.reserve(kLongestLine);
  line += ' ';
  append_two_digits(line, runner);
  line.append(".  ");
  append_name_field(line, race.runners[i]);
  for (std::size_t place = 0; place < kCountedPlaces; ++place) {
    line.append(place == 0 ? "   " : "     ");
    append_percentage(line, outcome.place_rates[i][place]);
  }
  return line;
}

ReportBlock report_block(std::string_view race_one_summary, const LoadedRace& race, const RaceOutcome& outcome) {
  ReportBlock block;
  const std::size_t line_count = 9 + 2 * static_cast<std::size_t>(std::max(outcome.ranking.runner_count, 0));
  block.file_text.reserve(line_count * kLongestLine);
  block.window_lines.reserve(line_count);
  // The file's line is the window line from `skip` on; the window line is then moved, not copied.
  auto add = [&block](std::string_view file_line, std::string window_line) {
    block.file_text.append(file_line).append("\r\n");
    block.window_lines.push_back(std::move(window_line));
  };
  auto add_same = [&block](std::string line, std::size_t skip) {
    block.file_text.append(line, skip).append("\r\n");
    block.window_lines.push_back(std::move(line));
  };
  add(report_rule(false), report_rule(true));
  add_same(race_header_line(race_one_summary, race.summary, race.number), 0);
  add(report_rule(false), report_rule(true));
  add(rating_table_header(false), rating_table_header(true));
  // A rating line of the window is that of the file after one more leading blank, so it is built once.
  for (int runner = 1; runner <= outcome.ranking.runner_count; ++runner)
    add_same(rating_line(race, outcome, runner, true), 1);
  add(report_rule(false), report_rule(true));
  add(place_rate_table_header(false), place_rate_table_header(true));
  for (int runner = 1; runner <= outcome.ranking.runner_count; ++runner) add_same(place_rate_line(race, outcome, runner), 0);
  add(report_rule(false), report_rule(true));
  return block;
}

}  // namespace pavu
