// pavu-run as a process over a generated meeting day: exit status, the files it writes, what it prints,
// and its one-line failures.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "common/day_lock.h"
#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/race/run_environment.h"
#include "predictor/scoring/place_rates.h"
#include "predictor/scoring/prediction.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/closed_pipe.h"
#include "tests/support/temp_folder.h"
#include "tools/model/model_file.h"
#include "tools/sample/sample_generator.h"

namespace pavu {
namespace {

namespace fs = std::filesystem;

using test::read_file;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs pavu-run with the words in `directory`, capturing both outputs (or sending standard output to
// `stdout_path`, which is then not read back); `setup` is shell text run just before it (a limit, a
// variable).
Outcome pavu_run(const fs::path& directory, const std::string& words, const fs::path& stdout_path = {},
                 const std::string& setup = {}) {
  fs::path out = stdout_path.empty() ? directory / ".stdout" : stdout_path, err = directory / ".stderr";
  std::string command = "cd " + quoted(directory.string()) + " && " + setup + " " +
                        quoted(std::string(PAVU_BIN_DIR) + "/pavu-run") +
                        " " + words + " >" + quoted(out.string()) + " 2>" + quoted(err.string());
  int raw = std::system(command.c_str());
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, stdout_path.empty() ? read_file(out) : "", read_file(err)};
  if (stdout_path.empty()) fs::remove(out);
  fs::remove(err);
  return outcome;
}

std::string lf_lines(const std::string& sjis_text) {
  std::string utf8 = sjis_to_utf8(sjis_text), out;
  for (std::size_t i = 0; i < utf8.size(); ++i)
    if (!(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')) out += utf8[i];
  return out;
}

// Two generated days (中山 and 京都, 96-12-15) in data/, an empty out/, and the same run performed in
// process into expected/ for comparison.
class PavuRun : public ::testing::Test {
 protected:
  void SetUp() override {
    sample::SampleOptions options;
    options.days = 2;
    options.seed = 11;
    options.course_digits = "68";
    options.first_date = {1996, 12, 15};
    options.reject_share = 0.2;
    sample::write_meeting_days(options, data().string());
    fs::create_directories(out());
    fs::create_directories(expected());
  }

  fs::path data() const { return folder_.path() / "data"; }
  fs::path out() const { return folder_.path() / "out"; }
  fs::path expected() const { return folder_.path() / "expected"; }

  // The report text and betting text of the run the windows would perform, with seed 5.
  std::string expected_texts(const std::string& code) { return expected_texts_from(data(), code); }
  std::string expected_texts_from(const fs::path& data_folder, const std::string& code) {
    MemoryRunEnvironment env(system_path_text(data_folder.string() + "/"), expected().string() + "/",
                             meeting_day_text(code));
    run_prediction(env, 5u);
    return env.report_text() + env.betting_text();
  }
  fs::path data_path() const { return data(); }

  test::TempFolder folder_;
};

TEST_F(PavuRun, PredictsADayIntoTheOutputFolderAndPrintsBothTexts) {
  std::string texts = expected_texts("9612156");
  // Folders without their final "/": it is added.
  Outcome run = pavu_run(folder_.path(), "--data data --out out --seed 5 9612156");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, lf_lines(texts));
  EXPECT_NE(run.out.find("［中山"), std::string::npos);
  for (std::string name : {"K9612156.003", "S9612156.SHO"}) {
    ASSERT_TRUE(fs::exists(out() / name)) << name;
    EXPECT_EQ(read_file(out() / name), read_file(expected() / name)) << name;
  }

  // The meeting-day text names the same day; --sjis prints the texts' own bytes.
  Outcome raw = pavu_run(folder_.path(), "--data data/ --out out/ --seed 5 --sjis 中山96年12月15日");
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(raw.out, texts);
  // The report file only grows: the second run added its blocks after the first run's.
  EXPECT_EQ(read_file(out() / "S9612156.SHO"), read_file(expected() / "S9612156.SHO") + read_file(expected() / "S9612156.SHO"));
}

TEST_F(PavuRun, TakesTheFoldersFromTheConfigurationFileWhenNotGiven) {
  std::string texts = expected_texts("9612158");
  std::ofstream(folder_.path() / "PAVU.CFG", std::ios::binary) << "data/,out/\r\n";
  Outcome run = pavu_run(folder_.path(), "--seed 5 9612158");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, lf_lines(texts));
  EXPECT_TRUE(fs::exists(out() / "K9612158.003"));

  // Only the folder not given comes from the file.
  fs::create_directories(folder_.path() / "other");
  Outcome mixed = pavu_run(folder_.path(), "--out other --seed 5 9612158");
  ASSERT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_TRUE(fs::exists(folder_.path() / "other" / "K9612158.003"));
}

TEST_F(PavuRun, AllPredictsEveryListedDayInListOrder) {
  Outcome run = pavu_run(folder_.path(), "--data data --out out --seed 5 --all");
  ASSERT_EQ(run.status, 0) << run.err;
  // Each day's texts under a heading of its own; the files are those of single runs.
  EXPECT_EQ(run.out, "=== 中山96年12月15日 ===\n" + lf_lines(expected_texts("9612156")) +
                         "\n=== 京都96年12月15日 ===\n" + lf_lines(expected_texts("9612158")));

  Outcome list = pavu_run(folder_.path(), "--data data --list");
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "中山96年12月15日\n京都96年12月15日\n");
  Outcome sjis_list = pavu_run(folder_.path(), "--data data --sjis --list");
  EXPECT_EQ(sjis_list.out, sjis("中山96年12月15日\r\n京都96年12月15日\r\n"));
}

// The place rates of every race a run scores, in race order.
struct RateRecorder : ScoredRaceObserver {
  std::vector<PlaceRates> rates;
  void race_scored(const LoadedRace&, const RaceOutcome& outcome, const Combinations&) override {
    rates.push_back(outcome.place_rates);
  }
};

TEST_F(PavuRun, UnderASeedEachDayDrawsItsOwnFactorsAloneAsAmongAllDays) {
  // A day filed again under another date: the same races, runners and scores.
  fs::copy_file(data() / "R9612156.JRA", data() / "R9612226.JRA");
  fs::copy_file(data() / "H9612156.JRA", data() / "H9612226.JRA");
  auto rates_of = [&](const std::string& code) {
    MemoryRunEnvironment env(system_path_text(data().string() + "/"), "", meeting_day_text(code));
    RateRecorder recorder;
    run_prediction(env, 5u, ScoringOutput::none, &recorder);
    return recorder.rates;
  };
  const std::vector<PlaceRates> first = rates_of("9612156"), twin = rates_of("9612226");
  ASSERT_EQ(first.size(), twin.size());
  ASSERT_FALSE(first.empty());
  // Every race of the twin draws other factors, so no race's rates repeat (a runner's rates all equal
  // in both by chance is possible; a whole race's is not).
  for (std::size_t r = 0; r < first.size(); ++r) EXPECT_NE(first[r], twin[r]) << "race " << r + 1;

  // The day alone and among all days of the folder writes the same files.
  Outcome alone = pavu_run(folder_.path(), "--data data --out out --seed 5 9612226");
  ASSERT_EQ(alone.status, 0) << alone.err;
  const std::string alone_report = read_file(out() / "S9612226.SHO"), alone_betting = read_file(out() / "K9612226.003");
  fs::remove(out() / "S9612226.SHO");
  Outcome all = pavu_run(folder_.path(), "--data data --out out --seed 5 --all");
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(read_file(out() / "S9612226.SHO"), alone_report);
  EXPECT_EQ(read_file(out() / "K9612226.003"), alone_betting);
  EXPECT_NE(all.out.find("=== 中山96年12月22日 ==="), std::string::npos);
}

// The report file's rating line of a runner, cut into its fields after the runner number and name:
// overall score, rank, six ratings, mark, rest mark (the line end's CR goes with the last).
std::vector<std::string> rating_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream words(line.substr(21));
  for (std::string word; words >> word;) fields.push_back(word);
  if (!fields.empty() && fields.back().ends_with('\r')) fields.back().pop_back();
  return fields;
}

