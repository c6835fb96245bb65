// pavu-backtest as a process over the hand-made season: the table it prints, the rows and the chart it
// writes, the predictor's own files when asked for them, and its failures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "common/text_file.h"
#include "hand_made_season.h"
#include "tests/support/closed_pipe.h"
#include "tests/support/temp_folder.h"

namespace pavu {
namespace {

namespace fs = std::filesystem;

using test::read_file;

// A status of -1 stands for a command that did not exit normally, so it cannot be mistaken for an
// exit status, which is 0 to 255.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the tool in `directory`; `setup` is shell text run just before it (a limit).
Outcome run_tool(const fs::path& directory, const std::string& tool, const std::string& words,
                 const std::string& setup = {}) {
  // Output and errors go to separate files, so that a test can demand an empty error text. Both
  // are removed once read, which keeps them out of the tests that list the folder.
  fs::path out = directory / ".stdout", err = directory / ".stderr";
  // The shell changes into the directory first, so relative names in `words` and in the tool's
  // messages are relative to it. `setup` is put in as it stands and has to bring its own "&&";
  // `words` is not quoted as a whole, so the shell splits it.
  std::string command = "cd '" + directory.string() + "' && " + setup + " '" + std::string(PAVU_BIN_DIR) + "/" + tool + "' " + words +
                        " >'" + out.string() + "' 2>'" + err.string() + "'";
  int raw = std::system(command.c_str());
  // std::system returns a wait status, not an exit status: WEXITSTATUS has a meaning only after
  // WIFEXITED. The two files are read here, before the removal below.
  Outcome outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

// The words of the table line that starts with `label`.
std::vector<std::string> table_row(const std::string& table, const std::string& label) {
  // The first matching line wins. Where several tables have a row of the same label, the caller
  // has to cut the text down to the table it means, as the chance model's test does with "To win".
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    // The space after the label keeps it from matching a longer word that begins the same way.
    // Leading spaces count too: an indented row is asked for with its indent, as "  中山 ダート".
    if (!line.starts_with(label + " ")) continue;
    std::vector<std::string> words;
    std::istringstream split(line.substr(label.size()));
    // The label is cut off before splitting, so cell 0 is the first cell after it even where the
    // label itself holds spaces.
    for (std::string word; split >> word;) words.push_back(word);
    return words;
  }
  // No such line gives an empty list, which a test on the number of cells turns into a failure.
  return {};
}

// Each test gets a folder of its own with the season in data/. The tools run inside that folder,
// which is why the expected messages can name files as data/..., without the path of the temporary
// folder.
class PavuBacktest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder_.path() / "data");
    test::write_hand_made_season(folder_.path() / "data");
  }
  test::TempFolder folder_;
};

