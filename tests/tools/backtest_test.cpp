// The backtest over a hand-made season whose hits are known, the result index's matching rules, and
// the counting of single races.
#include "tools/backtest/backtest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "common/meeting_code.h"
#include "common/sjis.h"
#include "hand_made_season.h"
#include "predictor/scoring/ranking.h"
#include "tests/support/temp_folder.h"
#include "tools/backtest/backtest_table.h"
#include "tools/backtest/backtest_tally.h"
#include "tools/backtest/result_index.h"
#include "tools/run/row_export.h"

namespace pavu::backtest {
namespace {

namespace fs = std::filesystem;

using test::read_file;

std::vector<std::vector<std::string>> csv_records(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "CSV lines end with CR LF";
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, ',')) fields.push_back(cell);
    if (!line.empty() && line.back() == ',') fields.push_back("");
    records.push_back(fields);
  }
  return records;
}

class HandMadeSeason : public ::testing::Test {
 protected:
  void SetUp() override { test::write_hand_made_season(folder_.path()); }

  BacktestReport backtest(std::optional<std::string> csv = std::nullopt) {
    BacktestOptions options;
    options.data_folder = folder_.prefix();
    options.seed = 1;
    std::optional<WholeFile> rows;
    if (csv) options.csv_file = &rows.emplace(*csv);
    BacktestReport report = run_backtest(options);
    if (rows) rows->commit();
    return report;
  }

  test::TempFolder folder_;
};

