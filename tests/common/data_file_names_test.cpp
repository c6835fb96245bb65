#include "common/data_file_names.h"

#include <gtest/gtest.h>

namespace pavu {
namespace {

TEST(DataFileNames, LetterThenMeetingCodeThenExtension) {
  EXPECT_EQ(race_card_file_name("9612155"), "R9612155.JRA");
  EXPECT_EQ(horse_record_file_name("9612155"), "H9612155.JRA");
  EXPECT_EQ(race_card_file_name("9507010"), "R9507010.JRA");
  EXPECT_EQ(race_card_file_name("9612155").size(), kDataFileNameLength);
  // A code without its racecourse digit makes a name no filed day has.
  EXPECT_EQ(horse_record_file_name("961215"), "H961215.JRA");
}

}  // namespace
}  // namespace pavu
