// A season's meeting days as the race tables of today's sites write them, for pavu-import: the results
// of every day but the last (one row per runner per race, with the runs the horses brought into the
// season as rows of races of their own), the entries of the last day, and the win and quinella payouts
// of every race. Each table in UTF-8 and in code page 932; win odds are made from the popularity order.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/whole_file.h"
#include "tools/sample/sample_generator.h"

namespace pavu::sample {

class SampleTables {
 public:
  // Creates the folder when missing and the tables' partial files in it. Throws FileError.
  explicit SampleTables(const std::string& sjis_folder);
  // Takes the next day of a season (its runners filled).
  void add_day(const MeetingDayFiles& day);
  // Writes the last day as the entries and renames every table into place. Throws FileError.
  void commit();

  // The win odds, in tenths, of the runner of popularity order `popularity` among `runners`.
  static int win_odds(int popularity, int runners);

 private:
  struct Table {
    WholeFile utf8, cp932;
    Table(const std::string& folder, const std::string& stem);
    void write(const std::string& sjis_rows);
  };
  void write_day(const MeetingDayFiles& day, bool as_entries);
  std::string before_season_rows(const MeetingDayFiles& day);

  Table results_, entries_, payouts_;
  std::optional<MeetingDayFiles> held_;
  // The next race number of the races made for the runs horses brought along, by date and course.
  std::map<std::pair<int, int>, int> next_race_;
};

}  // namespace pavu::sample