TEST_F(HandMadeSeason, CountsTheKnownHits) {
  BacktestReport report = backtest();
  EXPECT_EQ(report.days_filed, 7);
  EXPECT_EQ(report.days_predicted, 4) << "the two predicted days and the two days that carry their results";

  const Tally& all = report.all;
  EXPECT_EQ(all.races_predicted, 6);
  EXPECT_EQ(all.races_complete, 3) << "東京 R1, R2 and 中山 R1";
  EXPECT_EQ(all.runners_complete, 18);
  EXPECT_EQ(all.top_wins, 1);
  EXPECT_EQ(all.top_in_three, 2);
  EXPECT_EQ(all.combination_hits, 2);
  EXPECT_EQ(all.winner_marks, (std::array<int, kMarkKinds>{1, 1, 0, 0, 1, 0})) << "◎, ○ and × each won once";
  EXPECT_NEAR(all.chance_wins, 3.0 / 6, 1e-9);
  EXPECT_NEAR(all.chance_in_three, 3 * 0.5, 1e-9);
  EXPECT_NEAR(all.chance_combinations, 3 * 4.0 / 15, 1e-9);

  // In 東京 R1 and R2 runner 1 stands well above the rest (1.37 and 1.48 times the next score): its
  // first-place rate is at least 0.9 and every other runner's 0 (when one runner wins 71 trials or more,
  // none of the others has the 8 a rate needs); in 中山 R1 its rate is between 0.8 and 0.9 and the others'
  // 0. Those three rates a, b and r are the seeded simulation's counts over 78 trials, read from the rows.
  // So the wrong ones are: 東京 R1 runner 1 ((1 - a)²); 東京 R2 runner 1 (b²) and the winner, runner 2
  // (1); 中山 R1 runner 1 (r²) and the winner, runner 6 (1).
  const fs::path csv = folder_.path() / "rows.csv";
  report = backtest(csv.string());
  std::vector<std::vector<std::string>> rows = csv_records(read_file(csv));
  ASSERT_EQ(rows.size(), 37u);
  const std::size_t rate_column = 20;
  ASSERT_EQ(rows[0][rate_column], "rate_1");
  const double a = std::stod(rows[1][rate_column]), b = std::stod(rows[7][rate_column]),
               r = std::stod(rows[19][rate_column]);
  EXPECT_TRUE(a >= 0.9 && a <= 1) << a;
  EXPECT_TRUE(b >= 0.9 && b <= 1) << b;
  EXPECT_TRUE(r >= 0.8 && r < 0.9) << r;
  for (std::size_t row : {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 20, 21, 22, 23, 24}) {
    EXPECT_EQ(rows[row][rate_column], "0") << row;
  }
  EXPECT_NEAR(report.all.brier, (1 - a) * (1 - a) + b * b + 1 + r * r + 1, 1e-6);
  EXPECT_NEAR(report.all.chance_brier, 3 * (5 * (1.0 / 36) + 25.0 / 36), 1e-9);
  // The printed Brier scores (the table is UTF-8) are per runner: of the rates, and of 1/n (a race of six: the winner
  // (5/6)², the other five (1/6)² each).
  const std::string table = backtest_table(report, "");
  auto brier_cells = [&](const std::string& label) {
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with(label + " ")) continue;
      std::istringstream split(line.substr(label.size()));
      std::vector<std::string> words;
      for (std::string word; split >> word;) words.push_back(word);
      return words.size() == 10 ? std::vector<std::string>{words[8], words[9]} : std::vector<std::string>{};
    }
    return std::vector<std::string>{};
  };
  auto printed = [](double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.4f", value);
    return std::string(text);
  };
  const double race_of_six = 25.0 / 36 + 5.0 / 36;
  EXPECT_EQ(brier_cells("all"), (std::vector<std::string>{printed(((1 - a) * (1 - a) + b * b + 1 + r * r + 1) / 18),
                                                          printed(3 * race_of_six / 18)}))
      << table;
  EXPECT_EQ(brier_cells("東京"),
            (std::vector<std::string>{printed(((1 - a) * (1 - a) + b * b + 1) / 12), printed(2 * race_of_six / 12)}));
  EXPECT_EQ(brier_cells("  中山 ダート"), (std::vector<std::string>{printed((r * r + 1) / 6), printed(race_of_six / 6)}));
  EXPECT_EQ(printed(3 * race_of_six / 18), "0.1389");
  EXPECT_EQ(report.all.bands[9].runners, 2);
  EXPECT_EQ(report.all.bands[9].winners, 1);
  EXPECT_NEAR(report.all.bands[9].predicted, a + b, 1e-6);
  EXPECT_EQ(report.all.bands[8].runners, 1);
  EXPECT_EQ(report.all.bands[8].winners, 0);
  EXPECT_EQ(report.all.bands[0].runners, 15);
  EXPECT_EQ(report.all.bands[0].winners, 2);

  // Per racecourse and surface.
  struct Expected {
    char digit;
    std::string surface;
    int predicted, complete, top_wins;
  };
  const std::vector<Expected> expected = {{'5', "", 3, 2, 1}, {'5', "芝", 2, 1, 1}, {'5', "ダ", 1, 1, 0},
                                          {'6', "", 3, 1, 0}, {'6', "芝", 1, 0, 0}, {'6', "ダ", 2, 1, 0}};
  ASSERT_EQ(report.groups.size(), expected.size());
  for (std::size_t g = 0; g < expected.size(); ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(report.groups[g].course_digit, expected[g].digit);
    EXPECT_EQ(report.groups[g].surface, expected[g].surface.empty() ? "" : sjis(expected[g].surface));
    EXPECT_EQ(report.groups[g].tally.races_predicted, expected[g].predicted);
    EXPECT_EQ(report.groups[g].tally.races_complete, expected[g].complete);
    EXPECT_EQ(report.groups[g].tally.top_wins, expected[g].top_wins);
  }

  // Every runner of the six races: 31 finished, 中山 R1 runner 3 did not finish, 東京 R3 runner 6 not
  // found, and three ambiguous names (中山 R2 runner 2, 中山 R3 runners 5 and 6).
  EXPECT_EQ(report.findings, (std::array<int, 4>{31, 1, 1, 3}));
}

TEST_F(HandMadeSeason, SkipsDaysWithMissingOrShortFilesByNameWithTheReason) {
  BacktestReport report = backtest();
  ASSERT_EQ(report.skipped.size(), 3u);
  const std::string folder = folder_.prefix();
  EXPECT_EQ(report.skipped[0].day_text, sjis("京都96年12月21日"));
  EXPECT_EQ(report.skipped[0].reason, folder + "H9612218.JRA: file not found");
  EXPECT_EQ(report.skipped[1].day_text, sjis("阪神96年12月21日"));
  EXPECT_EQ(report.skipped[1].reason, folder + "R9612219.JRA: input past end of file");
  EXPECT_EQ(report.skipped[2].day_text, sjis("京都96年12月22日"));
  EXPECT_EQ(report.skipped[2].reason,
            folder + "H9612228.JRA: input past end of file (3 lines where the race cards announce 6)");
}

