#include "tools/backtest/result_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "common/lenient_number.h"
#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/sjis.h"
#include "common/splitmix64.h"
#include "predictor/race/record_layout.h"
#include "tools/sample/jra_layout.h"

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
// Where a block holds the win odds of its race, from the block's first byte.
constexpr std::size_t kOddsAt = sample::past_race::kWinOdds.pos - sample::horse_record::kFirstBlock;
static_assert(kOddsAt + sample::past_race::kWinOdds.width <= kBlockBytesRead, "the odds lie in the bytes read of a block");

// The result bytes of a block, known to lie within the line, in the order of kResultFields: field by
// field with lengths known here, so that each copy is a move or two rather than a call.
template <std::size_t... F>
void copy_result_fields(const char* block, char* result, std::index_sequence<F...>) {
  std::size_t at = 0;
  ((std::memcpy(result + at, block + kResultFields[F].pos - 1, kResultFields[F].len), at += kResultFields[F].len), ...);
}

// A whole number read leniently from a field, or -1 when the field holds none.
int whole_number(std::string_view field) {
  double value = read_number(field);
  if (value < 0 || value > 1e6 || value != std::floor(value)) return -1;
  return static_cast<int>(value);
}

template <class Result>
void copy_result_bytes(const char* block, Result& result) {
  copy_result_fields(block, result.data(), std::make_index_sequence<std::size(kResultFields)>{});
}

std::size_t block_start(int block) {
  return horse_record_field::kFirstPastRaceBlock +
         horse_record_field::kPastRaceBlockLength * static_cast<std::size_t>(block - 1);
}

}  // namespace

bool same_18_bytes(const char* a, const char* b) {
  std::uint64_t a0, a1, b0, b1;
  std::uint16_t a2, b2;
  std::memcpy(&a0, a, 8);
  std::memcpy(&b0, b, 8);
  std::memcpy(&a1, a + 8, 8);
  std::memcpy(&b1, b + 8, 8);
  std::memcpy(&a2, a + 16, 2);
  std::memcpy(&b2, b + 16, 2);
  return ((a0 ^ b0) | (a1 ^ b1) | static_cast<std::uint64_t>(a2 ^ b2)) == 0;
}

std::optional<DayKey> day_key_of_code(std::string_view code) {
  if (code.size() != 7 || !is_accepted_meeting_code(code)) return std::nullopt;
  const Racecourse* course = racecourse_by_digit(code[6]);
  if (!course) return std::nullopt;
  int year = (code[0] - '0') * 10 + (code[1] - '0');
  int month_day = ((code[2] - '0') * 10 + (code[3] - '0')) * 100 + (code[4] - '0') * 10 + (code[5] - '0');
  return static_cast<DayKey>(course->course_number * 1000000 + year * 10000 + month_day);
}

namespace {

// whole_number for the short fields of a day key: plain digits after any blanks are read here, as
// read_number itself reads them, without the double; anything else goes to whole_number.
int short_whole_number(std::string_view field) {
  int value = 0;
  bool digits = false;
  for (char c : field) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      digits = true;
    } else if (digits || !is_number_blank(c)) {
      return whole_number(field);
    }
  }
  return value;
}

// The day key of block `block`, known to lie within the line up to its last field read.
std::optional<DayKey> day_key_of_whole_block(const char* block) {
  auto field = [&](ByteField f) { return std::string_view(block + f.pos - 1, f.len); };
  // Most blocks hold the three fields as digits only, which are read here at once.
  auto digits = [](std::string_view f, int& value) {
    value = 0;
    for (char c : f) {
      if (static_cast<unsigned>(c - '0') > 9) return false;
      value = value * 10 + (c - '0');
    }
    return true;
  };
  int course, year, month_day;
  if (!digits(field(past_race_field::kCourseNumber), course) || !digits(field(past_race_field::kYear), year) ||
      !digits(field(past_race_field::kMonthDay), month_day)) {
    course = short_whole_number(field(past_race_field::kCourseNumber));
    year = short_whole_number(field(past_race_field::kYear));
    month_day = short_whole_number(field(past_race_field::kMonthDay));
  }
  int month = month_day / 100, day = month_day % 100;
  if (course < 1 || course > 10 || year < 0 || year > 99 || month < 1 || month > 12 || day < 1 || day > 31)
    return std::nullopt;
  return static_cast<DayKey>(course * 1000000 + year * 10000 + month_day);
}

}  // namespace

std::optional<DayKey> day_key_of_block(std::string_view line, int block) {
  if (line.size() < block_start(block) - 1 + kBlockBytesRead) return std::nullopt;
  return day_key_of_whole_block(line.data() + block_start(block) - 1);
}

namespace {
constexpr DayKey kLastDayKey = 10999999;  // course 10, year 99, month and day 9999
}

void ResultIndex::want_day(DayKey day) {
  if (day > kLastDayKey) return;  // no block's day key is ever beyond it
  if (wanted_.empty()) wanted_.assign(kLastDayKey / 64 + 1, 0);
  wanted_[day / 64] |= std::uint64_t{1} << (day % 64);
}

bool ResultIndex::same_key(const Key& a, const Key& b) {
  return a.day == b.day && same_18_bytes(a.name.data(), b.name.data());
}

std::uint64_t ResultIndex::hash_of(const Key& key) {
  // The name's bytes as words and the day, each folded into the hash by SplitMix64's mixing step.
  std::uint64_t a, b;
  std::uint16_t c;
  std::memcpy(&a, key.name.data(), 8);
  std::memcpy(&b, key.name.data() + 8, 8);
  std::memcpy(&c, key.name.data() + 16, 2);
  const std::uint64_t h = splitmix64_mix(a + kSplitMix64Step);
  return splitmix64_mix(splitmix64_mix(h ^ b) ^ (std::uint64_t{c} << 32 | key.day));
}

