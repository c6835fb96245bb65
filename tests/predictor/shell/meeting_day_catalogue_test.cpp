#include "predictor/shell/meeting_day_catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/sjis.h"
#include "tests/support/temp_folder.h"

namespace pavu {
namespace {

class CatalogueTest : public ::testing::Test {
 protected:
  void touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  // The closing slash matters because the lister joins folder and file name as they stand.
  std::string folder() const { return dir_.string() + "/"; }
  test::TempFolder folder_;
  // Bound to folder_'s path, so it must stay declared after folder_.
  const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(CatalogueTest, ListsRaceCardFilesAsMeetingDays) {
  for (const char* name : {"R9612150.JRA", "R0001015.JRA", "R9507010.JRA", "R9507015.JRA", "R9507011.JRA",
                           "H9507011.JRA", "R9507011.SHO",
                           "R1.JRA", "R950701X.JRA", "R95070111.JRA", "r9507012.jra", "R96a2155.JRA", "R0000005.JRA",
                           "notes.txt"})
    touch(name);
  std::filesystem::create_directory(dir_ / "R9507013.JRA");
  std::vector<std::string> texts;
  for (const FiledMeetingDay& day : list_meeting_days(folder())) texts.push_back(day.day_text);
  // Date order (2000 after 1996), one date's days in the racecourse table's order (小倉 last); a code of
  // digits that spell no date is a filed day too, after all the others. A lower-case name that the run's
  // R9507012.JRA does not open here (a file system that keeps case) is not listed.
  EXPECT_EQ(texts, (std::vector<std::string>{sjis("札幌95年07月01日"), sjis("東京95年07月01日"),
                                              sjis("小倉95年07月01日"), sjis("小倉96年12月15日"),
                                              sjis("東京00年01月01日"), sjis("東京00年00月00日")}));
}

// Where the run's name opens a file listed in other letter case (as on a FAT folder, here made by a
// second name of the same file), the day is listed once.
TEST_F(CatalogueTest, AnotherCaseIsListedWhenTheRunsNameOpensIt) {
  touch("r9612155.jra");
  std::filesystem::create_hard_link(dir_ / "r9612155.jra", dir_ / "R9612155.JRA");
  touch("r9612156.Jra");
  std::filesystem::create_hard_link(dir_ / "r9612156.Jra", dir_ / "R9612156.JRA");
  touch("r9612158.jra");
  std::vector<FiledMeetingDay> days = list_meeting_days(folder());
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].file_name, "R9612155.JRA");
  EXPECT_EQ(days[1].day_text, sjis("中山96年12月15日"));
}

TEST_F(CatalogueTest, FolderIsAPlainPrefix) {
  touch("R9612155.JRA");
  touch("jraR9612156.JRA");
  // Without a final separator the folder's last part becomes the front of the file name.
  std::vector<FiledMeetingDay> days = list_meeting_days(dir_.string() + "/jra");
  // Stops here on a wrong count, before days[0] is read.
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].day_text, sjis("中山96年12月15日"));
  EXPECT_TRUE(list_meeting_days(folder() + "missing/").empty());
}

}  // namespace
}  // namespace pavu