TEST_F(PavuBacktest, PrintsTheTableAndWritesTheRowsAndTheChart) {
  // The fixed seed makes the simulated rates, and with them the printed figures, the same on each
  // run.
  Outcome run = run_tool(folder_.path(), "pavu-backtest", "--data data --seed 1 --csv rows.csv --chart chart.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // rfind with position 0 returns 0 only if the text starts with the given string, so this pins
  // the opening of the output and leaves the rest free. The 7 days filed are the 4 predicted and
  // the 3 skipped.
  EXPECT_EQ(run.out.rfind("pavu-backtest: 7 meeting days filed in data/, 4 predicted, 3 skipped\n"
                          "  skipped 京都96年12月21日: data/H9612218.JRA: file not found\n"
                          "  skipped 阪神96年12月21日: data/R9612219.JRA: input past end of file\n"
                          "  skipped 京都96年12月22日: data/H9612228.JRA: input past end of file (3 lines where the "
                          "race cards announce 6)\n",
                          0),
            0u)
      << run.out;
  // races, found, ◎ won and chance, ◎ in the first three and chance, combination hit and chance, Brier.
  std::vector<std::string> all = table_row(run.out, "all");
  // Ten cells are required but the first eight compared; the last two are only counted. With 3
  // races found, one ◎ winner is 33.3% and two in the first three are 66.7%; among six runners the
  // chances are 1/6 = 16.7% and 3/6 = 50.0%.
  ASSERT_EQ(all.size(), 10u) << run.out;
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 8),
            (std::vector<std::string>{"6", "3", "33.3%", "16.7%", "66.7%", "50.0%", "66.7%", "26.7%"}));
  EXPECT_EQ(table_row(run.out, "東京")[0], "3");
  EXPECT_EQ(table_row(run.out, "  中山 ダート")[1], "1");

  std::string rows = read_file(folder_.path() / "rows.csv");
  // One header line and 36 runners, which is 6 races of 6 runners.
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 37);
  EXPECT_TRUE(rows.ends_with(",,ambiguous,\r\n")) << "中山 R3 runner 6 comes last";

  std::string chart = read_file(folder_.path() / "chart.svg");
  EXPECT_EQ(chart.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_TRUE(chart.ends_with("</svg>\n"));
  // The chart counts only the races whose results were all found: 3 of the 6, with 6 runners each.
  EXPECT_NE(chart.find("3 races with every result found, 18 runners"), std::string::npos);
  EXPECT_NE(chart.find("; the rates are the simulation's own, fitted to no day"), std::string::npos);
  EXPECT_NE(chart.find("To win: the first-place rates: runners per band"), std::string::npos);
  // Every band drawn has its dot and its interval (the legend has four dots of its own).
  auto count = [&](std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = chart.find(what); at != std::string::npos; at = chart.find(what, at + 1)) ++n;
    return n;
  };
  // Without this check a chart with no band at all would pass the next one, since 4 - 4 dots equal
  // 0 intervals.
  EXPECT_GT(count("<circle"), 4u);
  EXPECT_EQ(count("<circle") - 4, count("stroke-width=\"1.5\""));
}

TEST_F(PavuBacktest, WritesThePredictorsOwnFilesOnlyWhenAsked) {
  // The folder out/ exists before the first run, so its staying empty shows that nothing was
  // written, not that a folder was lacking.
  fs::create_directories(folder_.path() / "out");
  fs::create_directories(folder_.path() / "expected");
  Outcome quiet = run_tool(folder_.path(), "pavu-backtest", "--data data --seed 1");
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_TRUE(fs::is_empty(folder_.path() / "out"));

  Outcome backtest = run_tool(folder_.path(), "pavu-backtest", "--data data --seed 1 --out out");
  ASSERT_EQ(backtest.status, 0) << backtest.err;
  // pavu-run on the same data with the same seed serves as the reference: the backtest's files
  // must equal its files byte for byte. The folders differ, so neither run can overwrite the
  // other's files.
  Outcome run = run_tool(folder_.path(), "pavu-run", "--data data --out expected --seed 1 --all");
  EXPECT_EQ(run.status, 1) << "pavu-run fails on the days the backtest skips";
  // A betting file and a report file for each of two days, 9612145 and 9612156. Existence is
  // asserted first, so that two files both missing cannot compare as equal.
  for (std::string name : {"K9612145.003", "S9612145.SHO", "K9612156.003", "S9612156.SHO"}) {
    ASSERT_TRUE(fs::exists(folder_.path() / "out" / name)) << name;
    EXPECT_EQ(read_file(folder_.path() / "out" / name), read_file(folder_.path() / "expected" / name)) << name;
  }
  // 東京96年12月21日 has no race that is predicted: neither leaves a betting file of a bare header.
  EXPECT_FALSE(fs::exists(folder_.path() / "out" / "K9612215.003"));
  EXPECT_FALSE(fs::exists(folder_.path() / "expected" / "K9612215.003"));
}