TEST_F(PavuRun, CsvAndJsonHoldTheNumbersOfEveryRunnerBesideTheUsualOutput) {
  std::string texts = "=== 中山96年12月15日 ===\n" + lf_lines(expected_texts("9612156")) +
                      "\n=== 京都96年12月15日 ===\n" + lf_lines(expected_texts("9612158"));
  Outcome run = pavu_run(folder_.path(), "--data data --out out --seed 5 --all --csv rows.csv --json rows.json");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, texts) << "the printed texts are those of a run without rows";
  for (std::string name : {"K9612156.003", "S9612156.SHO", "K9612158.003", "S9612158.SHO"})
    EXPECT_EQ(read_file(out() / name), read_file(expected() / name)) << name;

  // Every rating line of the report files has its row, with the same overall score, rank and marks.
  std::string csv = read_file(folder_.path() / "rows.csv");
  std::istringstream csv_lines(csv);
  std::string header;
  std::getline(csv_lines, header);
  EXPECT_EQ(header, "meeting_code,day,course,race,track,distance,runner_count,runner,name,turf_average,turf_best,"
                    "dirt_average,dirt_best,surface_rating,popularity,stability,overall,rank,mark,rest_mark,rate_1,"
                    "rate_2,rate_3,rate_4,rate_5\r");
  // Rating lines of the report files (Shift-JIS): "01." and the 18-byte name come first.
  std::vector<std::string> report_lines;
  for (std::string code : {"9612156", "9612158"}) {
    std::istringstream report(read_file(out() / ("S" + code + ".SHO")));
    for (std::string line; std::getline(report, line);)
      if (line.size() > 21 && line[2] == '.' && std::isdigit(static_cast<unsigned char>(line[0]))) report_lines.push_back(line);
  }
  std::size_t rows = 0;
  for (std::string line; std::getline(csv_lines, line); ++rows) {
    ASSERT_LT(rows, report_lines.size());
    std::vector<std::string> cells;
    std::stringstream split(line.substr(0, line.size() - 1));
    for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 25u) << line;
    std::vector<std::string> report = rating_fields(report_lines[rows]);
    ASSERT_EQ(report.size(), 10u) << sjis_to_utf8(report_lines[rows]);
    EXPECT_NEAR(std::stod(cells[16]), std::stod(report[0]), 0.051) << line;
    EXPECT_EQ(std::stoi(cells[17]), std::stoi(report[1])) << line;
    EXPECT_EQ(cells[18], sjis_to_utf8(report[8])) << line;
    EXPECT_EQ(cells[19], sjis_to_utf8(report[9])) << line;
    EXPECT_EQ(std::stoi(cells[7]), std::stoi(report_lines[rows].substr(0, 2))) << line;
  }
  EXPECT_EQ(rows, report_lines.size());
  EXPECT_GT(rows, 100u);

  // The JSON holds the same runners, day by day and race by race.
  std::string json = read_file(folder_.path() / "rows.json");
  EXPECT_EQ(json.rfind("{\n  \"days\": [", 0), 0u);
  EXPECT_NE(json.find("\"meeting_code\": \"9612156\", \"day\": \"中山96年12月15日\""), std::string::npos);
  EXPECT_NE(json.find("\"meeting_code\": \"9612158\""), std::string::npos);
  std::size_t runners = 0;
  for (std::size_t at = json.find("{\"runner\": "); at != std::string::npos; at = json.find("{\"runner\": ", at + 1)) ++runners;
  EXPECT_EQ(runners, rows);
  EXPECT_EQ(json.substr(json.size() - 4), "]\n}\n");
}