TEST_F(HandMadeSeason, WritesOneRowPerRunnerWithItsPredictionAndResult) {
  const fs::path csv = folder_.path() / "rows.csv";
  backtest(csv.string());
  std::vector<std::vector<std::string>> records = csv_records(read_file(csv));
  ASSERT_EQ(records.size(), 1u + 36u);
  std::vector<std::string> header(backtest_columns().begin(), backtest_columns().end());
  EXPECT_EQ(records[0], header);
  auto column = [&](std::string_view name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };

  const std::vector<std::string> marks = {"◎", "○", "▲", "△", "△", "×"};
  for (std::size_t r = 1; r < records.size(); ++r) {
    const std::vector<std::string>& row = records[r];
    ASSERT_EQ(row.size(), header.size()) << r;
    int runner = std::stoi(row[column("runner")]);
    EXPECT_EQ(row[column("rank")], std::to_string(runner)) << "the runners rank in line order";
    EXPECT_EQ(row[column("mark")], marks[static_cast<std::size_t>(runner - 1)]);
  }
  // 中山 R1 (rows 19-24): runner 3 did not finish, runner 6 won.
  EXPECT_EQ(records[19][column("day")], "中山96年12月15日");
  EXPECT_EQ(records[19][column("name")], "ドウゴウ１");
  EXPECT_EQ(records[19][column("track")], "ダ右");
  EXPECT_EQ(records[19][column("position")], "4");
  EXPECT_EQ(records[21][column("position")], "");
  EXPECT_EQ(records[21][column("result")], "did not finish");
  EXPECT_EQ(records[24][column("position")], "1");
  EXPECT_EQ(records[24][column("result")], "finished");
  EXPECT_EQ(records[18][column("result")], "not found") << "東京 R3 runner 6";
  EXPECT_EQ(records[26][column("result")], "ambiguous") << "中山 R2 runner 2";
  EXPECT_EQ(records[35][column("result")], "ambiguous");
  EXPECT_EQ(records[36][column("result")], "ambiguous");
}

// ---- The result index --------------------------------------------------------------------------

TEST(ResultIndex, EighteenBytesAreSameExactlyWhenMemcmpSaysSo) {
  // Random pairs: equal, and equal but for one byte at each place (the last two, the popularity
  // order, among them) by every bit.
  std::mt19937 random(18);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int pair = 0; pair < 200; ++pair) {
    std::array<char, 18> a{}, b{};
    for (char& c : a) c = static_cast<char>(byte(random));
    b = a;
    ASSERT_TRUE(same_18_bytes(a.data(), b.data()));
    for (std::size_t at = 0; at < a.size(); ++at)
      for (int bit = 0; bit < 8; ++bit) {
        b = a;
        b[at] = static_cast<char>(b[at] ^ (1 << bit));
        ASSERT_EQ(same_18_bytes(a.data(), b.data()), std::memcmp(a.data(), b.data(), 18) == 0) << at << " " << bit;
        ASSERT_FALSE(same_18_bytes(b.data(), a.data())) << at << " " << bit;
      }
  }
}