TEST_F(PavuBacktest, TakesTheDataFolderFromTheConfigurationAndReportsFailures) {
  // The first field of the configuration names the data folder. The out/ named beside it is not
  // created here, yet the run succeeds: without --out the backtest writes nothing there.
  std::ofstream(folder_.path() / "PAVU.CFG", std::ios::binary) << "data/,out/\r\n";
  Outcome configured = run_tool(folder_.path(), "pavu-backtest", "--seed 1");
  ASSERT_EQ(configured.status, 0) << configured.err;
  EXPECT_EQ(configured.out.rfind("pavu-backtest: 7 meeting days filed in data/", 0), 0u);

  // A folder without days and a folder that does not exist both end with status 1, but the
  // messages differ, so a mistyped path can be told from an empty season.
  fs::create_directories(folder_.path() / "empty");
  Outcome empty = run_tool(folder_.path(), "pavu-backtest", "--data empty");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "pavu-backtest: no meeting day is filed in empty/\n");
  Outcome missing = run_tool(folder_.path(), "pavu-backtest", "--data nowhere");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "pavu-backtest: nowhere/: folder not found\n");

  // A missing folder in an output name is not created. The text after the file name is left open,
  // so only the start is compared.
  Outcome unwritable = run_tool(folder_.path(), "pavu-backtest", "--data data --csv missing/rows.csv");
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err.rfind("pavu-backtest: missing/rows.csv: ", 0), 0u) << unwritable.err;

  Outcome usage = run_tool(folder_.path(), "pavu-backtest", "--data data --frobnicate");
  // Status 2 is kept for a command line that cannot be understood, status 1 for work that failed.
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err,
            "pavu-backtest: unknown option: --frobnicate\nTry 'pavu-backtest --help' for more information.\n");
  // The seed is joined to its option with "=", so the minus sign belongs to the value; a negative
  // seed counts as a usage error.
  Outcome bad_seed = run_tool(folder_.path(), "pavu-backtest", "--seed=-3");
  EXPECT_EQ(bad_seed.status, 2);

  Outcome help = run_tool(folder_.path(), "pavu-backtest", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: pavu-backtest", 0), 0u);
}

TEST_F(PavuBacktest, SaysWhyWhenNoResultWasFound) {
  // The first day alone: no later day holds the records of its horses.
  fs::create_directories(folder_.path() / "first");
  // A day is a pair of files, the race cards (R) and the horse records (H); without one of them it
  // would be skipped and not predicted.
  for (std::string name : {"R9612145.JRA", "H9612145.JRA"})
    fs::copy_file(folder_.path() / "data" / name, folder_.path() / "first" / name);
  // The day is predicted, yet the status is 1, because there is nothing to rate. The rows are
  // written all the same, with "not found" as the result.
  Outcome run = run_tool(folder_.path(), "pavu-backtest", "--data first --seed 1 --csv rows.csv");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.rfind("pavu-backtest: 1 meeting days filed in first/, 1 predicted, 0 skipped\n"
                          "runners of the predicted races: ", 0), 0u) << run.out;
  EXPECT_EQ(run.out.find("Brier"), std::string::npos) << "no table of empty rates";
  EXPECT_EQ(run.err.rfind("pavu-backtest: no result was found for any runner of the predicted races, so there is "
                          "nothing to rate.\nResults come from the horse records of later days", 0), 0u) << run.err;
  EXPECT_NE(read_file(folder_.path() / "rows.csv").find(",,not found,\r\n"), std::string::npos);
}

TEST_F(PavuBacktest, MarksHeadTheirColumnsAndCellsWithoutDataShowADash) {
  Outcome run = run_tool(folder_.path(), "pavu-backtest", "--data data --seed 1");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Brier (lower is better)\n"), std::string::npos) << run.out;
  // Each mark the last character of a line of its own, over the right edge of its column.
  const std::size_t marks = run.out.find("Share of the races won by a runner of each mark\n\n");
  ASSERT_NE(marks, std::string::npos);
  std::istringstream lines(run.out.substr(marks));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  for (const char* mark : {"◎", "○", "▲", "△", "×", "‥"}) {
    std::getline(lines, line);
    // Positions are bytes, and the marks differ in length in UTF-8: × takes two bytes, the others
    // three. The first byte that is no space must be where the mark begins, so nothing else stands
    // on the line.
    EXPECT_EQ(line.find_first_not_of(' '), line.size() - std::string(mark).size()) << line;
    EXPECT_TRUE(line.ends_with(mark)) << line;
  }
  std::string all;
  std::getline(lines, all);
  ASSERT_TRUE(all.starts_with("all ")) << all;
  // The ‥ line's mark stands in the last column of the last cell of the row below.
  EXPECT_EQ(line.size() - std::string("‥").size() + 1, all.size());
  // A calibration band without runners.
  std::vector<std::string> empty_band = table_row(run.out, "50-59%");
  EXPECT_EQ(empty_band, (std::vector<std::string>{"0", "-", "-"})) << run.out;
}

