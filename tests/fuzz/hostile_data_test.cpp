// Whole prediction runs over hand-made days whose fields are hostile: blank and garbage numbers, zero
// popularity orders, extreme times and weights, runners that are all the same. Every race must still be
// predicted, and every line of the report and betting outputs must keep its layout (no nan, no inf, no
// widened or shifted column).
#include <gtest/gtest.h>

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

namespace pavu::fuzz {
namespace {

namespace fs = std::filesystem;

class Line {
 public:
  Line& put(std::size_t pos, std::string_view text) {
    if (text_.size() < pos - 1 + text.size()) text_.resize(pos - 1 + text.size(), ' ');
    text_.replace(pos - 1, text.size(), text);
    return *this;
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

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
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HostileData : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileData, RunKeepsEveryLayout) {
  const HostileCase& c = GetParam();
  fs::path dir = fs::temp_directory_path() / (std::string("pavu_hostile_") + c.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string folder = dir.string() + "/";

  // Race 1 sound, race 2 hostile: the meeting facts come from race 1, the hostile fields from race 2.
  std::string cards = race_card_line(8) + "\r\n" + race_card_line(c.runners) + "\r\n";
  std::string horses;
  for (int i = 1; i <= 8; ++i) horses += runner_line(i).str() + "\r\n";
  for (int i = 1; i <= c.runners; ++i) {
    Line line = runner_line(i);
    c.edit(i, line);
    horses += line.str() + "\r\n";
  }
  write_text_file(folder + "R9612155.JRA", cards);
  write_text_file(folder + "H9612155.JRA", horses);

  MemoryRunEnvironment env(folder, folder, sjis("東京96年12月15日"));
  ASSERT_NO_THROW(run_prediction(env, 7u));
  RunOutput output{file_content(dir / "K9612155.003"), env.betting_text(), file_content(dir / "S9612155.SHO"),
                   env.report_text()};
  // Both races predicted: the header and two betting lines.
  EXPECT_EQ(std::count(output.betting_file.begin(), output.betting_file.end(), '\n'), 5) << output.betting_file;
  std::vector<std::string> problems = layout_problems(output);
  for (const std::string& problem : problems) ADD_FAILURE() << sjis_to_utf8(problem);
  if (!problems.empty()) ADD_FAILURE() << sjis_to_utf8(output.report_file);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileData, ::testing::ValuesIn(hostile_cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pavu::fuzz