TEST(ResultIndex, DayKeysOfCodesAndBlocks) {
  EXPECT_EQ(day_key_of_code("9612155"), 5961215u);
  EXPECT_EQ(day_key_of_code("0001050"), 10000105u) << "小倉 is course number 10";
  EXPECT_EQ(day_key_of_code("9613155"), std::nullopt);
  EXPECT_EQ(day_key_of_code("96121"), std::nullopt);

  const test::HandMadeRace tokyo{5, 10, 1600, "アサ"};
  std::string line = test::result_line(test::runner_name("アサ", 1), tokyo, 96, 1214, 1, 1, 3);
  EXPECT_EQ(day_key_of_block(line, 1), 5961214u);
  EXPECT_EQ(day_key_of_block(line, 2), std::nullopt) << "the line holds one block";
  EXPECT_EQ(day_key_of_block(line.substr(0, line.size() - 20), 1), std::nullopt)
      << "a block cut before its popularity order is no result";
  std::string bad_course = line;
  bad_course.replace(637, 2, "11");
  EXPECT_EQ(day_key_of_block(bad_course, 1), std::nullopt);

  // The course, year and month-and-day fields (bytes 1–2, 3–4 and 11–14 of the block) read leniently.
  struct Field { std::size_t at; const char* bytes; std::optional<DayKey> key; };
  const Field fields[] = {
      {637, " 5", 5961214u}, {637, "5 ", 5961214u}, {637, "5.", 5961214u},   {637, "  ", std::nullopt},
      {637, "-5", std::nullopt}, {637, "5a", 5961214u}, {637, "a5", std::nullopt}, {639, " 0", 5001214u},
      {647, "121 ", 5960121u}, {647, "1 14", 5960114u}, {647, "12.5", std::nullopt}, {647, "1232", std::nullopt},
  };
  for (const Field& f : fields) {
    std::string changed = line;
    changed.replace(f.at, 2 + (f.at == 647 ? 2 : 0), f.bytes);
    EXPECT_EQ(day_key_of_block(changed, 1), f.key) << f.at << " '" << f.bytes << "'";
  }
}

TEST(ResultIndex, FindsOneResultPerNameAndDayAndNeverGuesses) {
  const test::HandMadeRace tokyo{5, 10, 1600, "アサ"};
  const std::string a = test::runner_name("アサ", 1), b = test::runner_name("アサ", 2), c = test::runner_name("アサ", 3),
                    d = test::runner_name("アサ", 4), e = test::runner_name("アサ", 5);
  const DayKey day = 5961214;
  ResultIndex index;
  index.want_day(day);
  index.add_line(test::result_line(a, tokyo, 96, 1214, 1, 1, 3));
  index.add_line(test::result_line(a, tokyo, 96, 1214, 1, 1, 3));  // the same race seen again
  index.add_line(test::result_line(b, tokyo, 96, 1214, 1, 2, 1));
  index.add_line(test::result_line(b, tokyo, 96, 1214, 2, 2, 4));  // another race that day: two horses
  index.add_line(test::result_line(c, tokyo, 96, 1214, 1, 3, 0));
  index.add_line(test::result_line(d, tokyo, 96, 1207, 1, 4, 2));  // a day not wanted
  index.add_line(test::result_line(e, tokyo, 96, 1214, 1, 5, 2));
  index.mark_shared_name(e, day);
  // A block with a finishing position whose status (byte 80 of the block, 717 of the line) says the
  // horse did not finish; and one with a two-digit position among digits.
  const std::string f = test::runner_name("アサ", 7), g = test::runner_name("アサ", 8);
  std::string stopped = test::result_line(f, tokyo, 96, 1214, 1, 7, 4);
  ASSERT_EQ(stopped.substr(712, 2), " 4");
  ASSERT_EQ(stopped[716], '0');
  stopped[716] = '1';
  index.add_line(stopped);
  std::string twelfth = test::result_line(g, tokyo, 96, 1214, 1, 8, 12);
  twelfth.replace(711, 1, "9");
  twelfth.replace(714, 2, "99");
  index.add_line(twelfth);

  struct Case {
    std::string name;
    Finding finding;
    int position;
  };
  const std::vector<Case> cases = {{a, Finding::finished, 3},   {b, Finding::ambiguous, 0}, {c, Finding::did_not_finish, 0},
                                   {d, Finding::not_found, 0},  {e, Finding::ambiguous, 0},
                                   {test::runner_name("アサ", 6), Finding::not_found, 0},
                                   {f, Finding::did_not_finish, 0}, {g, Finding::finished, 12}};
  for (const Case& k : cases) {
    RunnerResult result = index.find(k.name, day);
    EXPECT_EQ(result.finding, k.finding) << sjis_to_utf8(k.name);
    EXPECT_EQ(result.position, k.position) << sjis_to_utf8(k.name);
  }
  EXPECT_EQ(index.find(a, 6961214).finding, Finding::not_found) << "another course the same day";
  EXPECT_EQ(index.size(), 6u) << "blocks of days not wanted are not kept";

  // The results of a race's runners at once are those found one by one.
  std::vector<std::string> names;
  for (const Case& k : cases) names.push_back(k.name);
  std::vector<RunnerResult> all(names.size());
  index.find_all(names, day, all);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(all[i].finding, cases[i].finding) << i;
    EXPECT_EQ(all[i].position, cases[i].position) << i;
  }
}