TEST_F(PavuBacktest, RowsAsJsonAndTheNamedFilesReplacedOnlyWhenComplete) {
  // Both names hold the user's text beforehand, so a file opened for writing too early would show
  // up as emptied or changed.
  for (std::string name : {"rows.csv", "rows.json"}) std::ofstream(folder_.path() / name) << "the user's " << name;
  // The report files cannot be written: the backtest fails part of the way.
  Outcome failed = run_tool(folder_.path(), "pavu-backtest", "--data data --seed 1 --out missing --csv rows.csv --json rows.json");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(read_file(folder_.path() / "rows.csv"), "the user's rows.csv");
  EXPECT_EQ(read_file(folder_.path() / "rows.json"), "the user's rows.json");

  Outcome run = run_tool(folder_.path(), "pavu-backtest", "--data data --seed 1 --csv rows.csv --json rows.json");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string json = read_file(folder_.path() / "rows.json");
  EXPECT_EQ(json.rfind("{\n  \"days\": [\n    {\"meeting_code\": \"9612145\", \"day\": \"東京96年12月14日\"", 0), 0u) << json;
  // A day without a race to predict is still listed, with an empty array, so the JSON shows it was
  // looked at.
  EXPECT_TRUE(json.ends_with(", \"races\": []}\n  ]\n}\n")) << "the last day has no race to predict";
  std::size_t runners = 0;
  // The key "result" occurs once per runner, so counting it counts the runners. Going on from at +
  // 1 moves past the match just found.
  for (std::size_t at = json.find("\"result\": "); at != std::string::npos; at = json.find("\"result\": ", at + 1)) ++runners;
  EXPECT_EQ(runners, 36u) << "one per CSV row";
  EXPECT_NE(json.find(", \"position\": 1, \"result\": \"finished\", \"odds\": null}"), std::string::npos);
  EXPECT_NE(json.find(", \"position\": null, \"result\": \"ambiguous\", \"odds\": null}"), std::string::npos);
  const std::string csv = read_file(folder_.path() / "rows.csv");
  // The same 36 runners as in the JSON, plus the header line.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 37);
  for (const auto& entry : fs::directory_iterator(folder_.path()))
    EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
}

