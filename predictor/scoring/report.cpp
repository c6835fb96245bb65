#include "predictor/scoring/report.h"

#include <algorithm>
#include <cstring>

#include "common/sjis.h"
#include "predictor/scoring/number_pictures.h"
#include "predictor/scoring/summary_fields.h"

namespace pavu {

namespace {

constexpr std::size_t kNameBytes = 18;

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

template <std::size_t N>
char* put(char* at, const char (&literal)[N]) {
  std::memcpy(at, literal, N - 1);
  return at + N - 1;
}

// A mark: nearly always one double-byte character, copied as such.
char* put_mark(char* at, const std::string& mark) {
  if (mark.size() == 2) {
    std::memcpy(at, mark.data(), 2);
    return at + 2;
  }
  return put(at, mark);
}

// The horse name field, all 18 bytes; a name cut short by a short line is filled with blanks so the
// columns after it stay in place.
char* put_name_field(char* at, const Runner& runner) {
  const std::string_view name = runner.horse_name;
  if (name.size() >= kNameBytes) {
    std::memcpy(at, name.data(), kNameBytes);
  } else {
    std::memcpy(at, name.data(), name.size());
    std::memset(at + name.size(), ' ', kNameBytes - name.size());
  }
  return at + kNameBytes;
}

// A rating or score in its column: two blanks, then the one-decimal picture.
char* put_value_column(char* at, float value) { return put_one_decimal(put(at, "  "), value); }

// Room for any line of a block but for what its marks add: the longest rating line with every picture at
// its widest, the header with every summary field whole.
constexpr std::size_t kLineRoom = 128;

char* put_race_header_line(char* at, std::string_view race_one_summary, std::string_view race_summary,
                           int race_number) {
  static const std::string open = sjis("［"), close = sjis("］"), race_mark = sjis("Ｒ"), metre_mark = sjis("Ｍ"),
                           year_mark = sjis("年 "), meeting_mark = sjis(" 回 "), day_mark = sjis(" 日目  "),
                           month_mark = sjis("月"), day_of_month_mark = sjis("日"), start_mark = sjis(" 発走］");
  std::string_view one = race_one_summary, race = race_summary;
  at = put(put(put(at, open), summary::course_name(one)), " ");
  at = put(put_race_number(at, race_number), race_mark);
  at = put(put(put(at, "  "), summary::distance(race)), metre_mark);
  at = put(put(put(at, " "), summary::track_text(race)), close);
  at = put(put(put(put(at, " '"), summary::year(one)), " "), year_mark);
  at = put(put(put(at, summary::meeting_number(one)), meeting_mark), summary::meeting_day(one));
  at = put(put(put(at, day_mark), summary::month(one)), month_mark);
  at = put(put(at, summary::day(one)), day_of_month_mark);
  return put(put(put(put(at, "  "), open), summary::start_time(race)), start_mark);
}

// The rating line in its window form: one blank, then the file's line.
char* put_window_rating_line(char* at, const LoadedRace& race, const RaceOutcome& outcome, int runner) {
  const std::size_t i = static_cast<std::size_t>(runner - 1);
  const RatingTable& ratings = outcome.ratings;
  *at++ = ' ';
  at = put_two_digits(at, runner);
  *at++ = '.';
  at = put_name_field(at, race.runners[i]);
  at = put_value_column(at, outcome.scores.overall[i]);
  *at++ = ' ';
  at = put_two_digits(at, outcome.ranking.rank[i]);
  for (Rating rating : {Rating::turf_average, Rating::turf_best, Rating::dirt_average, Rating::dirt_best,
                        Rating::popularity, Rating::stability}) {
    at = put_value_column(at, ratings[rating][i]);
  }
  at = put_mark(put(at, "  "), outcome.prediction_marks[i]);
  return put_mark(put(at, "  "), outcome.scores.rest_marks[i]);
}

char* put_place_rate_line(char* at, const LoadedRace& race, const RaceOutcome& outcome, int runner) {
  const std::size_t i = static_cast<std::size_t>(runner - 1);
  *at++ = ' ';
  at = put_two_digits(at, runner);
  at = put_name_field(put(at, ".  "), race.runners[i]);
  at = put_percentage(put(at, "   "), outcome.place_rates[i][0]);
  for (std::size_t place = 1; place < kCountedPlaces; ++place)
    at = put_percentage(put(at, "     "), outcome.place_rates[i][place]);
  return at;
}

}  // namespace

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

namespace {

// The longest line copied in one fixed-size piece; it is copied whole even when the line is shorter,
// as a few wide moves cost less than a copy of the exact length. Both the text copied from and the room
// copied to have this much beyond the line's start.
constexpr std::size_t kLineCopy = 96;
static_assert(kLineCopy <= kLineRoom);

char* copy_line(char* to, const char* from, std::size_t length) {
  if (length <= kLineCopy) std::memcpy(to, from, kLineCopy);
  else std::memcpy(to, from, length);
  return to + length;
}

// A fixed text of the block (rule or table header) with room behind it for copy_line.
struct FixedLine {
  explicit FixedLine(std::string_view text) : length(text.size()) {
    bytes.assign(std::max(text.size(), kLineCopy), ' ');
    bytes.replace(0, text.size(), text);
  }
  char* put_at(char* at) const { return copy_line(at, bytes.data(), length); }

