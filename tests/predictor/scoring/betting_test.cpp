/*
 * Checks how a ranking becomes betting text: the choice of four pairs, the fixed layout of a
 * race's line, and the meeting line and headers around it. The tests build a ranking by hand, pass
 * it with a Shift-JIS course name to betting_combinations, and give the resulting pairs to
 * write_combination_line. Expected texts are spelled out whole, so a change in padding or pair
 * order shows up as well as a wrong pair.
 */
#include "predictor/scoring/betting.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/sjis.h"
#include "scoring_fixture.h"

namespace pavu {
namespace {

// A ranking with the given runner order and sorted scores.
Ranking ranking_of(std::vector<int> order, std::vector<float> sorted) {
  Ranking ranking;
  ranking.runner_count = static_cast<int>(order.size());
  for (std::size_t p = 0; p < order.size(); ++p) {
    ranking.order[p] = order[p];
    ranking.sorted[p] = sorted[p];
    // Order and rank are inverses: order goes from place to runner number, rank from runner number
    // less one to place. With runner 12 in fifth place, order[4] is 12 and rank[11] is 5, so rank
    // is indexed beyond runner_count here.
    ranking.rank[order[p] - 1] = static_cast<int>(p) + 1;
  }
  return ranking;
}

std::string line_of(const char* course, const Ranking& ranking, int race_number = 5) {
  std::string line;
  write_combination_line(line, race_number, ranking, betting_combinations(sjis(course), ranking));
  return line;
}

TEST(Betting, LineOfTheTopRunnerAndFourCombinations) {
  // a..e = runners 3, 5, 1, 7, 12: the lower number is written first.
  Ranking ranking = ranking_of({3, 5, 1, 7, 12, 2}, {60, 58, 55, 50, 49, 40});
  std::string line = line_of("札幌", ranking);
  EXPECT_EQ(line, "05R  03 03-05 01-03 03-07 03-12");
  // Seven bytes of race and top runner, then four pairs of six bytes each, the leading blank
  // included: 7 + 4 × 6 = 31.
  EXPECT_EQ(line.size(), 31u);
  EXPECT_EQ(line_of("札幌", ranking, 11).substr(0, 3), "11R");
}

// A line written over an earlier one holds only its own bytes, and numbers of any width fit.
TEST(Betting, LineWrittenAgainReplacesTheEarlierOne) {
  const Ranking ranking = ranking_of({3, 5, 1, 7, 12, 2}, {60, 58, 55, 50, 49, 40});
  const Combinations combinations = betting_combinations(sjis("札幌"), ranking);
  std::string line;
  // The largest 32-bit int stretches the line far past its usual width, and the pair {0, 0} comes
  // out as six blanks.
  const Combinations widest = {{{2147483647, 2147483647}, {100, 2147483647}, {1, 2}, {0, 0}}};
  write_combination_line(line, 2147483647, ranking, widest);
  EXPECT_EQ(line, "2147483647R  03 2147483647-2147483647 100-2147483647 01-02      ");
  write_combination_line(line, 5, ranking, combinations);
  EXPECT_EQ(line, "05R  03 03-05 01-03 03-07 03-12");
}

TEST(Betting, DominanceMarginChoosesTheCombinations) {
  // a..e = runners 1..5.
  struct Case {
    const char* course;
    float top, second;
    const char* combinations;
  };
  const Case cases[] = {
      {"東京", 71.0f, 64.5f, " 01-02 01-03 01-04 01-05"},  // 6.5 > 6: dominant
      {"京都", 71.0f, 64.5f, " 01-02 02-03 01-05 02-05"},  // 6.5 ≤ 10
      {"東京", 70.0f, 64.0f, " 01-02 01-04 02-03 02-04"},  // exactly the margin is not dominant
      {"京都", 80.0f, 69.5f, " 01-02 01-03 01-04 01-05"},
      {"新潟", 70.0f, 50.0f, " 01-02 01-03 01-04 01-05"},
      {"阪神", 50.0f, 50.0f, " 01-02 01-03 01-04 01-05"},
      {"大井", 50.0f, 50.0f, " 01-02 01-03 01-04 01-05"},  // not a JRA course
  };
  for (const Case& c : cases) {
    // The lead is the difference of the first two scores, so the cases vary just these; 80 − 69.5
    // = 10.5 passes Kyoto's margin of 10.
    Ranking ranking = ranking_of({1, 2, 3, 4, 5, 6}, {c.top, c.second, 40, 39, 38, 37});
    // Skipping the seven bytes of "05R  01" leaves the pairs, each with its leading blank.
    EXPECT_EQ(line_of(c.course, ranking).substr(7), c.combinations) << c.course << " " << c.top;
  }
}

TEST(Betting, FourRunnersLeaveOutTheFifth) {
  Ranking ranking = ranking_of({4, 2, 1, 3}, {55, 52, 47, 46});
  std::string kyoto = line_of("京都", ranking);
  // A lead of 3 is close at Kyoto, whose pairs are a-b, b-c, a-e and b-e. The last two need a
  // fifth runner, so twelve blanks keep the line at 31 bytes.
  EXPECT_EQ(kyoto, "05R  04 02-04 01-02            ");
  EXPECT_EQ(line_of("札幌", ranking), "05R  04 02-04 01-04 03-04      ");
  EXPECT_EQ(kyoto.size(), 31u);
}

TEST(Betting, MeetingLineAndHeaders) {
  test::SummaryFields fields;
  std::string line = meeting_line(test::race_summary(fields));
  EXPECT_EQ(sjis_to_utf8(line), " 東京  96 年 5 回 8 日目 12月15日 [0003] 「ＰＡＶＵ for WIN v1.02」");
  // Bytes, not characters: each Japanese or full-width character takes two in Shift-JIS.
  EXPECT_EQ(line.size(), 67u);

  // Two blanks stand before a month of 9 or less.
  struct Case { const char* month_day; const char* shown; };
  const Case months[] = {{"0105", "   1月5日"}, {"0915", "   9月15日"}, {"1001", " 10月1日"}, {"1130", " 11月30日"}};
  for (const Case& c : months) {
    fields.month_day = c.month_day;
    EXPECT_EQ(sjis_to_utf8(meeting_line(test::race_summary(fields))),
              std::string(" 東京  96 年 5 回 8 日目") + c.shown + " [0003] 「ＰＡＶＵ for WIN v1.02」")
        << c.month_day;
  }

  EXPECT_EQ(betting_file_header("M"), std::string(78, '-') + "\r\nM\r\n" + std::string(78, '-') + "\r\n");
  EXPECT_EQ(betting_text_header("M"), std::string(46, '-') + "\r\nM\r\n" + std::string(46, '-') + "\r\n");
}

}  // namespace
}  // namespace pavu
