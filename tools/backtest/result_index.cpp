#include "tools/backtest/result_index.h"

#include <cmath>
#include <cstring>

#include "common/lenient_number.h"
#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/sjis.h"
#include "predictor/race/record_layout.h"

namespace pavu::backtest {

namespace {

// The fields that tell one race's result from another's, in the order their bytes are kept.
constexpr ByteField kResultFields[] = {
    past_race_field::kDistance,       past_race_field::kTrackCode,     past_race_field::kRunners,
    past_race_field::kFinishingPosition, past_race_field::kStatus,     past_race_field::kFinishingTime,
    past_race_field::kWeightCarried,  past_race_field::kPopularityOrder,
};
// Bytes of a block up to the last field read.
constexpr std::size_t kBlockBytesRead = past_race_field::kPopularityOrder.pos - 1 + past_race_field::kPopularityOrder.len;

// Where a field of kResultFields lies in the result bytes: after the fields before it.
constexpr std::size_t result_offset(ByteField field) {
  std::size_t at = 0;
  for (ByteField f : kResultFields) {
    if (f.pos == field.pos) break;
    at += f.len;
  }
  return at;
}
constexpr std::size_t kPositionAt = result_offset(past_race_field::kFinishingPosition);
constexpr std::size_t kStatusAt = result_offset(past_race_field::kStatus);
constexpr std::size_t kResultLength = result_offset(past_race_field::kPopularityOrder) + past_race_field::kPopularityOrder.len;
static_assert(kResultLength == 18, "the result bytes of an index entry hold the result fields");

// A whole number read leniently from a field, or -1 when the field holds none.
int whole_number(std::string_view field) {
  double value = read_number(field);
  if (value < 0 || value > 1e6 || value != std::floor(value)) return -1;
  return static_cast<int>(value);
}

std::size_t block_start(int block) {
  return horse_record_field::kFirstPastRaceBlock +
         horse_record_field::kPastRaceBlockLength * static_cast<std::size_t>(block - 1);
}

}  // namespace

std::optional<DayKey> day_key_of_code(std::string_view code) {
  if (code.size() != 7 || !is_accepted_meeting_code(code)) return std::nullopt;
  const Racecourse* course = racecourse_by_digit(code[6]);
  if (!course) return std::nullopt;
  int year = (code[0] - '0') * 10 + (code[1] - '0');
  int month_day = ((code[2] - '0') * 10 + (code[3] - '0')) * 100 + (code[4] - '0') * 10 + (code[5] - '0');
  return static_cast<DayKey>(course->course_number * 1000000 + year * 10000 + month_day);
}

std::optional<DayKey> day_key_of_block(std::string_view line, int block) {
  if (line.size() < block_start(block) - 1 + kBlockBytesRead) return std::nullopt;
  int course = whole_number(cut_block_field(line, block, past_race_field::kCourseNumber));
  int year = whole_number(cut_block_field(line, block, past_race_field::kYear));
  int month_day = whole_number(cut_block_field(line, block, past_race_field::kMonthDay));
  int month = month_day / 100, day = month_day % 100;
  if (course < 1 || course > 10 || year < 0 || year > 99 || month < 1 || month > 12 || day < 1 || day > 31)
    return std::nullopt;
  return static_cast<DayKey>(course * 1000000 + year * 10000 + month_day);
}

std::size_t ResultIndex::KeyHash::operator()(const Key& key) const {
  // FNV-1a over the name bytes and the day.
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : key.name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((key.day >> shift) & 0xFF)) * 1099511628211ull;
  return static_cast<std::size_t>(hash);
}

ResultIndex::Key ResultIndex::key_of(std::string_view horse_name, DayKey day) {
  Key key;
  std::memcpy(key.name.data(), horse_name.data(), std::min(horse_name.size(), key.name.size()));
  key.day = day;
  return key;
}

void ResultIndex::add_line(std::string_view line) {
  const std::string_view name = cut_field(line, horse_record_field::kHorseName);
  for (int block = 1;; ++block) {
    if (line.size() < block_start(block)) break;
    std::optional<DayKey> day = day_key_of_block(line, block);
    if (!day || !wanted_.contains(*day)) continue;
    ResultBytes result{};
    std::size_t at = 0;
    for (ByteField field : kResultFields) {
      std::string_view bytes = cut_block_field(line, block, field);
      std::memcpy(result.data() + at, bytes.data(), bytes.size());
      at += field.len;
    }
    auto [entry, added] = entries_.try_emplace(key_of(name, *day));
    if (added) entry->second.result = result;
    else if (entry->second.result != result) entry->second.ambiguous = true;
  }
}

void ResultIndex::mark_shared_name(std::string_view horse_name, DayKey day) {
  entries_[key_of(horse_name, day)].ambiguous = true;
}

RunnerResult ResultIndex::find(std::string_view horse_name, DayKey day) const {
  auto entry = entries_.find(key_of(horse_name, day));
  if (entry == entries_.end()) return {Finding::not_found, 0};
  if (entry->second.ambiguous) return {Finding::ambiguous, 0};
  const ResultBytes& result = entry->second.result;
  // The same reading as the predictor's: a status of 1 or more means the block does not count.
  double status = read_number(std::string_view(result.data() + kStatusAt, 1));
  int position = whole_number(std::string_view(result.data() + kPositionAt, 2));
  if (status >= 1 || position < 1) return {Finding::did_not_finish, 0};
  return {Finding::finished, position};
}

}  // namespace pavu::backtest