TEST_F(PavuBacktest, FitsTheChanceModelAndJudgesItOnTheLaterDaysOnly) {
  // The date given to --until belongs to the window: the day of 1996-12-14 is fitted on. Of the 7
  // days that leaves 1 predicted and 6 outside, and the days that cannot be read are outside too,
  // hence 0 skipped.
  Outcome fit = run_tool(folder_.path(), "pavu-backtest", "--data data --seed 1 --fit model.json --until 1996-12-14");
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(fit.out.rfind("pavu-backtest: 7 meeting days filed in data/, 1 predicted, 0 skipped, 6 outside the dates asked for\n", 0), 0u) << fit.out;
  EXPECT_NE(fit.out.find("Chance model fitted on 1 meeting day (東京96年12月14日 to 東京96年12月14日), until 1996-12-14: "),
            std::string::npos) << fit.out;
  EXPECT_NE(fit.out.find("written to model.json"), std::string::npos);
  const std::string model = read_file(folder_.path() / "model.json");
  EXPECT_EQ(model.rfind("{\n  \"format\": \"pavu-chance-model\",\n  \"version\": 2,\n", 0), 0u) << model;
  EXPECT_NE(model.find("\"fitted_until\": \"1996-12-14\""), std::string::npos);
  EXPECT_NE(model.find("\"9612145\""), std::string::npos);
  EXPECT_EQ(model.find("\"9612156\""), std::string::npos) << "a day after the window is not fitted on";

  // The second run takes its dates from the model file, not from the command line: the last date
  // fitted on is stored there, and the 1 day outside is the one the model has already seen.
  Outcome judge = run_tool(folder_.path(), "pavu-backtest",
                           "--data data --seed 1 --model model.json --chart chart.svg --csv judged.csv");
  ASSERT_EQ(judge.status, 0) << judge.err;
  EXPECT_NE(judge.out.find(", 1 outside the dates asked for\n"), std::string::npos) << judge.out;
  EXPECT_NE(judge.out.find("The chance model out of sample: the days after 1996-12-14"), std::string::npos) << judge.out;
  // The text is cut at "To win" because table_row returns the first row called "all", which could
  // otherwise come from another table.
  std::vector<std::string> win = table_row(judge.out.substr(judge.out.find("To win")), "all");
  ASSERT_EQ(win.size(), 7u) << judge.out;
  EXPECT_EQ(win[0], "6") << "中山's one complete race of six runners";
  const std::string judged = read_file(folder_.path() / "judged.csv");
  // With a model the rows gain two columns, model_win and model_top_three, between the simulated
  // rates and the position.
  EXPECT_NE(judged.find(",rate_5,model_win,model_top_three,position,result,odds\r\n"), std::string::npos)
      << judged.substr(0, 400);
  // The code is searched with its comma, as the cell of a row.
  EXPECT_EQ(judged.find("9612145,"), std::string::npos) << "no row of a day fitted on";
  const std::string chart = read_file(folder_.path() / "chart.svg");
  for (std::string_view part : {"Calibration of the chance model: to win and to finish in the first three",
                                 "out of sample: every day after 1996-12-14, the last date the model was fitted on",
                                 "To win: runners per band", "To finish in the first three: runners per band",
                                 ">min(3, n)/n<", ">chance model<"})
    EXPECT_NE(chart.find(part), std::string::npos) << part;

  // Without --until the window reaches to the last date of the season, 1996-12-22. No day is left
  // to judge the model on, and the run fails instead of rating it on the days it was fitted on.
  Outcome whole = run_tool(folder_.path(), "pavu-backtest", "--data data --seed 1 --fit all.json");
  ASSERT_EQ(whole.status, 0) << whole.err;
  Outcome nothing_after = run_tool(folder_.path(), "pavu-backtest", "--data data --model all.json");
  EXPECT_EQ(nothing_after.status, 1);
  EXPECT_EQ(nothing_after.err, "pavu-backtest: no meeting day after 1996-12-22, the last date the model was fitted on, could be predicted\n");
}

// The fitted model is written straight to its file: a link standing there is refused, and the file it
// points at stays as it was.
TEST_F(PavuBacktest, TheModelIsNotWrittenThroughALink) {
  const std::string users_text = "the user's own text\n";
  // The link points at a file that exists: writing through it would replace this text, which is
  // what the last check would show.
  std::ofstream(folder_.path() / "mine.txt", std::ios::binary) << users_text;
  fs::create_symlink(folder_.path() / "mine.txt", folder_.path() / "model.json");
  Outcome fit = run_tool(folder_.path(), "pavu-backtest", "--data data --seed 1 --fit model.json");
  EXPECT_EQ(fit.status, 1);
  EXPECT_EQ(fit.err, "pavu-backtest: model.json: " + std::string(kLinkNotFollowed) + "\n");
  EXPECT_EQ(read_file(folder_.path() / "mine.txt"), users_text);
}

