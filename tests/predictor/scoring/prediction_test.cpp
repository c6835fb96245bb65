// Whole prediction runs over a small fixture day: the report file, the betting file and the two result
// texts as the run leaves them.
#include "predictor/scoring/prediction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/race/run_environment.h"
#include "scoring_fixture.h"
#include "tests/support/fixed_line.h"
#include "tests/support/temp_folder.h"

namespace pavu {
namespace {

using test::FixedLine;

// The card carries no race number: the four cards of a run differ in track code and runner count,
// so the 1Ｒ and 4Ｒ of the expected output come from their order in the file.
std::string race_card(const char* track_code, const char* runners) {
  return FixedLine()
      .put(1, "05").put(3, "96").put(5, "5").put(6, "8").put(9, "1215").put(14, "12").put(16, "35")
      .put(18, "FIXTURE STAKES").put(81, "13").put(87, "005016999701").put(99, "1600").put(103, track_code)
      .put(106, runners)
      .str(110);
}

// The defaults give one shared form, so a test names just what differs. Designated initialisers
// must keep the order of these fields.
struct Form {
  const char* last_month_day = "1124";  // of the most recent race
  const char* time = "1365";            // every past race, 1600 m at 東京
  const char* track_code = "10";
  const char* position = " 5";
  const char* popularity = " 5";
};

// A horse with five usable past races of the same form.
std::string horse(std::string_view name, const Form& form) {
  FixedLine line;
  line.put(10, name).put(166, "0").put(362, "005");
  for (std::size_t k = 0; k < 5; ++k) {
    // The past races are blocks of 136 bytes from column 638, the most recent first, so the fifth
    // starts at 1182. The other four keep the date 0601, which lets last_month_day change the rest
    // before the race and nothing else.
    const std::size_t b = 638 + 136 * k;
    line.put(b + 32, " 9").put(b, " 5").put(b + 2, "96").put(b + 10, k == 0 ? form.last_month_day : "0601")
        .put(b + 17, "16").put(b + 21, form.track_code).put(b + 31, "1").put(b + 75, form.position)
        .put(b + 79, " ").put(b + 80, form.time).put(b + 84, "550").put(b + 120, form.popularity);
  }
  return line.str(638 + 136 * 5);
}

using test::read_file;

// Splits at CR LF. A closing CR LF adds no empty line, a last piece without one is still kept, and
// empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Counts bytes, so a Shift JIS name must be converted before padding: サクラ is 6 bytes there and
// gets 12 spaces. A name over 18 bytes would be cut.
std::string pad(std::string name) {
  name.resize(18, ' ');
  return name;
}

// Each test gets its own folder with the same two input files in data and two empty output
// folders, so one test can compare two runs without their files mixing.
class PredictionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_ / "data");
    std::filesystem::create_directories(root_ / "out");
    std::filesystem::create_directories(root_ / "out2");

    // Race 1: runner 1 is clearly best, runner 2 comes back after 4 months. Race 2 has three runners,
    // race 3 a track code that names no track, race 4 is a dirt race of six.
    const std::vector<std::string> cards = {race_card("10", " 4"), race_card("10", " 3"), race_card("29", " 4"),
                                            race_card("23", " 6")};
    std::vector<std::string> horses = {
        horse("ONE", {.last_month_day = "0915", .time = "1355", .position = " 1", .popularity = " 1"}),
        horse("TWO", {.last_month_day = "0815"}),
        horse(sjis("サクラ"), {}),
        horse("FOUR", {})};
    // Races 2 and 3 print nothing, but their 3 + 4 horses must be in the file: no horse record
    // names its race, so its place among the 4 + 3 + 4 + 6 records is what ties it to one. Without
    // these seven the DIRT horses would not line up with race 4.
    for (int k = 0; k < 3 + 4; ++k) horses.push_back(horse("SKIPPED", {}));
    const char* dirt_times[] = {"1395", "1402", "1388", "1410", "1399", "1420"};
    for (int k = 0; k < 6; ++k)
      horses.push_back(horse("DIRT" + std::to_string(k + 1), {.time = dirt_times[k], .track_code = "23"}));
    write_text_file(folder("data") + "R9612155.JRA", joined(cards));
    write_text_file(folder("data") + "H9612155.JRA", joined(horses));
  }

  // Ends in a slash because callers append the file name directly.
  std::string folder(const char* name) const { return (root_ / name).string() + "/"; }
  MemoryRunEnvironment environment(const char* out) const {
    return MemoryRunEnvironment(folder("data"), folder(out), sjis("東京96年12月15日"));
  }
  std::string report_file(const char* out = "out") const { return read_file(root_ / out / "S9612155.SHO"); }
  std::string betting_file(const char* out = "out") const { return read_file(root_ / out / "K9612155.003"); }

  test::TempFolder temp_;
  // Refers into temp_, so it must stay declared after it.
  const std::filesystem::path& root_ = temp_.path();
};