// A chance model whose only nonzero coefficient favours the higher overall score, pooled for all races.
std::string overall_model() {
  model::ChanceModel m;
  m.fitted_until = "1996-12-14";
  m.pooled.win[static_cast<std::size_t>(model::Feature::overall)] = 1.5;
  m.pooled.top_three[static_cast<std::size_t>(model::Feature::overall)] = 1.0;
  return model::model_json(m);
}

TEST_F(PavuRun, ModelAddsTheChancesToTheRowsAndChangesNothingElse) {
  std::ofstream(folder_.path() / "model.json", std::ios::binary) << overall_model();
  Outcome plain = pavu_run(folder_.path(), "--data data --out expected --seed 5 --all --csv plain.csv --json plain.json");
  ASSERT_EQ(plain.status, 0) << plain.err;
  Outcome run = pavu_run(folder_.path(), "--data data --out out --seed 5 --all --csv rows.csv --json rows.json --model model.json");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, plain.out);
  for (std::string name : {"K9612156.003", "S9612156.SHO", "K9612158.003", "S9612158.SHO"})
    EXPECT_EQ(read_file(out() / name), read_file(expected() / name)) << name;

  // Each row is the plain row with the two chances after it; a race's chances to win sum to 1, to
  // finish in the first three to 3, and the higher overall score has the higher chance.
  std::istringstream plain_lines(read_file(folder_.path() / "plain.csv")), lines(read_file(folder_.path() / "rows.csv"));
  std::string plain_line, line;
  std::getline(plain_lines, plain_line);
  std::getline(lines, line);
  EXPECT_EQ(line, plain_line.substr(0, plain_line.size() - 1) + ",model_win,model_top_three\r");
  std::map<std::string, std::pair<double, double>> sums;  // by meeting code and race
  std::map<std::string, std::vector<std::pair<double, double>>> overall_and_win;
  std::size_t rows = 0;
  while (std::getline(plain_lines, plain_line) && std::getline(lines, line)) {
    ++rows;
    const std::string stem = plain_line.substr(0, plain_line.size() - 1) + ",";
    ASSERT_EQ(line.rfind(stem, 0), 0u) << line;
    std::istringstream chances(line.substr(stem.size()));
    std::string win, top_three;
    std::getline(chances, win, ',');
    std::getline(chances, top_three, '\r');
    ASSERT_EQ(win.size(), 8u) << "six decimals: " << win;
    std::vector<std::string> cells;
    std::stringstream split(plain_line);
    for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
    const std::string race = cells[0] + "/" + cells[3];
    sums[race].first += std::stod(win);
    sums[race].second += std::stod(top_three);
    overall_and_win[race].push_back({std::stod(cells[16]), std::stod(win)});
  }
  EXPECT_GT(rows, 100u);
  EXPECT_FALSE(std::getline(lines, line)) << "as many rows as without the model";
  for (const auto& [race, sum] : sums) {
    EXPECT_NEAR(sum.first, 1.0, 1e-5) << race;
    EXPECT_NEAR(sum.second, 3.0, 1e-5) << race;
  }
  for (auto& [race, runners] : overall_and_win) {
    std::sort(runners.begin(), runners.end());
    for (std::size_t i = 1; i < runners.size(); ++i)
      if (runners[i].first > runners[i - 1].first) {
        EXPECT_GE(runners[i].second, runners[i - 1].second) << race;  // equal when they round alike
      }
  }

  std::string json = read_file(folder_.path() / "rows.json");
  std::size_t with_chances = 0;
  for (std::size_t at = json.find(", \"model_win\": 0."); at != std::string::npos; at = json.find(", \"model_win\": 0.", at + 1))
    ++with_chances;
  EXPECT_EQ(with_chances, rows);
  EXPECT_NE(json.find(", \"model_top_three\": "), std::string::npos);
}

