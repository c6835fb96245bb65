// A whole prediction run over arbitrary race-card and horse-record bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/data_file_names.h"
#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "finding.h"
#include "fuzz_targets.h"
#include "output_layout.h"
#include "predictor/race/run_environment.h"
#include "predictor/scoring/prediction.h"
#include "scratch_folder.h"
#include "tests/support/temp_folder.h"

namespace pavu::fuzz {

namespace {

// The meeting day a selector byte stands for: the ten racecourses, a day text whose first two characters
// name no racecourse, and an empty day text.
std::string meeting_day(std::uint8_t selector) {
  static const std::string rest = sjis("96年12月15日");
  static const std::string no_course = sjis("ＸＸ") + rest;
  int choice = selector % 12;
  if (choice < 10) return racecourses()[static_cast<std::size_t>(choice)].name + rest;
  return choice == 10 ? no_course : std::string();
}

std::string file_content(const std::string& sjis_path) {
  return test::read_file(os_path(sjis_path));
}

void remove_file(const std::string& sjis_path) {
  std::error_code ec;
  std::filesystem::remove(os_path(sjis_path), ec);
}

}  // namespace

int fuzz_race_run(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string& data_folder = scratch_folder("data");
  static const std::string& output_folder = scratch_folder("output");

  const std::string day = meeting_day(data[0]);
  std::string_view files(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t split = files.find(kHorseRecordSeparator);

  const std::string code = meeting_code_of_day_text(day);
  const std::string card_path = data_folder + race_card_file_name(code);
  const std::string horse_path = data_folder + horse_record_file_name(code);
  write_text_file(card_path, files.substr(0, split));
  if (split == std::string_view::npos)
    remove_file(horse_path);
  else
    write_text_file(horse_path, files.substr(split + kHorseRecordSeparator.size()));

  // The report file only grows; each input starts from none.
  const std::string betting_path = output_folder + "K" + code + ".003";
  const std::string report_path = output_folder + "S" + code + ".SHO";
  remove_file(betting_path);
  remove_file(report_path);

  MemoryRunEnvironment env(data_folder, output_folder, day);
  int predicted = 0;
  try {
    predicted = run_prediction(env, 1996u);
  } catch (const FileError&) {
    return 0;  // a missing or short data file, or lines that cannot be read, stop the run: expected
  }

  expect(env.result_visible() && !env.operations().empty() && env.operations().back() == "reveal result",
         "the run ended without revealing the results");
  // A day without a predicted race leaves no betting file of a bare header and no report.
  if (predicted == 0) {
    expect(!std::filesystem::exists(os_path(betting_path)) && file_content(report_path).empty(),
           "a day without a predicted race left output files");
    return 0;
  }
  RunOutput output{file_content(betting_path), env.betting_text(), file_content(report_path), env.report_text()};
  std::vector<std::string> problems = layout_problems(output);
  if (!problems.empty()) {
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    report_finding(all);
  }
  return 0;
}

}  // namespace pavu::fuzz