TEST_F(PredictionRun, WritesReportAndBettingFilesAndTexts) {
  MemoryRunEnvironment env = environment("out");
  run_prediction(env, 7u);
  EXPECT_TRUE(env.result_visible());

  // Betting file: header, then lines for races 1 and 4 only.
  const std::string meeting = sjis(" 東京  96 年 5 回 8 日目 12月15日 [0003] 「ＰＡＶＵ for WIN v1.02」");
  const std::vector<std::string> betting = lines_of(betting_file());
  // Three header lines and one for each of the two races predicted. A fatal check, since the lines
  // are indexed below.
  ASSERT_EQ(betting.size(), 5u);
  EXPECT_EQ(betting[0], std::string(78, '-'));
  EXPECT_EQ(betting[1], meeting);
  EXPECT_EQ(betting[2], std::string(78, '-'));
  // Runner 1 dominates; the race has no fifth runner.
  EXPECT_EQ(betting[3], "01R  01 01-03 01-04 01-02      ");
  EXPECT_EQ(betting[4].substr(0, 3), "04R");
  // The same width as race 1's line, where six spaces stand in for the pair with a fifth runner.
  EXPECT_EQ(betting[4].size(), 31u);
  // The text repeats the file's lines, but with rules of 46 dashes instead of 78.
  EXPECT_EQ(env.betting_text(), std::string(46, '-') + "\r\n" + meeting + "\r\n" + std::string(46, '-') + "\r\n" +
                                    betting[3] + "\r\n" + betting[4] + "\r\n");

  // Report file: a block of 15 lines for race 1 and of 19 for race 4.
  const std::vector<std::string> report = lines_of(report_file());
  // A block of n runners takes 7 + 2n lines: three of title, a heading, n scores, a rule, a
  // heading, n rates and a closing rule. Race 4 therefore starts at index 15.
  ASSERT_EQ(report.size(), 15u + 19u);
  const std::string rule(78, '-');
  EXPECT_EQ(report[0], rule);
  EXPECT_EQ(sjis_to_utf8(report[1]), "［東京  1Ｒ  1600Ｍ 芝左］ '96 年 5 回 8 日目  12月15日  ［12:35 発走］");
  EXPECT_EQ(report[2], rule);
  EXPECT_EQ(report[3].size(), 74u);
  // Three equal runners stand 1 / √3 spreads below the mean, the best one √3 above; runner 2 loses a
  // fifth of its score for its rest of 4 months.
  EXPECT_EQ(sjis_to_utf8(report[4]), "01." + pad("ONE") +
                                         "  67.3 01  67.3  67.3  50.0  50.0  67.3  67.3  ◎  ▽");
  EXPECT_EQ(sjis_to_utf8(report[5]), "02." + pad("TWO") + "  35.4 04  44.2  44.2  50.0  50.0  44.2  44.2  △  ▽");
  EXPECT_EQ(report[6], "03." + pad(sjis("サクラ")) + "  44.2 02  44.2  44.2  50.0  50.0  44.2  44.2  " + sjis("○  ‥"));
  // Runners 3 and 4 tie at 44.2, and the lower number takes the better rank.
  EXPECT_EQ(sjis_to_utf8(report[7]), "04." + pad("FOUR") + "  44.2 03  44.2  44.2  50.0  50.0  44.2  44.2  ▲  ‥");
  EXPECT_EQ(report[8], rule);
  EXPECT_EQ(report[9].size(), 67u);
  // Holds for any seed: runner 1's lowest trial score, 67.3 × 0.8 = 53.8, still beats 44.2 × 1.2 =
  // 53.1.
  EXPECT_EQ(report[10], " 01.  " + pad("ONE") + "   100%     000%     000%     000%     000%");
  // Runners 2 to 4 share the second places of the 78 trials; one shown with 000 % had 7 of them or fewer.
  int second_place_percent = 0, none_shown = 0;
  // The first rate fills columns 24 to 30 and the later ones nine columns each, so the digits for
  // second place start at 36 and the fifth place at 58.
  for (int k = 11; k <= 13; ++k) {
    EXPECT_EQ(report[k].size(), 67u);
    EXPECT_EQ(report[k].substr(24, 7), "   000%") << k;
    EXPECT_EQ(report[k].substr(58), "     000%") << k;
    const int percent = std::stoi(report[k].substr(36, 3));
    second_place_percent += percent;
    none_shown += percent == 0;
  }
  EXPECT_LE(second_place_percent, 100 + 2);
  // The 2 allows for percentages printed as whole numbers. Each runner shown with 000 % may hide
  // up to 7 trials: with one such runner the bound is 100 - 2 - 700 / 78 = 90, in integer
  // division.
  EXPECT_GE(second_place_percent, 100 - 2 - none_shown * 7 * 100 / 78);
  EXPECT_EQ(report[14], rule);
  EXPECT_EQ(sjis_to_utf8(report[16]).substr(0, 15), "［東京  4Ｒ");
  for (int k = 19; k <= 24; ++k) EXPECT_EQ(report[k].size(), 74u) << k;
  for (int k = 27; k <= 32; ++k) EXPECT_EQ(report[k].size(), 67u) << k;

  // Report text: the window's version of the same blocks.
  const std::vector<std::string> text = lines_of(env.report_text());
  ASSERT_EQ(text.size(), report.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::size_t in_block = k < 15 ? k : k - 15;
    const std::size_t runners = k < 15 ? 4 : 6;
    // Rules are tested first because they also fall inside the block. Of the rest, the two
    // headings have their own widths, score rows gain a leading space, and the title and rate rows
    // are unchanged.
    if (report[k] == rule) {
      EXPECT_EQ(text[k], std::string(49, '-')) << k;
    } else if (in_block == 3) {
      EXPECT_EQ(text[k].size(), 75u);
    } else if (in_block == 5 + runners) {
      EXPECT_EQ(text[k].size(), 70u);
    } else if (in_block >= 4 && in_block < 4 + runners) {
      EXPECT_EQ(text[k], " " + report[k]) << k;
    } else {
      EXPECT_EQ(text[k], report[k]) << k;
    }
  }
}