TEST_F(PavuRun, AModelFileThatCannotBeUsedFailsBeforeAnyDayIsPredicted) {
  std::ofstream(folder_.path() / "bad.json", std::ios::binary) << "{\"format\": \"something else\"}";
  Outcome missing = pavu_run(folder_.path(), "--data data --out out --all --csv rows.csv --model missing.json");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "pavu-run: missing.json: file not found\n");
  Outcome bad = pavu_run(folder_.path(), "--data data --out out --all --csv rows.csv --model bad.json");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err.rfind("pavu-run: bad.json: not a model file", 0), 0u) << bad.err;
  EXPECT_EQ(bad.out, "");
  EXPECT_TRUE(fs::is_empty(out()));
  EXPECT_FALSE(fs::exists(folder_.path() / "rows.csv"));
}

TEST_F(PavuRun, AMissingHorseRecordFileFailsWithOneLineNamingIt) {
  fs::remove(data() / "H9612156.JRA");
  Outcome run = pavu_run(folder_.path(), "--data data --out out 9612156");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "") << "no result texts are shown for a failed run";
  EXPECT_EQ(run.err, "pavu-run: data/H9612156.JRA: file not found\n");
  EXPECT_FALSE(fs::exists(out() / "K9612156.003")) << "a run that wrote no race leaves no betting file";

  // The row files named for a failed day are left as they were, and nothing is left beside them.
  for (const char* name : {"one.csv", "one.json"}) std::ofstream(folder_.path() / name) << "earlier rows\n";
  Outcome rows_of_one = pavu_run(folder_.path(), "--data data --out out 9612156 --csv one.csv --json one.json");
  EXPECT_EQ(rows_of_one.status, 1);
  EXPECT_EQ(rows_of_one.err, run.err);
  for (const char* name : {"one.csv", "one.json"}) EXPECT_EQ(read_file(folder_.path() / name), "earlier rows\n") << name;
  for (const auto& entry : fs::directory_iterator(folder_.path()))
    EXPECT_FALSE(entry.path().string().ends_with(".pavu-part")) << entry.path();

  // With --all the failing day is reported and the other one still predicted; only it has rows.
  Outcome all = pavu_run(folder_.path(), "--data data --out out --seed 5 --all --csv rows.csv");
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(all.err, "pavu-run: data/H9612156.JRA: file not found\n");
  EXPECT_EQ(all.out, "=== 京都96年12月15日 ===\n" + lf_lines(expected_texts("9612158")));
  std::string rows = read_file(folder_.path() / "rows.csv");
  EXPECT_EQ(rows.find("9612156,"), std::string::npos);
  EXPECT_NE(rows.find("9612158,"), std::string::npos);
}

TEST_F(PavuRun, AShortHorseRecordFileFailsAtTheRaceWhoseLinesRunOut) {
  std::string records = read_file(data() / "H9612158.JRA");
  records.resize(records.find("\r\n") + 2);  // the first runner's line only
  std::ofstream(data() / "H9612158.JRA", std::ios::binary | std::ios::trunc) << records;
  Outcome run = pavu_run(folder_.path(), "--data data --out out 9612158");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "pavu-run: data/H9612158.JRA: input past end of file\n");
}

TEST_F(PavuRun, AFullDiskFailsTheRunAndSaysWhere) {
  // A disk that fills up in the first report block (room for 512 bytes a file, which takes the betting
  // header and the line of race 1): the run stops with the file named, no texts are shown, and the
  // report file holds no part of the block.
  Outcome report = pavu_run(folder_.path(), "--data data --out out 9612156", {}, test::shell_file_size_limit(1));
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.out, "");
  EXPECT_EQ(report.err, "pavu-run: out/S9612156.SHO: File too large\n");
  EXPECT_FALSE(fs::exists(out() / "S9612156.SHO")) << "the report the run made is taken away again";

  // Standard output on a full disk: a successful run whose texts were lost is still a failure.
  Outcome texts = pavu_run(folder_.path(), "--data data --out out 9612158", "/dev/full");
  EXPECT_EQ(texts.status, 1);
  EXPECT_EQ(texts.err, "pavu-run: standard output: No space left on device\n");
}

// The partial files of outputs in a folder.
std::vector<std::string> partial_files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().ends_with(".pavu-part")) names.push_back(entry.path().filename().string());
  return names;
}

// A rows file on a disk that fills up (room for 50 kB a file: the first day's rows fit, the second's do
// not) ends --all at once with one line naming the file and the day; the days before keep their report
// and betting files, and the rows file keeps what it held.
TEST_F(PavuRun, ARowsFileThatCannotBeWrittenEndsAllAtOnceNamingTheDay) {
  std::ofstream(folder_.path() / "rows.json") << "earlier rows\n";
  Outcome run = pavu_run(folder_.path(), "--data data --out out --seed 5 --all --json rows.json", {},
                         test::shell_file_size_limit(100));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pavu-run: rows.json: File too large (at the rows of 京都96年12月15日)\n");
  EXPECT_EQ(read_file(folder_.path() / "rows.json"), "earlier rows\n");
  for (const char* name : {"K9612156.003", "S9612156.SHO", "K9612158.003", "S9612158.SHO"})
    EXPECT_TRUE(fs::exists(out() / name)) << name;
  EXPECT_EQ(partial_files_in(folder_.path()), std::vector<std::string>{});
}

