// The fixed-position layouts the run reads: the race-card line, the horse-record line with its
// past-race blocks, and the race summary made of a race-card line. Every field is a ByteField, its
// position counted from 1: from the first byte of the line or summary, and for the fields of a past-race
// block from the first byte of the block.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/sjis.h"

namespace pavu {

namespace race_card_field {
inline constexpr ByteField kYear{3, 2};
inline constexpr ByteField kMeetingNumber{5, 1};
inline constexpr ByteField kDayNumber{6, 1};
inline constexpr ByteField kMonthDay{9, 4};
inline constexpr ByteField kHour{14, 2};
inline constexpr ByteField kMinute{16, 2};
inline constexpr ByteField kRaceName{18, 60};
inline constexpr ByteField kBreedAndAge{81, 2};
inline constexpr ByteField kClassCodes{87, 12};  // four three-byte class codes
inline constexpr ByteField kDistance{99, 4};
inline constexpr ByteField kTrack{103, 2};
inline constexpr ByteField kRunners{106, 2};
}  // namespace race_card_field

namespace horse_record_field {
inline constexpr ByteField kHorseName{10, 18};
inline constexpr ByteField kExclusionCode{166, 1};
// Four groups of four three-byte start counts; their sum is the runner's recorded starts.
inline constexpr ByteField kCountGroups[4] = {{362, 12}, {374, 12}, {386, 12}, {398, 12}};
inline constexpr std::size_t kCountsPerGroup = 4, kCountLength = 3;
// Past-race block 1 (the horse's most recent race) starts at byte 638; each block is 136 bytes.
inline constexpr std::size_t kFirstPastRaceBlock = 638;
inline constexpr std::size_t kPastRaceBlockLength = 136;
}  // namespace horse_record_field

namespace past_race_field {
inline constexpr ByteField kCourseNumber{1, 2};
inline constexpr ByteField kYear{3, 2};
inline constexpr ByteField kMonthDay{11, 4};
inline constexpr ByteField kDistance{18, 2};  // hundreds of metres
inline constexpr ByteField kTrackCode{22, 2};
// The going code and the runner count overlap in one byte; both are read as two-byte numbers.
inline constexpr ByteField kGoingCode{32, 2};
inline constexpr ByteField kRunners{33, 2};
inline constexpr ByteField kFinishingPosition{76, 2};
inline constexpr ByteField kStatus{80, 1};
inline constexpr ByteField kFinishingTime{81, 4};
inline constexpr ByteField kWeightCarried{85, 3};
inline constexpr ByteField kPopularityOrder{121, 2};  // the block's last field the run reads
}  // namespace past_race_field

// Field f of past-race block `block` (from 1) of a horse-record line; cut to what is there.
inline std::string_view cut_block_field(std::string_view line, int block, ByteField f) {
  const std::size_t block_start = horse_record_field::kFirstPastRaceBlock +
                                  horse_record_field::kPastRaceBlockLength * static_cast<std::size_t>(block - 1);
  return cut_bytes(line, block_start + f.pos - 1, f.len);
}

// The bytes of past-race block `block` (from 1) of a horse-record line, cut to what is there. Every field
// of the block cut from them is the field cut_block_field cuts from the line.
inline std::string_view cut_past_race_block(std::string_view line, int block) {
  const std::size_t block_start = horse_record_field::kFirstPastRaceBlock +
                                  horse_record_field::kPastRaceBlockLength * static_cast<std::size_t>(block - 1);
  return cut_bytes(line, block_start, horse_record_field::kPastRaceBlockLength);
}

// The bytes a block holds once every field the run reads lies inside it: up to the end of the popularity
// order. A block cut from a line that long needs no field cut to what is there.
inline constexpr std::size_t kPastRaceFieldsEnd =
    past_race_field::kPopularityOrder.pos + past_race_field::kPopularityOrder.len - 1;
static_assert(kPastRaceFieldsEnd <= horse_record_field::kPastRaceBlockLength);

inline constexpr std::size_t kRaceSummaryLength = 113;

namespace summary_field {
inline constexpr ByteField kCourseName{1, 4};
inline constexpr ByteField kYear{5, 2};
inline constexpr ByteField kMeetingNumber{7, 1};
inline constexpr ByteField kDayNumber{8, 1};
inline constexpr ByteField kMonthDay{9, 4};
inline constexpr ByteField kMonth{9, 2};
inline constexpr ByteField kDay{11, 2};
inline constexpr ByteField kStartTime{13, 5};  // HH:MM
inline constexpr ByteField kTrack{18, 4};
inline constexpr ByteField kBreedAndAge{22, 18};
inline constexpr ByteField kRaceClass{40, 8};
inline constexpr ByteField kRunners{48, 2};
inline constexpr ByteField kDistance{50, 4};
inline constexpr ByteField kRaceName{54, 60};
}  // namespace summary_field

}  // namespace pavu
