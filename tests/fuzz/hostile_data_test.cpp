// Whole prediction runs over hand-made days whose fields are hostile: blank and garbage numbers, zero
// popularity orders, extreme times and weights, runners that are all the same. Every race must still be
// predicted, and every line of the report and betting outputs must keep its layout (no nan, no inf, no
// widened or shifted column).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "common/text_file.h"
#include "output_layout.h"
#include "predictor/race/run_environment.h"
#include "predictor/scoring/prediction.h"
#include "tests/support/fixed_line.h"
#include "tests/support/temp_folder.h"

namespace pavu::fuzz {
namespace {

namespace fs = std::filesystem;

using Line = test::FixedLine;

constexpr std::size_t kBlock1 = 638, kBlockLength = 136;

// Position of a past-race field (offset within the block) in block k, counted from 1.
std::size_t block_pos(int k, std::size_t offset) { return kBlock1 + kBlockLength * static_cast<std::size_t>(k - 1) + offset; }

std::string race_card_line(int runners) {
  char count[3];
  std::snprintf(count, sizeof count, "%2d", runners);
  return Line()
      .put(1, "05").put(3, "96").put(5, "5").put(6, "8").put(9, "1215").put(14, "15").put(16, "40")
      .put(18, "HOSTILE STAKES").put(81, "13").put(87, "005016999701").put(99, "1600").put(103, "10")
      .put(106, count).put(110, " ")
      .str();
}

// A sound runner whose five past races differ a little from runner to runner.
Line runner_line(int i) {
  Line line;
  line.put(10, "HORSE " + std::to_string(i)).put(166, "0").put(362, "012").put(409, " ");
  for (int k = 1; k <= 5; ++k) {
    line.put(block_pos(k, 32), " 9")
        .put(block_pos(k, 0), " 5")
        .put(block_pos(k, 2), "96")
        .put(block_pos(k, 10), k == 1 ? "1124" : "0915")
        .put(block_pos(k, 17), "16")
        .put(block_pos(k, 21), k % 2 ? "10" : "24")
        .put(block_pos(k, 31), "1")
        .put(block_pos(k, 75), " " + std::to_string(1 + (i + k) % 9))
        .put(block_pos(k, 79), " ")
        .put(block_pos(k, 80), std::to_string(1340 + 3 * i + k))
        .put(block_pos(k, 84), "550")
        .put(block_pos(k, 120), " " + std::to_string(1 + (i * 3 + k) % 9))
        .put(block_pos(k, 135), " ");
  }
  return line;
}

struct HostileCase {
  const char* name;
  int runners;
  // Changes runner i's line (runners counted from 1).
  std::function<void(int i, Line& line)> edit;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

// Puts text at a past-race field of every block.
void every_block(Line& line, std::size_t offset, std::string_view text) {
  for (int k = 1; k <= 5; ++k) line.put(block_pos(k, offset), text);
}

const std::vector<HostileCase>& hostile_cases() {
  static const std::vector<HostileCase> cases = {
      {"BlankTimesWeightsAndPositions", 8,
       [](int, Line& l) {
         every_block(l, 80, "    ");
         every_block(l, 84, "   ");
         every_block(l, 75, "  ");
         every_block(l, 120, "  ");
       }},
      {"GarbageInNumberFields", 8,
       [](int i, Line& l) {
         every_block(l, 80, i % 2 ? "ab#!" : "-.-.");
         every_block(l, 84, "\x81\x40x");
         every_block(l, 17, "??");
         every_block(l, 31, "Z");
         every_block(l, 120, "--");
         every_block(l, 2, "\xFF\xFE");
         every_block(l, 10, "9x99");
       }},
      {"ZeroPopularityOrders", 10, [](int, Line& l) { every_block(l, 120, " 0"); }},
      {"ZeroRunnersAndPositionsBeyondTheField", 8,
       [](int, Line& l) {
         every_block(l, 32, " 0");
         every_block(l, 75, "99");
       }},
      {"ExtremeTimes", 9,
       [](int i, Line& l) {
         static const char* const times[] = {"9999", "0001", "0000", "-999", "   1", "5999", "1", "99", "+.9"};
         every_block(l, 80, times[(i - 1) % 9]);
       }},
      {"ExtremeWeightsAndDistances", 8,
       [](int i, Line& l) {
         every_block(l, 84, i % 2 ? "999" : "000");
         every_block(l, 17, i % 3 ? "99" : " 0");
         every_block(l, 31, i % 2 ? "-9" : "99");
       }},
      {"AllRunnersEqual", 12, [](int, Line& l) { l = runner_line(1); }},
      {"AllRunnersEqualFourOfThem", 4, [](int, Line& l) { l = runner_line(1); }},
      {"EighteenRunnersOneFarAhead", 18,
       [](int i, Line& l) {
         if (i == 1) every_block(l, 80, "1200");
       }},
      {"OnlyOneUsablePastRaceEach", 8,
       [](int, Line& l) {
         for (int k = 2; k <= 5; ++k) l.put(block_pos(k, 79), "1");
       }},
  };
  return cases;
}

std::string file_content(const fs::path& path) {
  return test::read_file(path);
}

// Writes a day of two races (race 1 sound, race 2 of `runners` runners edited by `edit`: the meeting facts
// come from race 1, the hostile fields from race 2), runs the prediction and returns what it wrote.
RunOutput run_day(int runners, const std::function<void(int, Line&)>& edit) {
  const test::TempFolder scratch;
  const fs::path& dir = scratch.path();
  const std::string folder = dir.string() + "/";
  std::string cards = race_card_line(8) + "\r\n" + race_card_line(runners) + "\r\n";
  std::string horses;
  for (int i = 1; i <= 8; ++i) horses += runner_line(i).str() + "\r\n";
  for (int i = 1; i <= runners; ++i) {
    Line line = runner_line(i);
    edit(i, line);
    horses += line.str() + "\r\n";
  }
  write_text_file(folder + "R9612155.JRA", cards);
  write_text_file(folder + "H9612155.JRA", horses);
  MemoryRunEnvironment env(folder, folder, sjis("東京96年12月15日"));
  run_prediction(env, 7u);
  RunOutput output{file_content(dir / "K9612155.003"), env.betting_text(), file_content(dir / "S9612155.SHO"),
                   env.report_text()};
  return output;
}

class HostileData : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileData, RunKeepsEveryLayout) {
  const HostileCase& c = GetParam();
  RunOutput output;
  ASSERT_NO_THROW(output = run_day(c.runners, c.edit));
  // Both races predicted: the header and two betting lines.
  EXPECT_EQ(std::count(output.betting_file.begin(), output.betting_file.end(), '\n'), 5) << output.betting_file;
  std::vector<std::string> problems = layout_problems(output);
  for (const std::string& problem : problems) ADD_FAILURE() << sjis_to_utf8(problem);
  if (!problems.empty()) ADD_FAILURE() << sjis_to_utf8(output.report_file);
}

// The check itself: a sound run passes, and each kind of broken line is caught.
TEST(LayoutCheck, CatchesBrokenLines) {
  const RunOutput sound = run_day(8, [](int, Line&) {});
  ASSERT_TRUE(layout_problems(sound).empty());

  auto replace_first = [](std::string text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // A rating value of race 2's first runner in the file, and the same line's place rate.
  const std::size_t block2 = sound.report_file.find(sjis("［東京  2Ｒ"));
  ASSERT_NE(block2, std::string::npos);
  const std::size_t rating = sound.report_file.find("\r\n01.", block2) + 2;
  const std::size_t place = sound.report_file.find("\r\n 01.", block2) + 2;

  struct Broken {
    const char* what;
    std::function<void(RunOutput&)> apply;
  };
  const std::vector<Broken> cases = {
      {"nan instead of a rating", [&](RunOutput& o) { o.report_file.replace(rating + 23, 4, "nan "); }},
      {"inf instead of a rating", [&](RunOutput& o) { o.report_file.replace(rating + 23, 4, " inf"); }},
      {"a widened rating line", [&](RunOutput& o) { o.report_file.insert(rating + 23, "1"); }},
      {"a percentage above 100", [&](RunOutput& o) { o.report_file.replace(place + 27, 3, "101"); }},
      {"a place-rate line cut short", [&](RunOutput& o) { o.report_file.erase(place + 20, 1); }},
      {"file and text disagree", [&](RunOutput& o) { o.report_text = replace_first(o.report_text, "HORSE 3", "HORSE 9"); }},
      {"a rule of the wrong length", [&](RunOutput& o) { o.report_file.erase(0, 1); }},
      {"a missing line end", [&](RunOutput& o) { o.betting_file.pop_back(); }},
      {"a betting line widened", [&](RunOutput& o) {
         o.betting_file = replace_first(o.betting_file, "01R  ", "01R   ");
         o.betting_text = replace_first(o.betting_text, "01R  ", "01R   ");
       }},
      {"a betting line missing", [&](RunOutput& o) {
         std::size_t last = o.betting_file.rfind("02R");
         o.betting_file.erase(last);
         o.betting_text.erase(o.betting_text.rfind("02R"));
       }},
  };
  for (const Broken& b : cases) {
    RunOutput broken = sound;
    b.apply(broken);
    EXPECT_FALSE(layout_problems(broken).empty()) << b.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileData, ::testing::ValuesIn(hostile_cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pavu::fuzz