// A run refused by the day's lock (another run predicts the day) touches none of the files it names.
TEST_F(PavuRun, ARunRefusedByTheDayLockTouchesNothing) {
  std::ofstream(folder_.path() / "rows.csv") << "earlier rows\n";
  std::ofstream(out() / "K9612156.003") << "the other run's lines\r\n";
  const int held = ::open((out() / "K9612156.003").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  Outcome run = pavu_run(folder_.path(), "--data data --out out 9612156 --csv rows.csv");
  ::close(held);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pavu-run: out/K9612156.003: the meeting day is being predicted by another run\n");
  EXPECT_EQ(read_file(folder_.path() / "rows.csv"), "earlier rows\n");
  EXPECT_EQ(read_file(out() / "K9612156.003"), "the other run's lines\r\n");
  EXPECT_FALSE(fs::exists(out() / "S9612156.SHO"));
  EXPECT_EQ(partial_files_in(folder_.path()), std::vector<std::string>{});
}

// An output folder that fills up ends --all at once with one line naming the file and the day, instead
// of a line for every day after it.
TEST_F(PavuRun, AFullOutputFolderEndsAllAtOnce) {
  Outcome run = pavu_run(folder_.path(), "--data data --out out --seed 5 --all", {}, test::shell_file_size_limit(1));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pavu-run: out/S9612156.SHO: File too large (stopped at 中山96年12月15日)\n");
  EXPECT_FALSE(fs::exists(out() / "K9612158.003")) << "the next day is not begun";
}

// Standard output through a closed pipe ends pavu-run by SIGPIPE every time, and the rows files named are
// as they were.
TEST_F(PavuRun, AClosedPipeEndsTheRunBySigpipeAndLeavesTheRows) {
  for (const char* name : {"rows.csv", "rows.json"}) std::ofstream(folder_.path() / name) << "earlier rows\n";
  const std::string command = "cd " + quoted(folder_.path().string()) + " && exec " +
                              quoted(std::string(PAVU_BIN_DIR) + "/pavu-run") +
                              " --data data --out out --seed 5 --all --csv rows.csv --json rows.json";
  for (int round = 0; round < 3; ++round) {
    const int status = test::status_with_closed_output(command);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "wait status " << status;
  }
  for (const char* name : {"rows.csv", "rows.json"}) EXPECT_EQ(read_file(folder_.path() / name), "earlier rows\n");
  for (int wait = 0; wait < 500 && !partial_files_in(folder_.path()).empty(); ++wait) usleep(10000);
  EXPECT_EQ(partial_files_in(folder_.path()), std::vector<std::string>{});
}

// --all stopped by Ctrl-C: here while its standard output, a pipe nobody reads, is full. The rows files
// are as they were, no partial file is left, every report and betting file written is a whole run's (as
// the same run of that day alone writes it), and the run ends by SIGINT.
TEST_F(PavuRun, AnInterruptedAllLeavesTheRowsAndWholeReports) {
  sample::SampleOptions options;
  options.days = 40;
  options.seed = 3;
  fs::remove_all(data());
  sample::write_meeting_days(options, data().string());
  for (const char* name : {"rows.csv", "rows.json"}) std::ofstream(folder_.path() / name) << "earlier rows\n";
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[0]);
    ::close(ends[1]);
    if (::chdir(folder_.path().c_str()) != 0) ::_exit(126);
    const std::string tool = std::string(PAVU_BIN_DIR) + "/pavu-run";
    ::execl(tool.c_str(), tool.c_str(), "--data", "data", "--out", "out", "--seed", "5", "--all", "--csv", "rows.csv",
            "--json", "rows.json", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  // Until the run stands still, blocked on its full output.
  std::size_t files = 0;
  for (int still = 0, wait = 0; still < 20 && wait < 3000; ++wait) {
    ::usleep(10000);
    std::size_t now = static_cast<std::size_t>(std::distance(fs::directory_iterator(out()), fs::directory_iterator()));
    still = now == files && now > 0 ? still + 1 : 0;
    files = now;
  }
  ::kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(ends[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "wait status " << status;
  for (const char* name : {"rows.csv", "rows.json"}) EXPECT_EQ(read_file(folder_.path() / name), "earlier rows\n");
  for (int wait = 0; wait < 500 && !partial_files_in(folder_.path()).empty(); ++wait) usleep(10000);
  EXPECT_EQ(partial_files_in(folder_.path()), std::vector<std::string>{});
  ASSERT_GT(files, 0u);
  ASSERT_LT(files, 2u * 40) << "the run was stopped before its end";
  for (const auto& entry : fs::directory_iterator(out())) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("S")) continue;
    // The day's lock is free once the helper has cut its report back.
    const int lock = ::open((out() / ("K" + name.substr(1, 7) + ".003")).c_str(), O_RDONLY);
    ASSERT_GE(lock, 0) << name;
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    ::close(lock);
    expected_texts(name.substr(1, 7));
    EXPECT_TRUE(read_file(entry.path()).empty() || read_file(entry.path()) == read_file(expected() / name)) << name;
  }
}

// A day of which no race is predicted: lines that cannot be read are a failure naming the day and the
// line (exit 1; --all goes on with the next day), races passed over by the predictor's own rules one
// notice line (exit 0). Neither leaves a betting file of a bare header or a report.
TEST_F(PavuRun, ADayWithoutAPredictedRaceSaysWhy) {
  const std::string cards = read_file(data() / "R9612156.JRA"), records = read_file(data() / "H9612156.JRA");
  std::string utf8_cards, utf8_records, nul_cards, small_fields;
  for (std::string_view line : line_views(records)) utf8_records += sjis_to_utf8(line) + "\r\n";
  for (std::string_view line : line_views(cards)) {
    utf8_cards += sjis_to_utf8(line) + "\r\n";
    nul_cards += std::string(line.size(), '\0') + "\r\n";
    std::string small(line);
    small.replace(105, 2, " 3");  // three runners in every race
    small_fields += small + "\r\n";
  }
  struct Case {
    const char* what;
    std::string cards, records;
    int status;
    std::string err;
  } cases[] = {
      {"UTF-8 files", utf8_cards, utf8_records, 1,
       "pavu-run: data/R9612156.JRA: 中山96年12月15日 has no race that can be predicted: line 1 cannot be read (not "
       "Shift-JIS text)\n"},
      {"lines of NULs", nul_cards, records, 1,
       "pavu-run: data/R9612156.JRA: 中山96年12月15日 has no race that can be predicted: line 1 cannot be read (a NUL "
       "byte)\n"},
      {"every field too small", small_fields, records, 0,
       "pavu-run: 中山96年12月15日: no race of the day is predicted (every race is passed over by the predictor's "
       "rules)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(data() / "R9612156.JRA", std::ios::binary | std::ios::trunc) << c.cards;
    std::ofstream(data() / "H9612156.JRA", std::ios::binary | std::ios::trunc) << c.records;
    fs::remove_all(out());
    fs::create_directories(out());
    Outcome one = pavu_run(folder_.path(), "--data data --out out --seed 5 9612156");
    EXPECT_EQ(one.status, c.status);
    EXPECT_EQ(one.err, c.err);
    EXPECT_FALSE(fs::exists(out() / "K9612156.003"));
    EXPECT_FALSE(fs::exists(out() / "S9612156.SHO"));
    Outcome all = pavu_run(folder_.path(), "--data data --out out --seed 5 --all");
    EXPECT_EQ(all.status, c.status);
    EXPECT_EQ(all.err, c.err);
    EXPECT_TRUE(fs::exists(out() / "S9612158.SHO")) << "the next day is predicted all the same";
  }
}

// A pipe standing at the name of an input or an output is refused at once, naming it, and never waited
// on (the run would hang holding the day's lock) or written to (the betting lines would go to whoever
// reads it).
TEST_F(PavuRun, APipeAtAFilesNameIsRefusedAtOnce) {
  struct Case {
    const char* pipe;
    const char* words;
  } cases[] = {{"out/S9612156.SHO", ""}, {"out/K9612156.003", ""}, {"data/H9612156.JRA", ""},
               {"rows.csv", " --csv rows.csv"}, {"PAVU.CFG", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pipe);
    const fs::path at = folder_.path() / c.pipe;
    fs::path kept;
    if (fs::exists(at)) fs::rename(at, kept = fs::path(at.string() + ".kept"));
    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
    const std::string folders = std::string(c.pipe) == "PAVU.CFG" ? "" : "--data data --out out ";
    Outcome run = pavu_run(folder_.path(), folders + "--seed 5 9612156" + c.words, {}, "timeout 20");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("pavu-run: ") + c.pipe + ": not a regular file (a pipe or a device)\n");
    fs::remove(at);
    if (!kept.empty()) fs::rename(kept, at);
  }
}

// PAVU.CFG as editors write it: with a UTF-8 byte-order mark it is read as UTF-8; a NUL in a field is
// reported, for --list too, instead of cutting the folder short.
TEST_F(PavuRun, TheConfigurationFileWithAMarkOrANul) {
  std::ofstream(folder_.path() / "PAVU.CFG", std::ios::binary) << "\xEF\xBB\xBF" "data/,out/\r\n";
  Outcome marked = pavu_run(folder_.path(), "--list");
  EXPECT_EQ(marked.status, 0) << marked.err;
  EXPECT_EQ(marked.out, "中山96年12月15日\n京都96年12月15日\n");
  std::ofstream(folder_.path() / "PAVU.CFG", std::ios::binary | std::ios::trunc) << std::string("d\0ta/,out/\r\n", 13);
  for (const char* words : {"--list", "9612156"}) {
    Outcome nul = pavu_run(folder_.path(), words);
    EXPECT_EQ(nul.status, 1) << words;
    EXPECT_EQ(nul.err, "pavu-run: PAVU.CFG: field 1 (the data folder) holds a NUL byte (byte 2 of the file)\n") << words;
    EXPECT_EQ(nul.out, "") << words;
  }
}

// A listed day can be predicted by the text the list shows and by its code, and only listed days can:
// digits that spell no date (00/00) included.
TEST_F(PavuRun, WhatIsListedCanBePredicted) {
  fs::copy_file(data() / "R9612156.JRA", data() / "R0000005.JRA");
  fs::copy_file(data() / "H9612156.JRA", data() / "H0000005.JRA");
  Outcome list = pavu_run(folder_.path(), "--data data --list");
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "中山96年12月15日\n京都96年12月15日\n東京00年00月00日\n");
  for (const char* day : {"東京00年00月00日", "0000005"}) {
    Outcome run = pavu_run(folder_.path(), std::string("--data data --out out --seed 5 ") + day);
    EXPECT_EQ(run.status, 0) << day << ": " << run.err;
    EXPECT_TRUE(fs::exists(out() / "S0000005.SHO")) << day;
  }
}

