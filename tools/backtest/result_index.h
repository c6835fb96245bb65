// Where the results of predicted days come from: the horse-record file of a later meeting day holds, in
// the past-race blocks of its runners, the course number, date and finishing position of the races
// those horses ran before. The index keeps, for every horse name and meeting day that matter, the one
// result block found for it; the horse records themselves are read day by day and never kept.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace pavu::backtest {

// A meeting day as past-race blocks name it: course number × 1,000,000 + two-digit year × 10,000 +
// month and day (MMDD); 東京 on 96-12-15 is 5961215.
using DayKey = std::uint32_t;

// The day key of an accepted meeting code (9612155 → 5961215); empty for any other text.
std::optional<DayKey> day_key_of_code(std::string_view meeting_code);

// The day key of past-race block `block` (from 1) of a horse-record line; empty when the line ends
// before the block's last field that the index reads, or its course number, year or month and day are
// not plain numbers naming a racecourse and a date.
std::optional<DayKey> day_key_of_block(std::string_view line, int block);

enum class Finding {
  finished,        // a finishing position was found
  did_not_finish,  // the block says the horse did not finish (status 1 or more, or no position)
  not_found,       // no later horse record holds the race
  ambiguous,       // the name stands for more than one horse that day: counted as not found
};

struct RunnerResult {
  Finding finding = Finding::not_found;
  int position = 0;  // when finished
};

class ResultIndex {
 public:
  // Only blocks of wanted days are kept.
  void want_day(DayKey day) { wanted_.insert(day); }

  // Takes the past-race blocks of one horse-record line. The same race seen again in a later record of
  // the same horse is one result; a second, different block for the same name and day makes the name
  // ambiguous for that day.
  void add_line(std::string_view line);

  // A name found on more than one line of a day's own horse-record file belongs to several runners of
  // that day, so none of its results can be told apart.
  void mark_shared_name(std::string_view horse_name, DayKey day);

  RunnerResult find(std::string_view horse_name, DayKey day) const;

  std::size_t size() const { return entries_.size(); }

 private:
  struct Key {
    std::array<char, 18> name{};
    DayKey day = 0;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  // The block's fields that tell one race's result from another's: distance, track code, runners,
  // finishing position, status, finishing time, weight carried and popularity order, as their bytes.
  using ResultBytes = std::array<char, 18>;
  struct Entry {
    ResultBytes result{};
    bool ambiguous = false;
  };

  static Key key_of(std::string_view horse_name, DayKey day);

  std::unordered_set<DayKey> wanted_;
  std::unordered_map<Key, Entry, KeyHash> entries_;
};

}  // namespace pavu::backtest