  std::string bytes;
  std::size_t length;
};

struct FixedLines {
  FixedLine file_rule{report_rule(false)}, window_rule{report_rule(true)};
  FixedLine file_rating_header{rating_table_header(false)}, window_rating_header{rating_table_header(true)};
  FixedLine file_place_rate_header{place_rate_table_header(false)};
  FixedLine window_place_rate_header{place_rate_table_header(true)};
};

const FixedLines& fixed_lines() {
  static const FixedLines lines;
  return lines;
}

}  // namespace

void write_report_block(ReportBlock& block, std::string_view race_one_summary, const LoadedRace& race,
                        const RaceOutcome& outcome) {
  // Each text gets room for the longest block these runners can give; it is only ever grown, so after
  // the first races nothing is allocated or cleared.
  const int runners = std::max(outcome.ranking.runner_count, 0);
  std::size_t room = (9 + 2 * static_cast<std::size_t>(runners)) * (kLineRoom + 2);
  for (int i = 0; i < runners; ++i)
    room += outcome.prediction_marks[static_cast<std::size_t>(i)].size() +
            outcome.scores.rest_marks[static_cast<std::size_t>(i)].size();
  if (block.file_room.size() < room) block.file_room.resize(room);
  if (block.window_room.size() < room) block.window_room.resize(room);
  char* const file_start = block.file_room.data();
  char* const window_start = block.window_room.data();
  char* file = file_start;
  char* window = window_start;
  const FixedLines& fixed = fixed_lines();

  const auto end_line = [](char* at) { return put(at, "\r\n"); };
  // A line the same in both but for what the file leaves out at its start.
  const auto copy_to_file = [&](const char* line, const char* line_end) {
    file = end_line(copy_line(file, line, static_cast<std::size_t>(line_end - line)));
  };
  const auto both = [&](const FixedLine& file_line, const FixedLine& window_line) {
    file = end_line(file_line.put_at(file));
    window = end_line(window_line.put_at(window));
  };

  both(fixed.file_rule, fixed.window_rule);
  char* line = window;
  window = put_race_header_line(window, race_one_summary, race.summary, race.number);
  copy_to_file(line, window);
  window = end_line(window);
  both(fixed.file_rule, fixed.window_rule);
  both(fixed.file_rating_header, fixed.window_rating_header);
  // A rating line of the window is that of the file after one more leading blank, so it is built once.
  for (int runner = 1; runner <= runners; ++runner) {
    line = window;
    window = put_window_rating_line(window, race, outcome, runner);
    copy_to_file(line + 1, window);
    window = end_line(window);
  }
  both(fixed.file_rule, fixed.window_rule);
  both(fixed.file_place_rate_header, fixed.window_place_rate_header);
  // The place-rate lines are the same in both: written to the window, then copied as one piece.
  line = window;
  for (int runner = 1; runner <= runners; ++runner)
    window = end_line(put_place_rate_line(window, race, outcome, runner));
  file = put(file, std::string_view(line, static_cast<std::size_t>(window - line)));
  both(fixed.file_rule, fixed.window_rule);

  block.file_size = static_cast<std::size_t>(file - file_start);
  block.window_size = static_cast<std::size_t>(window - window_start);
}

}  // namespace pavu