// A line may hold more past-race blocks than the five the run reads: every block is indexed, and one cut
// short at the end of the line is not.
TEST(ResultIndex, IndexesEveryBlockOfALongLine) {
  const test::HandMadeRace tokyo{5, 10, 1600, "アサ"};
  const std::string name = test::runner_name("アサ", 1);
  std::string line = test::result_line(name, tokyo, 96, 1201, 1, 1, 1).substr(0, 637);
  ResultIndex index;
  constexpr int kBlocks = 19;
  for (int k = 1; k <= kBlocks; ++k) {
    index.want_day(static_cast<DayKey>(5961200 + k));
    line += test::result_line(name, tokyo, 96, 1200 + k, 1, 1, k).substr(637, 136);
  }
  index.want_day(5961220);
  line += test::result_line(name, tokyo, 96, 1220, 1, 1, 1).substr(637, 120);  // ends inside the block
  index.add_line(line);
  EXPECT_EQ(index.size(), static_cast<std::size_t>(kBlocks));
  for (int k = 1; k <= kBlocks; ++k) {
    RunnerResult result = index.find(name, static_cast<DayKey>(5961200 + k));
    EXPECT_EQ(result.finding, Finding::finished) << k;
    EXPECT_EQ(result.position, k) << k;
  }
  EXPECT_EQ(index.find(name, 5961220).finding, Finding::not_found);
}

// Thousands of names over several days, so that the index grows through many sizes: every result is
// still found under its own name and day, and none under another day.
TEST(ResultIndex, KeepsEveryResultAsItGrows) {
  const test::HandMadeRace tokyo{5, 10, 1600, "アサ"};
  auto name_of = [](int k) {
    std::string name = "H" + std::to_string(100000 + k);
    name.resize(18, ' ');
    return name;
  };
  constexpr int kNames = 5000;
  const int days[] = {1214, 1215, 1221};
  ResultIndex index;
  for (int month_day : days) index.want_day(static_cast<DayKey>(5960000 + month_day));
  for (int k = 0; k < kNames; ++k)
    for (int d = 0; d < 3; ++d)
      if ((k + d) % 3 != 0) index.add_line(test::result_line(name_of(k), tokyo, 96, days[d], 1, 1, 1 + (k + d) % 18));
  index.mark_shared_name(name_of(7), 5961215);
  for (int k = 0; k < kNames; ++k)
    for (int d = 0; d < 3; ++d) {
      RunnerResult result = index.find(name_of(k), static_cast<DayKey>(5960000 + days[d]));
      if (k == 7 && d == 1) {
        EXPECT_EQ(result.finding, Finding::ambiguous);
      } else if ((k + d) % 3 == 0) {
        EXPECT_EQ(result.finding, Finding::not_found) << k << " " << d;
      } else {
        EXPECT_EQ(result.finding, Finding::finished) << k << " " << d;
        EXPECT_EQ(result.position, 1 + (k + d) % 18) << k << " " << d;
      }
    }
  EXPECT_EQ(index.size(), static_cast<std::size_t>(kNames * 2)) << "one entry per name and day kept";
}

// ---- Counting one race ---------------------------------------------------------------------------

// A race of n runners ranked in line order, runner 1 with the given first-place rate and the others
// sharing what is left, and the four combinations of a clear favourite.
rows::PredictedRace ranked_race(int n, float top_rate) {
  rows::PredictedRace race;
  race.runner_count = n;
  race.outcome.ranking.runner_count = n;
  for (int i = 0; i < n; ++i) {
    race.outcome.ranking.order[static_cast<std::size_t>(i)] = i + 1;
    race.outcome.ranking.rank[static_cast<std::size_t>(i)] = i + 1;
    race.outcome.place_rates[static_cast<std::size_t>(i)][0] = i == 0 ? top_rate : (1 - top_rate) / static_cast<float>(n - 1);
  }
  race.combinations = {{{1, 2}, {1, 3}, {1, 4}, {n >= 5 ? 1 : 0, n >= 5 ? 5 : 0}}};
  return race;
}