// pavu-sample on a disk that fills up writes no file of a day it cannot finish (no empty horse-record
// file beside a listed race-card file); its standard output is checked like every tool's.
TEST(PavuSample, AFullDiskOrAFailedOutputLeavesNoDayHalfWritten) {
  test::TempFolder folder;
  const std::string sample = quoted(std::string(PAVU_BIN_DIR) + "/pavu-sample");
  const std::string in_folder = "cd " + quoted(folder.path().string()) + " && ";
  const int full_disk = std::system((in_folder + test::shell_file_size_limit(40) + " " + sample +
                                     " --out days --days 2 >out.txt 2>err.txt").c_str());
  EXPECT_TRUE(WIFEXITED(full_disk) && WEXITSTATUS(full_disk) == 1) << full_disk;
  EXPECT_EQ(read_file(folder / "err.txt"), "pavu-sample: days/H9612141.JRA: File too large\n");
  EXPECT_TRUE(fs::is_empty(folder / "days")) << "neither file of the day, nor a partial one";

  const int full_output = std::system((in_folder + sample + " --out days --days 2 >/dev/full 2>err.txt").c_str());
  EXPECT_TRUE(WIFEXITED(full_output) && WEXITSTATUS(full_output) == 1) << full_output;
  EXPECT_EQ(read_file(folder / "err.txt"), "pavu-sample: standard output: No space left on device\n");
  for (int round = 0; round < 3; ++round) {
    const int status = test::status_with_closed_output(in_folder + "exec " + sample + " --out piped --days 2");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "wait status " << status;
  }
  for (int wait = 0; wait < 500 && !partial_files_in(folder / "piped").empty(); ++wait) usleep(10000);
  EXPECT_EQ(partial_files_in(folder / "piped"), std::vector<std::string>{});
}

