// The payouts of races, as a second race table gives them (pavu-backtest --payouts): one row per winning
// ticket with 日付, 競馬場, R (or a twelve-digit race id), 券種 (単勝 for a win, 馬連 for a quinella), 組番
// (3, or 3-7) and 払戻 (yen paid for 100 yen).
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace pavu::backtest {

struct RacePayouts {
  std::vector<std::pair<int, long>> wins;                     // horse number, yen per 100 yen
  std::vector<std::pair<std::pair<int, int>, long>> quinellas;  // lower horse number first
};

class PayoutTable {
 public:
  // Reads the table at the system name `os_name` (shown as `shown`). Throws FileError when it cannot be
  // read, std::runtime_error naming the file, the line and the column of the first row that cannot be.
  static PayoutTable read(const std::string& os_name, const std::string& shown);
  // The same over bytes in memory.
  static PayoutTable read_bytes(std::string_view bytes, const std::string& shown);

  // The payouts of a race: date YYYYMMDD, course number 1 to 10, race number; empty when none.
  const RacePayouts* find(int date, int course_number, int race_number) const;
  std::size_t races() const { return races_.size(); }

 private:
  std::map<std::tuple<int, int, int>, RacePayouts> races_;
};

}  // namespace pavu::backtest