std::vector<RunnerResult> finishing(const std::vector<int>& positions) {
  std::vector<RunnerResult> results;
  for (int p : positions)
    results.push_back(p > 0 ? RunnerResult{Finding::finished, p}
                            : RunnerResult{p == 0 ? Finding::did_not_finish : Finding::not_found, 0});
  return results;
}

TEST(TallyRace, CountsHitsDeadHeatsAndShortFields) {
  struct Case {
    const char* what;
    int runners;
    std::vector<int> positions;  // per runner; 0 did not finish, -1 not found
    bool complete, top_won, top_in_three, combination_hit;
    std::array<int, kMarkKinds> winner_marks;
  };
  const std::vector<Case> cases = {
      {"favourite wins, second second", 6, {1, 2, 3, 4, 5, 6}, true, true, true, true, {1, 0, 0, 0, 0, 0}},
      {"dead heat for first", 6, {1, 1, 3, 4, 5, 6}, true, true, true, true, {1, 1, 0, 0, 0, 0}},
      {"the two seconds of a dead heat are no hit", 6, {2, 2, 3, 4, 5, 1}, true, false, true, false, {0, 0, 0, 0, 1, 0}},
      {"× wins, ◎ did not finish", 6, {0, 3, 4, 5, 2, 1}, true, false, false, false, {0, 0, 0, 0, 1, 0}},
      {"a runner not found", 6, {1, 2, 3, 4, 5, -1}, false, false, false, false, {0, 0, 0, 0, 0, 0}},
      {"four runners: no fifth place to combine", 4, {3, 4, 2, 1}, true, false, true, false, {0, 0, 0, 1, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Tally tally;
    tally_race(tally, ranked_race(k.runners, 0.5f), finishing(k.positions));
    EXPECT_EQ(tally.races_predicted, 1);
    EXPECT_EQ(tally.races_complete, k.complete ? 1 : 0);
    EXPECT_EQ(tally.top_wins, k.top_won ? 1 : 0);
    EXPECT_EQ(tally.top_in_three, k.top_in_three ? 1 : 0);
    EXPECT_EQ(tally.combination_hits, k.combination_hit ? 1 : 0);
    EXPECT_EQ(tally.winner_marks, k.winner_marks);
    if (!k.complete) {
      EXPECT_EQ(tally.brier, 0.0);
      continue;
    }
    const double n = k.runners;
    EXPECT_NEAR(tally.chance_combinations, (k.runners >= 5 ? 4 : 3) / (n * (n - 1) / 2), 1e-9);
    EXPECT_EQ(tally.bands[5].runners, 1) << "the rate of 50 %";
  }
}

TEST(TallyRace, RateBandsAndMarkKinds) {
  EXPECT_EQ(rate_band(0.0f), 0);
  EXPECT_EQ(rate_band(8.0f / 78), 1);
  EXPECT_EQ(rate_band(39.0f / 78), 5);
  EXPECT_EQ(rate_band(77.0f / 78), 9);
  EXPECT_EQ(rate_band(1.0f), 9);
  EXPECT_EQ(rate_band_label(1), "10-19%");
  EXPECT_EQ(rate_band_label(9), "90-100%");
  for (int rank = 1; rank <= 18; ++rank) EXPECT_EQ(mark_of_kind(mark_kind(rank)), prediction_mark(rank)) << rank;
}

TEST(MeetingCodesByDate, OrdersTwoDigitYearsAcrossTheCentury) {
  test::TempFolder folder;
  for (std::string code : {"0001085", "9912265", "9912255", "0001015", "9701058"})
    test::write_bytes(folder.path() / ("R" + code + ".JRA"), "");
  EXPECT_EQ(meeting_codes_by_date(folder.prefix()),
            (std::vector<std::string>{"9701058", "9912255", "9912265", "0001015", "0001085"}));
}

}  // namespace
}  // namespace pavu::backtest