TEST_F(PavuBacktest, RefusesWhatTheModelOptionsCannotTake) {
  struct Case {
    std::string words;
    int status;
    std::string error_start;
  };
  // An empty object is well-formed JSON, so the refusal has to come from the check of the model's
  // fields and name the first one missing.
  std::ofstream(folder_.path() / "empty.json") << "{}";
  // Words that contradict each other or hold no date end with status 2, files that cannot be read
  // or written with status 1. 96-12-14 fails by its form; 1998-02-31 has the right form but names
  // a day that does not exist.
  const Case cases[] = {
      {"--data data --until 1996-12-14", 2, "pavu-backtest: --until goes with --fit\n"},
      {"--data data --fit m.json --until 96-12-14", 2,
       "pavu-backtest: --until needs a day of the calendar written YYYY-MM-DD: 96-12-14\n"},
      {"--data data --fit m.json --until 1998-02-31", 2,
       "pavu-backtest: --until needs a day of the calendar written YYYY-MM-DD: 1998-02-31\n"},
      {"--data data --fit m.json --model m.json", 2, "pavu-backtest: --fit and --model go on separate runs\n"},
      {"--data data --model missing.json", 1, "pavu-backtest: missing.json: file not found\n"},
      {"--data data --model empty.json", 1, "pavu-backtest: empty.json: model file: \"format\" missing"},
      {"--data data --fit missing/m.json", 1, "pavu-backtest: missing/m.json: "},
  };
  for (const Case& c : cases) {
    Outcome run = run_tool(folder_.path(), "pavu-backtest", c.words);
    EXPECT_EQ(run.status, c.status) << c.words;
    EXPECT_EQ(run.err.rfind(c.error_start, 0), 0u) << c.words << ": " << run.err;
  }
  // Several of the refused runs named m.json as their output; none of them may have created it.
  EXPECT_FALSE(fs::exists(folder_.path() / "m.json"));
}

// A day whose horse records do not fit into memory is skipped with that reason; the others are still
// backtested.
TEST_F(PavuBacktest, ADayThatRunsOutOfMemoryIsSkippedAndTheOthersBacktested) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
  const fs::path records = folder_.path() / "data" / "H9612156.JRA";
  // Whole copies of the records are strung together, so the file still consists of proper lines
  // and fails by size alone. The shift binds tighter than the comparison: the loop ends at 48 MiB
  // or just above.
  std::string lines = read_file(records), grown;
  while (grown.size() < 48u << 20) grown += lines;
  std::ofstream(records, std::ios::binary | std::ios::trunc) << grown;
  // ulimit -v counts in KiB: 40000 KiB is about 39 MiB of address space, less than the 48 MiB of
  // the file. It is set in the shell that starts the tool, so the tool inherits it and the test
  // process does not.
  Outcome run = run_tool(folder_.path(), "pavu-backtest", "--data data --seed 1", "ulimit -v 40000 &&");
  // Running out of memory on one day leaves the status at 0, unlike the unreadable lines of the
  // next test.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  skipped 中山96年12月15日: out of memory\n"), std::string::npos) << run.out;
  // One day moves from predicted to skipped: 4 and 3 become 3 and 4.
  EXPECT_NE(run.out.find("3 predicted, 4 skipped"), std::string::npos) << run.out;
#endif
}

// A day whose lines cannot be read is skipped with the reason, the others are backtested, and the
// backtest ends with exit status 1 saying so.
TEST_F(PavuBacktest, ADayWhoseLinesCannotBeReadFailsTheBacktestAtItsEnd) {
  const fs::path cards = folder_.path() / "data" / "R9612156.JRA";
  std::string lines = read_file(cards);
  // The line ends are spared, so the file keeps its size and its number of lines, and what fails
  // is the reading of the lines, not a file that ends too early.
  for (char& c : lines)
    if (c != '\r' && c != '\n') c = '\0';
  std::ofstream(cards, std::ios::binary | std::ios::trunc) << lines;
  Outcome run = run_tool(folder_.path(), "pavu-backtest", "--data data --seed 1");
  // The status is 1 although the other days were backtested and printed: the day appears on
  // standard output as skipped and once more, as a count, on standard error.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("  skipped 中山96年12月15日: data/R9612156.JRA: 中山96年12月15日 has no race that can be "
                         "predicted: line 1 cannot be read (a NUL byte)\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("3 predicted"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "pavu-backtest: 1 meeting days have no race that can be predicted, since their lines cannot be "
                     "read (listed as skipped)\n");
}

// The names in a folder that are partial files of an output.
std::vector<std::string> partial_files_in(const fs::path& folder) {
  std::vector<std::string> names;
  // Only names ending in .pavu-part are taken, so the test's own files do not count. The order is
  // that of the directory, which does not matter to callers that expect an empty list.
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().ends_with(".pavu-part")) names.push_back(entry.path().filename().string());
  return names;
}