void ResultIndex::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == 0) continue;
    std::size_t at = hash_of(entry(slot.entry).key) & mask;
    while (slots_[at].entry != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void ResultIndex::prefetch_place(std::uint64_t hash) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

void ResultIndex::prefetch_entry(std::uint64_t hash) const {
  if (slots_.empty()) return;
  const Slot& slot = slots_[hash & (slots_.size() - 1)];
  if (slot.entry != 0) __builtin_prefetch(&entry(slot.entry));
}

ResultIndex::Entry& ResultIndex::slot_of(const Key& key, std::uint64_t hash, bool* added) {
  // Kept at most three quarters full, so that probes stay short.
  if ((size_ + 1) * 4 > slots_.size() * 3) grow();
  const std::size_t mask = slots_.size() - 1;
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  std::size_t at = hash & mask;
  for (; slots_[at].entry != 0; at = (at + 1) & mask) {
    if (slots_[at].tag == tag && same_key(entry(slots_[at].entry).key, key)) {
      *added = false;
      return entry(slots_[at].entry);
    }
  }
  if (size_ % (std::size_t{1} << kChunkBits) == 0) chunks_.emplace_back().reserve(std::size_t{1} << kChunkBits);
  chunks_.back().push_back(Entry{key, {}, {}, false});
  ++size_;
  slots_[at] = {static_cast<std::uint32_t>(size_), tag};
  *added = true;
  return chunks_.back().back();
}

const ResultIndex::Entry* ResultIndex::find_entry(const Key& key) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t hash = hash_of(key);
  const auto tag = static_cast<std::uint32_t>(hash >> 32);
  for (std::size_t at = hash & mask; slots_[at].entry != 0; at = (at + 1) & mask)
    if (slots_[at].tag == tag && same_key(entry(slots_[at].entry).key, key)) return &entry(slots_[at].entry);
  return nullptr;
}

ResultIndex::Key ResultIndex::key_of(std::string_view horse_name, DayKey day) {
  Key key;
  std::memcpy(key.name.data(), horse_name.data(), std::min(horse_name.size(), key.name.size()));
  key.day = day;
  return key;
}

void ResultIndex::add_line(std::string_view line) {
  if (wanted_.empty()) return;
  const std::string_view name = cut_field(line, horse_record_field::kHorseName);
  // The blocks of wanted days are taken in batches: the table's places of a batch are fetched from
  // memory together before any is used, so that their waits overlap instead of following each other.
  constexpr std::size_t kBatch = 8;
  struct Block {
    Key key;
    std::uint64_t hash;
    ResultBytes result;
    OddsBytes odds;
  };
  std::array<Block, kBatch> batch;
  std::size_t count = 0;
  auto take_batch = [&] {
    for (std::size_t b = 0; b < count; ++b) prefetch_place(batch[b].hash);
    for (std::size_t b = 0; b < count; ++b) prefetch_entry(batch[b].hash);
    for (std::size_t b = 0; b < count; ++b) {
      bool added = false;
      Entry& kept = slot_of(batch[b].key, batch[b].hash, &added);
      if (added) {
        kept.result = batch[b].result;
        kept.odds = batch[b].odds;
      }
      else if (!same_18_bytes(kept.result.data(), batch[b].result.data())) kept.ambiguous = true;
    }
    count = 0;
  };
  // Blocks that the line holds up to their last field read; a block cut short holds no day key.
  for (std::size_t start = block_start(1) - 1; start + kBlockBytesRead <= line.size();
       start += horse_record_field::kPastRaceBlockLength) {
    const char* bytes = line.data() + start;
    std::optional<DayKey> day = day_key_of_whole_block(bytes);
    if (!day || *day > kLastDayKey || !(wanted_[*day / 64] >> (*day % 64) & 1)) continue;
    Block& block = batch[count++];
    block.key = key_of(name, *day);
    block.hash = hash_of(block.key);
    copy_result_bytes(bytes, block.result);
    std::memcpy(block.odds.data(), bytes + kOddsAt, block.odds.size());
    if (count == kBatch) take_batch();
  }
  take_batch();
}

void ResultIndex::mark_shared_name(std::string_view horse_name, DayKey day) {
  bool added = false;
  const Key key = key_of(horse_name, day);
  slot_of(key, hash_of(key), &added).ambiguous = true;
}

void ResultIndex::find_all(std::span<const std::string> horse_names, DayKey day, std::span<RunnerResult> results) const {
  // The table's places of all the names are fetched from memory together, as add_line does.
  for (const std::string& name : horse_names) prefetch_place(hash_of(key_of(name, day)));
  for (const std::string& name : horse_names) prefetch_entry(hash_of(key_of(name, day)));
  for (std::size_t i = 0; i < horse_names.size() && i < results.size(); ++i) results[i] = find(horse_names[i], day);
}

RunnerResult ResultIndex::find(std::string_view horse_name, DayKey day) const {
  const Entry* entry = find_entry(key_of(horse_name, day));
  if (!entry) return {Finding::not_found, 0, 0};
  if (entry->ambiguous) return {Finding::ambiguous, 0, 0};
  const ResultBytes& result = entry->result;
  // The same reading as the predictor's: a status of 1 or more means the block does not count.
  double status = read_number(std::string_view(result.data() + kStatusAt, 1));
  int position = whole_number(std::string_view(result.data() + kPositionAt, 2));
  const int odds = std::max(0, whole_number(std::string_view(entry->odds.data(), entry->odds.size())));
  if (status >= 1 || position < 1) return {Finding::did_not_finish, 0, odds};
  return {Finding::finished, position, odds};
}

}  // namespace pavu::backtest