TEST_F(PavuRun, NothingIsWrittenThroughALinkStandingInAnOutputFilesPlace) {
  const std::string users_text = "the user's own text\r\n";
  const fs::path users_file = folder_.path() / "mine.txt", nowhere = folder_.path() / "not-there.txt";
  struct Case {
    const char* file;
    const char* words;
  } cases[] = {
      {"out/K9612156.003", ""}, {"out/S9612156.SHO", ""}, {"rows.csv", " --csv rows.csv"}, {"rows.json", " --json rows.json"}};
  for (const Case& c : cases)
    for (const fs::path& target : {users_file, nowhere}) {
      SCOPED_TRACE(std::string(c.file) + " → " + target.filename().string());
      fs::remove_all(out());
      fs::create_directories(out());
      std::ofstream(users_file, std::ios::binary | std::ios::trunc) << users_text;
      fs::create_symlink(target, folder_.path() / c.file);
      Outcome run = pavu_run(folder_.path(), std::string("--data data --out out 9612156") + c.words);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "pavu-run: " + std::string(c.file) + ": " + std::string(kLinkNotFollowed) + "\n");
      EXPECT_EQ(read_file(users_file), users_text);
      EXPECT_FALSE(fs::exists(nowhere));
      fs::remove(folder_.path() / c.file);
    }
}

TEST_F(PavuRun, ReportsMissingFilesAndUsageErrors) {
  Outcome no_config = pavu_run(folder_.path(), "9612156");
  EXPECT_EQ(no_config.status, 1);
  EXPECT_EQ(no_config.err, "pavu-run: PAVU.CFG: file not found\n");

  Outcome no_day = pavu_run(folder_.path(), "--data data --out out 9612155");
  EXPECT_EQ(no_day.status, 1);
  EXPECT_EQ(no_day.err, "pavu-run: data/R9612155.JRA: file not found\n");

  Outcome no_out = pavu_run(folder_.path(), "--data data --out missing 9612156");
  EXPECT_EQ(no_out.status, 1);
  EXPECT_EQ(no_out.err.rfind("pavu-run: missing/K9612156.003: ", 0), 0u) << no_out.err;

  Outcome usage = pavu_run(folder_.path(), "--data data --frobnicate 9612156");
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err, "pavu-run: unknown option: --frobnicate\nTry 'pavu-run --help' for more information.\n");

  Outcome help = pavu_run(folder_.path(), "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: pavu-run", 0), 0u);
}

// What the library or the system throws is reported like a file error, with exit status 1, never as
// "terminate called".
TEST_F(PavuRun, FoldersWhereFilesBelongAndAMissingCodePageFailWithAMessage) {
  fs::create_directory(folder_.path() / "PAVU.CFG");
  Outcome config = pavu_run(folder_.path(), "9612156");
  EXPECT_EQ(config.status, 1);
  EXPECT_EQ(config.err, "pavu-run: PAVU.CFG: Is a directory\n");

  fs::remove(data() / "H9612156.JRA");
  fs::create_directory(data() / "H9612156.JRA");
  Outcome records = pavu_run(folder_.path(), "--data data --out out 9612156");
  EXPECT_EQ(records.status, 1);
  EXPECT_EQ(records.err, "pavu-run: data/H9612156.JRA: Is a directory\n");

  // An iconv whose module for code page 932 cannot be loaded.
  fs::create_directory(folder_.path() / "gconv");
  std::ofstream(folder_.path() / "gconv" / "gconv-modules")
      << "module CP932// INTERNAL NO-SUCH-MODULE 1\nmodule INTERNAL CP932// NO-SUCH-MODULE 1\n";
  Outcome code_page = pavu_run(folder_.path(), "--data data --out out --list", {}, "GCONV_PATH=gconv");
  EXPECT_EQ(code_page.status, 1);
  EXPECT_EQ(code_page.err.rfind("pavu-run: no converter from ", 0), 0u) << code_page.err;
  EXPECT_NE(code_page.err.find("code page 932"), std::string::npos) << code_page.err;
}