// Every file the backtest writes, under a name that is a folder and with its final rename refused: the
// backtest fails naming the file, what stood there is as it was, and no partial file is left.
TEST_F(PavuBacktest, AnOutputThatCannotBeRenamedIntoPlaceFailsNamingIt) {
  const std::string earlier = "an earlier file\n";
  // refused-rename takes the command to run as its words, so the backtest is spelled out with its
  // full path and handed over where a tool's options would stand.
  const std::string backtest = "'" + std::string(PAVU_BIN_DIR) + "/pavu-backtest' --data data --seed 1 ";
  for (const char* option : {"--csv", "--json", "--chart", "--fit"}) {
    // option + 1 skips the first hyphen: "--csv" gives the name "out-csv".
    const std::string name = std::string("out") + (option + 1);
    SCOPED_TRACE(name);
    const fs::path at = folder_.path() / name;

    // The folder at the output's name is not empty, and its content must survive the refusal.
    fs::create_directories(at / "kept");
    Outcome folder = run_tool(folder_.path(), "pavu-backtest", std::string("--data data --seed 1 ") + option + " " + name);
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "pavu-backtest: " + name + ": Is a directory\n");
    EXPECT_EQ(folder.out, "") << "refused before the backtest";
    EXPECT_TRUE(fs::is_directory(at / "kept"));
    fs::remove_all(at);

    std::ofstream(at, std::ios::binary) << earlier;
    Outcome refused = run_tool(folder_.path(), "refused-rename", backtest + option + " " + name);
    // 77 is the helper's own status for a machine where it cannot install its filter. It is ruled
    // out first, so that it is not taken for a failure of the backtest.
    ASSERT_NE(refused.status, 77) << refused.err;
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "pavu-backtest: " + name + ": Input/output error\n");
    // The new content was complete when the rename failed, so the old file must still be there in
    // full, and the partial file must be gone.
    EXPECT_EQ(read_file(at), earlier);
    EXPECT_EQ(partial_files_in(folder_.path()), std::vector<std::string>{});
    fs::remove(at);
  }
}

// Standard output that cannot be written: on a full disk one message and exit 1; a closed pipe ends the
// backtest by SIGPIPE. Either way the named files are as they were and no partial file is left.
TEST_F(PavuBacktest, StandardOutputThatCannotBeWrittenLeavesTheNamedFiles) {
  const std::string earlier = "an earlier file\n";
  const char* names[] = {"rows.csv", "rows.json", "chart.svg", "model.json"};
  for (const char* name : names) std::ofstream(folder_.path() / name, std::ios::binary) << earlier;
  // All four outputs are asked for in one run, so the failure of standard output has to hold back
  // each of them.
  const std::string words = "--data data --seed 1 --csv rows.csv --json rows.json --chart chart.svg --fit model.json";

  // exec puts the tool in the place of the shell. The wait status is then the tool's own, and a
  // death by SIGPIPE shows as a signal, not as an exit status made up by the shell.
  const std::string tool = "cd '" + folder_.path().string() + "' && exec '" + std::string(PAVU_BIN_DIR) + "/pavu-backtest' ";
  // Writing to /dev/full fails with "No space left on device", which stands in for a full disk.
  const int full = std::system((tool + words + " >/dev/full 2>err.txt").c_str());
  EXPECT_TRUE(WIFEXITED(full) && WEXITSTATUS(full) == 1) << "wait status " << full;
  EXPECT_EQ(read_file(folder_.path() / "err.txt"), "pavu-backtest: standard output: No space left on device\n");
  for (int round = 0; round < 3; ++round) {
    const int status = test::status_with_closed_output(tool + words);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "wait status " << status;
  }
  for (const char* name : names) EXPECT_EQ(read_file(folder_.path() / name), earlier) << name;
  // The partial files go just after the process has ended.
  for (int wait = 0; wait < 500 && !partial_files_in(folder_.path()).empty(); ++wait) usleep(10000);
  EXPECT_EQ(partial_files_in(folder_.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace pavu
