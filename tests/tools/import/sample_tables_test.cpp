// pavu-sample --tables writes a season as race tables; imported again they give days on which pavu-run
// prints what it prints on the sampled files. Two kinds of race the tables cannot carry are left out of
// the comparison: a runner with an exclusion code (a table says 除外, and the importer leaves the runner
// out instead of entering it) and a past race at a course number outside the racecourse table (a table
// names a track, and a track outside the JRA stands in no horse record). Nor can a table tell the
// track codes of steeplechases apart (障3000 is track code 51): days whose horse records hold a
// steeplechase of another code are left out too.
#include "tools/sample/sample_tables.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "common/lenient_number.h"
#include "common/sjis.h"
#include "tests/support/temp_folder.h"
#include "tools/import/import_command.h"

namespace pavu::import {
namespace {

namespace fs = std::filesystem;
using sample::MeetingDayFiles;
using sample::Rejection;

// Whether a day's horse records hold a steeplechase of a track code other than 51.
bool holds_other_steeplechase(const std::string& horse_records) {
  std::size_t start = 0;
  while (start < horse_records.size()) {
    const std::size_t end = horse_records.find("\r\n", start);
    const std::string_view line(horse_records.data() + start, end - start);
    for (std::size_t block = 638; block + 23 <= line.size(); block += 136) {
      const double track = read_number(line.substr(block + 20, 2));
      if (track > 51 && track < 60) return true;
    }
    start = end + 2;
  }
  return false;
}

// The first line where two printed texts differ, for a short failure message.
std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t line = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
  return a.substr(line, a.find('\n', at) - line) + "\n" + b.substr(line, b.find('\n', at) - line);
}

std::string pavu_run(const fs::path& data, const fs::path& out, const std::string& code) {
  fs::create_directories(out);
  const fs::path printed = out / "printed.txt";
  const std::string command = "'" + std::string(PAVU_BIN_DIR) + "/pavu-run' --data '" + data.string() + "/' --out '" +
                              out.string() + "/' --seed 7 " + code + " >'" + printed.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  return test::read_file(printed);
}

TEST(SampleTables, ImportedSeasonPrintsWhatTheSampledDaysPrint) {
  test::TempFolder folder;
  sample::SampleOptions options;
  options.season = true;
  options.days = 24;
  options.course_digits = "56";
  options.seed = 3;
  std::map<std::string, bool> carried;  // by meeting code: whether the tables carry the whole day
  {
    sample::SampleTables tables(folder.prefix() + "tables");
    sample::write_meeting_days(options, folder.prefix() + "sampled", [&](const MeetingDayFiles& day) {
      tables.add_day(day);
      carried[day.meeting_code] = std::none_of(day.rejections.begin(), day.rejections.end(), [](Rejection r) {
        return r == Rejection::excluded_runner || r == Rejection::course_out_of_range;
      }) && !holds_other_steeplechase(day.horse_records);
    });
    tables.commit();
  }
  // The results in UTF-8 and the entries in code page 932, each told apart by its bytes.
  const std::string data = (folder / "imported").string();
  const std::string words[] = {"--season", "--data", data, (folder / "tables" / "results.csv").string(),
                               (folder / "tables" / "entries-cp932.csv").string()};
  std::ostringstream out, err;
  ASSERT_EQ(run_import(std::vector<std::string_view>(std::begin(words), std::end(words)), out, err), 0) << err.str();

  // The days of the season and no other: the runs horses brought along are races of a single runner,
  // whose days are kept as history only.
  std::set<std::string> imported_days, sampled_days;
  for (const auto& entry : fs::directory_iterator(folder / "imported"))
    if (entry.path().extension() == ".JRA") imported_days.insert(entry.path().filename().string());
  for (const auto& entry : fs::directory_iterator(folder / "sampled")) sampled_days.insert(entry.path().filename().string());
  EXPECT_EQ(imported_days, sampled_days);

  int compared = 0;
  for (const auto& [code, whole] : carried) {
    if (!whole) continue;
    ++compared;
    const std::string imported = pavu_run(folder / "imported", folder / "out-imported", code);
    const std::string sampled = pavu_run(folder / "sampled", folder / "out-sampled", code);
    EXPECT_TRUE(imported == sampled) << code << ":\n" << first_difference(imported, sampled);
  }
  EXPECT_GT(compared, 4) << "many days hold none of the races the tables cannot carry";
}

TEST(SampleTables, WinOddsFallWithThePopularityOrder) {
  for (int runners : {5, 12, 18}) {
    EXPECT_GE(sample::SampleTables::win_odds(1, runners), 10);
    for (int k = 2; k <= runners; ++k)
      EXPECT_GT(sample::SampleTables::win_odds(k, runners), sample::SampleTables::win_odds(k - 1, runners)) << k;
  }
}

}  // namespace
}  // namespace pavu::import
