// A small meeting day for the window tests, laid out as the converter files it: a race-card file of
// three races (two that can be predicted and one with too few runners) and the horse-record lines of
// their runners, in a scratch folder with a configuration file pointing at it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

namespace pavu::test {

// A race-card line: course code, date, start time, distance, track code and runner count at their
// bytes.
std::string race_card_line(int distance, std::string_view track_code, int runners);

// A horse-record line with the name at bytes 10-27, a few recorded starts and five usable past races at
// 東京 with finishing times spread by `pace` tenths of a second.
std::string horse_record_line(std::string_view sjis_name, int pace);

// The lines of the fixture day: races 1 and 3 predicted, race 2 (three runners) rejected.
std::vector<std::string> fixture_race_cards();
std::vector<std::string> fixture_horse_records();

// A scratch folder (temp_folder.h, removed at the end) with data/ and out/ below it and PAVU.CFG naming
// them.
class ScratchDay {
 public:
  explicit ScratchDay(std::string_view test_name);
  ScratchDay(const ScratchDay&) = delete;
  ScratchDay& operator=(const ScratchDay&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // The folder texts as the configuration file holds them: plain prefixes ending in "/".
  std::string data_folder() const { return (root_ / "data").string() + "/"; }
  std::string output_folder() const { return (root_ / "out").string() + "/"; }

  // Writes lines (CR LF after each) to a file of the data folder.
  void write_data_file(std::string_view name, const std::vector<std::string>& lines) const;
  // Files the fixture day under the meeting code, e.g. 9612155 (both files, or only the race cards).
  void file_fixture_day(std::string_view meeting_code, bool with_horse_records = true) const;
  void write_config(std::string_view text) const;
  // The whole content of a file below the root, empty when it is missing.
  std::string read(const std::filesystem::path& relative) const;

 private:
  TempFolder folder_;
  std::filesystem::path root_;
};

}  // namespace pavu::test
