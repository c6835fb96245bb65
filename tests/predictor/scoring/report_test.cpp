/*
 * Checks the report's text byte for byte, in the form meant for the file and the form meant for
 * the window. A Fixture supplies a race and an outcome with hand-set values, so the expected lines
 * can be written out in full. block_lines has both texts written from it and cuts them at CR LF,
 * and BlockLines then finds a line by runner number from its place in the block. Widths are
 * counted in Shift-JIS bytes, where a full-width character takes two, so a column shifts if a text
 * is measured in characters or in UTF-8.
 */
#include "predictor/scoring/report.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/sjis.h"
#include "predictor/scoring/prediction.h"
#include "scoring_fixture.h"

namespace pavu {
namespace {

using test::sjis_bytes;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The lines of a text whose every line is ended by CR LF.
std::vector<std::string> crlf_lines(std::string_view text) {
  // An empty text gives no lines, and the last CR LF does not open an empty line after it:
  // "a\r\nb\r\n" gives two entries. Expected line counts rely on this.
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      // ADD_FAILURE records the failure and lets the function go on to return the lines found so
      // far; GoogleTest's fatal macros return void and would not compile here.
      ADD_FAILURE() << "a line without its CR LF";
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A race's block as the run writes it, line by line: a rule, the race header, a rule, the rating table's
// header and a line per runner, a rule, the place-rate table's header and a line per runner, a rule.
struct BlockLines {
  // block_lines fills these by position, so the file's lines must stay declared before the
  // window's.
  std::vector<std::string> file, window;

  const std::string& header(bool in_window = false) const { return (in_window ? window : file)[1]; }
  const std::string& rating_line(int runner, bool in_window = false) const {
    // Runners are numbered from 1 and four lines precede the first one, so runner 1 is at index 4.
    // The index is not checked against the block's size.
    return (in_window ? window : file)[static_cast<std::size_t>(3 + runner)];
  }
  const std::string& place_rate_line(int runner, bool in_window = false) const {
    const std::vector<std::string>& lines = in_window ? window : file;
    // Counted back from the closing rule: with 4 runners the block has 15 lines, so runner 1 is at
    // 15 - 1 - 4 + 1 - 1 = 10. The runner count comes from the file's lines even for the window,
    // so both must have the same number of lines.
    return lines[lines.size() - 1 - static_cast<std::size_t>(runners()) + static_cast<std::size_t>(runner) - 1];
  }
  // Seven lines do not depend on the runners: four rules, the race header and two table headers.
  // Each runner adds two, so 15 lines mean (15 - 7) / 2 = 4 runners.
  int runners() const { return static_cast<int>((file.size() - 7) / 2); }
};

// The lines are copied into strings, so the result stays valid after the local block is gone.
BlockLines block_lines(std::string_view race_one_summary, const LoadedRace& race, const RaceOutcome& outcome) {
  ReportBlock block;
  write_report_block(block, race_one_summary, race, outcome);
  return {crlf_lines(block.file_text()), crlf_lines(block.window_text())};
}

TEST(Report, TableHeadersAndRules) {
  EXPECT_EQ(rating_table_header(false),
            sjis("No.　 馬" + blanks(7) + "名" + blanks(6) + "総合 LK  芝均  芝最  ダ均  ダ最  人気  安定  印  休"));
  EXPECT_EQ(rating_table_header(true), sjis("  No.　 馬" + blanks(7) + "名" + blanks(8) +
                                            "総合 LK  芝均 芝最  ダ均 ダ最  人気 安定  印  休"));
  EXPECT_EQ(place_rate_table_header(false),
            sjis("馬番  　馬" + blanks(4) + "名" + blanks(9) + "１着率　 ２着率　 ３着率   ４着率   ５着率"));
  EXPECT_EQ(place_rate_table_header(true),
            sjis("馬番  　馬" + blanks(4) + "名" + blanks(12) + "１着率　 ２着率　 ３着率   ４着率   ５着率"));
  // The window's rating header has two more blanks in front and two more after the name, but one
  // fewer inside each of the three rating pairs: 74 + 4 - 3 = 75. The place-rate header only gains
  // three blanks after the name, 67 + 3 = 70.
  EXPECT_EQ(rating_table_header(false).size(), 74u);
  EXPECT_EQ(rating_table_header(true).size(), 75u);
  EXPECT_EQ(place_rate_table_header(false).size(), 67u);
  EXPECT_EQ(place_rate_table_header(true).size(), 70u);
  EXPECT_EQ(report_rule(false), std::string(78, '-'));
  EXPECT_EQ(report_rule(true), std::string(49, '-'));
}

// An outcome with hand-set values for runner 1 of a four-runner race.
struct Fixture {
  LoadedRace race = test::loaded_race({{"ｻｸﾗﾁﾖﾉｵｰ"}, {"B"}, {"C"}, {"D"}});
  RaceOutcome outcome;

  Fixture() {
    outcome.ranking.runner_count = 4;
    outcome.scores.runner_count = 4;
    const float values[] = {52.34f, 61.0f, 70.96f, 44.44f, 39.95f, 50.0f, 88.8f};
    outcome.scores.overall[0] = values[0];
    // The same order as the columns of the rating line, so values[1] to values[6] appear there
    // from left to right after the overall value and the rank.
    const Rating order[] = {Rating::turf_average, Rating::turf_best,  Rating::dirt_average,
                            Rating::dirt_best,    Rating::popularity, Rating::stability};
    for (int k = 0; k < 6; ++k) outcome.ratings[order[k]][0] = values[k + 1];
    for (int i = 0; i < 4; ++i) {
      outcome.ranking.rank[i] = i + 1;
      outcome.prediction_marks[i] = prediction_mark(i + 1);
      outcome.scores.rest_marks[i] = sjis("‥");
      outcome.scores.overall[i] = i == 0 ? values[0] : 20.0f;
    }
    // Has to follow the loop, which gives every runner the other mark. Runner 1 then differs from
    // the rest.
    outcome.scores.rest_marks[0] = sjis("▽");
    // 8 / 78 is about 0.1026 and must print as 010%; the 1 and the 0 cover both ends of the
    // three-digit percentage.
    outcome.place_rates[0] = {8.0f / 78.0f, 0.25f, 1.0f, 0.0f, 0.0f};
  }
};

TEST(Report, RaceHeaderLine) {
  Fixture f;
  // A copy, because the race's own summary is replaced below. It still holds 1600, 芝左 and 12:35,
  // so the second expected header can only get its distance, track and start time from the race
  // itself.
  const std::string race_one = f.race.summary;
  // Meeting facts from race 1, distance, track and start time from the race itself.
  EXPECT_EQ(sjis_to_utf8(block_lines(race_one, f.race, f.outcome).header()),
            "［東京  5Ｒ  1600Ｍ 芝左］ '96 年 5 回 8 日目  12月15日  ［12:35 発走］");
  test::SummaryFields fields;
  fields.track = "芝右";
  fields.distance = "2000";
  fields.start_time = "15:40";
  f.race.summary = test::race_summary(fields);
  f.race.number = 11;
  const BlockLines eleven = block_lines(race_one, f.race, f.outcome);
  EXPECT_EQ(sjis_to_utf8(eleven.header()), "［東京  11Ｒ  2000Ｍ 芝右］ '96 年 5 回 8 日目  12月15日  ［15:40 発走］");
  EXPECT_EQ(eleven.header(true), eleven.header());
}

TEST(Report, RatingLine) {
  Fixture f;
  const std::string name(f.race.runners[0].horse_name);
  const BlockLines lines = block_lines(f.race.summary, f.race, f.outcome);
  const std::string& file_line = lines.rating_line(1);
  EXPECT_EQ(file_line, "01." + name + "  52.3 01  61.0  71.0  44.4  40.0  50.0  88.8  " + sjis("◎") + "  " + sjis("▽"));
  // 3 bytes of number, 18 of name, 6 for the overall value, 3 for the rank, six ratings of 6 and
  // two marks of 4 make 74.
  EXPECT_EQ(file_line.size(), 74u);
  EXPECT_EQ(lines.rating_line(1, true), " " + file_line);

  // Below 10 keeps two integer digits; 100 or more widens the line by one byte.
  f.outcome.scores.overall[0] = 7.0f;
  // Offset 21 is just past the three bytes of "01." and the 18-byte name, where the two blanks
  // before the overall value begin.
  EXPECT_EQ(block_lines(f.race.summary, f.race, f.outcome).rating_line(1).substr(21, 6), "  07.0");
  f.outcome.scores.overall[0] = 100.0f;
  EXPECT_EQ(block_lines(f.race.summary, f.race, f.outcome).rating_line(1).size(), 75u);
}

TEST(Report, PlaceRateLine) {
  Fixture f;
  const BlockLines lines = block_lines(f.race.summary, f.race, f.outcome);
  const std::string& line = lines.place_rate_line(1);
  EXPECT_EQ(line, " 01.  " + std::string(f.race.runners[0].horse_name) + "   010%     025%     100%     000%     000%");
  EXPECT_EQ(line.size(), 67u);
  // Unlike the rating line, this one gets no extra blank in the window.
  EXPECT_EQ(lines.place_rate_line(1, true), line);
}

TEST(Report, ShortNameKeepsTheColumns) {
  Fixture f;
  // Replaces the name that loaded_race had padded to 18 bytes, so the 13 missing bytes have to
  // come from the code under test for the widths to hold.
  f.race.runners[1].horse_name = "SHORT";
  const BlockLines lines = block_lines(f.race.summary, f.race, f.outcome);
  EXPECT_EQ(lines.rating_line(2).size(), 74u);
  EXPECT_EQ(lines.place_rate_line(2).size(), 67u);
}

TEST(Report, BlockInTheFileAndInTheWindow) {
  Fixture f;
  const std::string race_one = f.race.summary;
  const BlockLines block = block_lines(race_one, f.race, f.outcome);
  const std::vector<std::string>& file_lines = block.file;
  const std::vector<std::string>& window_lines = block.window;
  ASSERT_EQ(window_lines.size(), 7u + 2u * 4u);
  ASSERT_EQ(file_lines.size(), window_lines.size());
  // One entry per line of a four-runner block, with the 0 standing for the race header, whose
  // width is not compared. In the window only the place-rate header is 70 wide; the runners' lines
  // below it stay at 67.
  const std::size_t file_widths[] = {78, 0, 78, 74, 74, 74, 74, 74, 78, 67, 67, 67, 67, 67, 78};
  const std::size_t window_widths[] = {49, 0, 49, 75, 75, 75, 75, 75, 49, 70, 67, 67, 67, 67, 49};
  for (std::size_t k = 0; k < file_lines.size(); ++k) {
    // The race number is printed without padding, so a header for race 11 is a byte longer than
    // one for race 5 and has no fixed width.
    if (k == 1) continue;
    EXPECT_EQ(file_lines[k].size(), file_widths[k]) << k;
    EXPECT_EQ(window_lines[k].size(), window_widths[k]) << k;
  }
  EXPECT_EQ(window_lines[1], file_lines[1]);
  // Runners in index order, not rank order.
  EXPECT_EQ(file_lines[5].substr(0, 3), "02.");
  EXPECT_EQ(window_lines[11], file_lines[11]);
  EXPECT_EQ(file_lines[13].substr(0, 4), " 04.");
}

// A block written over an earlier one, of a larger race, holds only its own lines.
TEST(Report, BlockWrittenAgainReplacesTheEarlierOne) {
  Fixture f;
  const std::string race_one = f.race.summary;
  ReportBlock block;
  write_report_block(block, race_one, f.race, f.outcome);
  // Only the ranking's count changes, while the race and the scores still say 4, so the expected
  // 13 lines show that the ranking decides how many runners are written. The overall value of 100
  // also makes runner 1's line a byte longer, so the second text does not line up with the first.
  f.outcome.ranking.runner_count = 3;
  f.outcome.scores.overall[0] = 100.0f;
  write_report_block(block, race_one, f.race, f.outcome);
  ReportBlock fresh;
  write_report_block(fresh, race_one, f.race, f.outcome);
  EXPECT_EQ(block.file_text(), fresh.file_text());
  EXPECT_EQ(block.window_text(), fresh.window_text());
  EXPECT_EQ(crlf_lines(block.window_text()).size(), 7u + 2u * 3u);
}

}  // namespace
}  // namespace pavu
