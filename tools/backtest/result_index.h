// Where the results of predicted days come from: the horse-record file of a later meeting day holds, in
// the past-race blocks of its runners, the course number, date and finishing position of the races
// those horses ran before. The index keeps, for every horse name and meeting day that matter, the one
// result block found for it; the horse records themselves are read day by day and never kept.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// Whether two 18-byte texts (a horse name, a block's result bytes) are the same: in three loads each,
// where a library compare is a call.
bool same_18_bytes(const char* a, const char* b);

enum class Finding {
  finished,        // a finishing position was found
  did_not_finish,  // the block says the horse did not finish (status 1 or more, or no position)
  not_found,       // no later horse record holds the race
  ambiguous,       // the name stands for more than one horse that day: counted as not found
};

struct RunnerResult {
  Finding finding = Finding::not_found;
  int position = 0;  // when finished
  int win_odds = 0;  // in tenths, when the block holds them (an imported day's); 0 when not known
};

class ResultIndex {
 public:
  // Only blocks of wanted days are kept.
  void want_day(DayKey day);

  // Takes the past-race blocks of one horse-record line. The same race seen again in a later record of
  // the same horse is one result; a second, different block for the same name and day makes the name
  // ambiguous for that day.
  void add_line(std::string_view line);

  // A name found on more than one line of a day's own horse-record file belongs to several runners of
  // that day, so none of its results can be told apart.
  void mark_shared_name(std::string_view horse_name, DayKey day);

  RunnerResult find(std::string_view horse_name, DayKey day) const;
  // find for each name, into results (runner i at index i - 1).
  void find_all(std::span<const std::string> horse_names, DayKey day, std::span<RunnerResult> results) const;

  std::size_t size() const { return size_; }

 private:
  struct Key {
    std::array<char, 18> name{};
    DayKey day = 0;
  };
  // The block's fields that tell one race's result from another's: distance, track code, runners,
  // finishing position, status, finishing time, weight carried and popularity order, as their bytes.
  using ResultBytes = std::array<char, 18>;
  // The win odds of the race, in the block's bytes that the prediction does not read.
  using OddsBytes = std::array<char, 5>;
  struct Entry {
    Key key;
    ResultBytes result{};
    OddsBytes odds{};
    bool ambiguous = false;
  };
  // A place of the table: which entry (from 1; 0 is an empty place) and the high bits of its key's hash.
  struct Slot {
    std::uint32_t entry = 0;
    std::uint32_t tag = 0;
  };
  static constexpr std::size_t kChunkBits = 12;  // entries are kept in chunks of 4,096

  static Key key_of(std::string_view horse_name, DayKey day);
  static std::uint64_t hash_of(const Key& key);
  static bool same_key(const Key& a, const Key& b);
  Entry& entry(std::uint32_t number) { return chunks_[(number - 1) >> kChunkBits][(number - 1) & ((1u << kChunkBits) - 1)]; }
  const Entry& entry(std::uint32_t number) const {
    return chunks_[(number - 1) >> kChunkBits][(number - 1) & ((1u << kChunkBits) - 1)];
  }
  // The entry of `key`, whose hash is `hash`, added when new (then *added is true).
  Entry& slot_of(const Key& key, std::uint64_t hash, bool* added);
  // Hints that the place of a hash, and the entry at that place, are wanted soon.
  void prefetch_place(std::uint64_t hash) const;
  void prefetch_entry(std::uint64_t hash) const;
  const Entry* find_entry(const Key& key) const;
  void grow();

  // One bit per day key (at most 10,999,999): whether the day's blocks are kept.
  std::vector<std::uint64_t> wanted_;
  // Open addressing with linear probing over a power-of-two table of small places, the entries
  // themselves in fixed chunks that never move: a look-up touches a place and its entry instead of a
  // chain of separately allocated nodes, and growing copies only the places.
  std::vector<Slot> slots_;
  std::vector<std::vector<Entry>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace pavu::backtest