TEST_F(PavuRun, ADayThatRunsOutOfMemoryIsReportedAndTheNextDayStillPredicted) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
  // 中山's horse records grown to 48 MB (its own lines over and over) under a 40 MB address-space limit.
  std::string records = read_file(data() / "H9612156.JRA"), grown;
  while (grown.size() < 48u << 20) grown += records;
  std::ofstream(data() / "H9612156.JRA", std::ios::binary | std::ios::trunc) << grown;
  Outcome all = pavu_run(folder_.path(), "--data data --out out --seed 5 --all", {}, "ulimit -v 40000 &&");
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(all.err, sjis_to_utf8(meeting_day_text("9612156")).insert(0, "pavu-run: ") + ": out of memory\n");
  EXPECT_EQ(all.out, "=== 京都96年12月15日 ===\n" + lf_lines(expected_texts("9612158")));
#endif
}

// A day that another run is predicting into the same folder (here: this test holds its lock) fails at
// once without touching that run's betting file; with --all the other days are still predicted.
TEST_F(PavuRun, ADayBeingPredictedIntoTheSameFolderFailsAndSaysSo) {
  const fs::path betting = out() / "K9612156.003";
  std::ofstream(betting, std::ios::binary) << "the other run's lines\r\n";
  {
    DayLock other_run(betting.string());
    Outcome one = pavu_run(folder_.path(), "--data data --out out 9612156");
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.out, "");
    EXPECT_EQ(one.err, "pavu-run: out/K9612156.003: the meeting day is being predicted by another run\n");
    EXPECT_EQ(read_file(betting), "the other run's lines\r\n");
    EXPECT_FALSE(fs::exists(out() / "S9612156.SHO"));

    Outcome all = pavu_run(folder_.path(), "--data data --out out --seed 5 --all");
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(all.err, one.err);
    EXPECT_EQ(all.out, "=== 京都96年12月15日 ===\n" + lf_lines(expected_texts("9612158")));
  }
  // Once the other run is over the day runs again.
  Outcome after = pavu_run(folder_.path(), "--data data --out out --seed 5 9612156");
  EXPECT_EQ(after.status, 0) << after.err;
}

// A data folder that is not there is an error naming it for every mode; an empty one lists nothing.
TEST_F(PavuRun, AMissingDataFolderIsAnErrorNamingIt) {
  const std::string modes[] = {"--list", "--out out 9612156", "--out out --all"};
  for (const std::string& mode : modes) {
    SCOPED_TRACE(mode);
    Outcome missing = pavu_run(folder_.path(), "--data nowhere " + mode);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "pavu-run: nowhere/: folder not found\n");
  }
  Outcome file = pavu_run(folder_.path(), "--data data/H9612156.JRA --list");
  EXPECT_EQ(file.status, 1);
  EXPECT_EQ(file.err, "pavu-run: data/H9612156.JRA/: Not a directory\n");

  fs::create_directory(folder_.path() / "empty");
  Outcome empty = pavu_run(folder_.path(), "--data empty --list");
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
}

// Command-line paths are the system's own bytes: names that Shift-JIS cannot spell work.
TEST_F(PavuRun, CommandLinePathsWorkWhateverTheName) {
  const std::string data = "r\xC3\xA9n\xC3\xA9 keiba", out = "\xED\x95\x9C\xEA\xB5\xAD";  // rené keiba, 한국
  fs::rename(data_path(), folder_.path() / data);
  fs::create_directory(folder_.path() / out);
  Outcome list = pavu_run(folder_.path(), "--data " + quoted(data) + " --list");
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "中山96年12月15日\n京都96年12月15日\n");

  Outcome run = pavu_run(folder_.path(), "--data " + quoted(data) + " --out " + quoted(out) +
                                             " --seed 5 9612156 --csv \xC3\xA9.csv --json " + quoted("\xED\x95\x9C \xEA\xB5\xAD.json"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, lf_lines(expected_texts_from(folder_.path() / data, "9612156")));
  EXPECT_TRUE(fs::exists(folder_.path() / out / "K9612156.003"));
  EXPECT_TRUE(fs::exists(folder_.path() / "\xC3\xA9.csv"));
  EXPECT_TRUE(fs::exists(folder_.path() / "\xED\x95\x9C \xEA\xB5\xAD.json"));

  fs::remove(folder_.path() / data / "H9612158.JRA");
  Outcome missing = pavu_run(folder_.path(), "--data " + quoted(data) + " --out " + quoted(out) + " 9612158");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "pavu-run: " + data + "/H9612158.JRA: file not found\n");
}

}  // namespace
}  // namespace pavu
