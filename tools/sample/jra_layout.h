// The layout of the two data files of a meeting day, as the sample writer fills them: the race-card line
// (one per race) and the horse-record line (one per runner) with its past-race blocks. Fields marked
// "not read" are not used by the predictor; they are filled so that the lines look like real ones.
// This is a statement of the layout of its own, apart from the one the predictor reads by
// (predictor/race/record_layout.h): the sample tests read generated days with the predictor, so a
// field misplaced in either layout shows as a disagreement instead of being copied into both.
#pragma once

#include <cstddef>

#include "tools/sample/fixed_record.h"

namespace pavu::sample {

namespace race_card {
inline constexpr std::size_t kLength = 107;
inline constexpr Field kCourseCode{"course code", 1, 2, Fill::zero};
inline constexpr Field kYear{"year", 3, 2, Fill::zero};
inline constexpr Field kMeetingNumber{"meeting number", 5, 1, Fill::zero};
inline constexpr Field kDayNumber{"day number", 6, 1, Fill::zero};
inline constexpr Field kRaceNumber{"race number (not read)", 7, 2, Fill::zero};
inline constexpr Field kMonthDay{"month and day", 9, 4, Fill::zero};
inline constexpr Field kStartHour{"start hour", 14, 2, Fill::zero};
inline constexpr Field kStartMinute{"start minute", 16, 2, Fill::zero};
inline constexpr Field kRaceName{"race name", 18, 60, Fill::text};
inline constexpr Field kBreedAndAge{"breed and age code", 81, 2, Fill::zero};
inline constexpr Field kClassCodes{"class codes", 87, 12, Fill::text};  // four codes of three characters
inline constexpr Field kDistance{"distance in metres", 99, 4, Fill::zero};
inline constexpr Field kTrackCode{"track code", 103, 2, Fill::zero};
inline constexpr Field kRunners{"number of runners", 106, 2, Fill::zero};
}  // namespace race_card

namespace horse_record {
inline constexpr std::size_t kFirstBlock = 638;
inline constexpr std::size_t kBlockLength = 136;
inline constexpr Field kRaceNumber{"race number (not read)", 1, 2, Fill::zero};
inline constexpr Field kHorseNumber{"horse number (not read)", 3, 2, Fill::zero};
inline constexpr Field kHorseName{"horse name", 10, 18, Fill::text};
inline constexpr Field kSex{"sex (not read)", 28, 2, Fill::text};
inline constexpr Field kAge{"age (not read)", 30, 2, Fill::zero};
inline constexpr Field kWeightToday{"weight carried today (not read)", 32, 3, Fill::zero};
inline constexpr Field kJockey{"jockey (not read)", 35, 8, Fill::text};
inline constexpr Field kExclusionCode{"exclusion code", 166, 1, Fill::zero};
// Four groups of four three-digit counts (first, second, third, unplaced); their sum is the horse's
// number of recorded starts.
inline constexpr Field kCountGroups{"count groups", 362, 48, Fill::text};
inline constexpr Field kCount{"count", 362, 3, Fill::zero};  // count k of group g at 362 + 12 g + 3 k
}  // namespace horse_record

// Offsets within one past-race block, given as positions of block 1; FixedRecord::shifted moves them to
// block k (136 × (k − 1) further on).
namespace past_race {
inline constexpr Field kCourseNumber{"course number", 638, 2, Fill::zero};
inline constexpr Field kYear{"year", 640, 2, Fill::zero};
inline constexpr Field kMeetingNumber{"meeting number (not read)", 642, 1, Fill::zero};
inline constexpr Field kDayNumber{"day number (not read)", 643, 1, Fill::zero};
inline constexpr Field kRaceNumber{"race number (not read)", 644, 2, Fill::zero};
inline constexpr Field kMonthDay{"month and day", 648, 4, Fill::zero};
inline constexpr Field kDistance{"distance in hundreds of metres", 655, 2, Fill::blank};
inline constexpr Field kTrackCode{"track code", 659, 2, Fill::zero};
// The going code is one byte, directly followed by the runner count; the predictor reads its going code
// from this byte and the next, so with ten or more runners it takes the tens digit of the count along.
inline constexpr Field kGoingCode{"going code", 669, 1, Fill::zero};
inline constexpr Field kRunners{"number of runners", 670, 2, Fill::blank};
inline constexpr Field kRaceName{"race name (not read)", 673, 20, Fill::text};
inline constexpr Field kFinishingPosition{"finishing position", 713, 2, Fill::blank};
inline constexpr Field kHorseNumber{"horse number (not read)", 715, 2, Fill::blank};
inline constexpr Field kStatus{"block status", 717, 1, Fill::zero};
inline constexpr Field kFinishingTime{"finishing time", 718, 4, Fill::zero};  // minutes × 1000 + tenths
inline constexpr Field kWeightCarried{"weight carried", 722, 3, Fill::zero};  // tenths of a kilogram
inline constexpr Field kPopularityOrder{"popularity order", 758, 2, Fill::blank};
// The win odds of that race in tenths (00123 = 12.3), blank when not known: not read by the
// prediction, only by the backtest's return on stake, which finds them beside the finishing position.
inline constexpr Field kWinOdds{"win odds (not read)", 725, 5, Fill::zero};
}  // namespace past_race

}  // namespace pavu::sample