TEST_F(PredictionRun, SameSeedRepeatsTheRunExactly) {
  MemoryRunEnvironment first = environment("out"), second = environment("out2"), other = environment("out");
  run_prediction(first, 20240u);
  run_prediction(second, 20240u);
  // These comparisons must come before the third run, which writes to the same folder as the
  // first.
  EXPECT_EQ(report_file("out"), report_file("out2"));
  EXPECT_EQ(betting_file("out"), betting_file("out2"));
  EXPECT_EQ(first.report_text(), second.report_text());
  EXPECT_EQ(first.betting_text(), second.betting_text());

  // A second run on the same day adds its blocks to the report file; the texts and the betting file hold
  // only that run's.
  const std::string first_report = report_file("out");
  run_prediction(other, 99u);
  EXPECT_EQ(report_file("out").substr(0, first_report.size()), first_report);
  // Exactly twice the size although the rates differ, because the rows have fixed widths.
  EXPECT_EQ(report_file("out").size(), 2 * first_report.size());
  EXPECT_NE(other.report_text(), first.report_text());
  EXPECT_EQ(lines_of(other.report_text()).size(), 15u + 19u);
  EXPECT_EQ(lines_of(betting_file("out")).size(), 5u);
}

TEST_F(PredictionRun, RaceWithoutTurfOrDirtIsPassedOverWithoutOutput) {
  MemoryRunEnvironment env = environment("out");
  // Drives the scoring object directly, race by race, so the files can be looked at between two
  // races.
  RunContext run{env, "9612155", "", "", {}};
  run.race_list.summaries.push_back(test::race_summary({}));
  RandomSource random(3);
  PredictorScoring prediction(random);
  prediction.start_run(run);
  // Taken after start_run, which has already written the header; a race passed over must leave it
  // as it is.
  const std::string header = betting_file();

  test::SummaryFields summary;
  summary.track = "29  ";
  // Four runners, as in race 1 of the full run, so the track is what gets this race passed over
  // and not the size of the field.
  LoadedRace race = test::loaded_race({{"A"}, {"B"}, {"C"}, {"D"}}, summary, 12);
  prediction.predict_race(run, race);
  EXPECT_TRUE(race.passed_over);
  EXPECT_EQ(betting_file(), header);
  EXPECT_FALSE(std::filesystem::exists(root_ / "out" / "S9612155.SHO"));
  EXPECT_EQ(env.report_text(), "");

  // The same field on dirt, given to the same object: a race passed over does not stop the next
  // one from being written.
  summary.track = "ダ右";
  LoadedRace dirt = test::loaded_race({{"A"}, {"B"}, {"C"}, {"D"}}, summary, 12);
  prediction.predict_race(run, dirt);
  EXPECT_FALSE(dirt.passed_over);
  EXPECT_EQ(lines_of(betting_file()).back().substr(0, 3), "12R");
}

TEST_F(PredictionRun, UnwritableOutputFolderStopsTheRun) {
  // SetUp never creates this folder. The betting file is the one named in the error, so the run
  // fails on it before any report file, and the result is never shown.
  MemoryRunEnvironment env(folder("data"), folder("missing"), sjis("東京96年12月15日"));
  try {
    run_prediction(env, 1u);
    FAIL() << "the run went on without its betting file";
  } catch (const FileError& error) {
    EXPECT_EQ(error.path(), folder("missing") + "K9612155.003");
  }
  EXPECT_FALSE(env.result_visible());
}

}  // namespace
}  // namespace pavu
