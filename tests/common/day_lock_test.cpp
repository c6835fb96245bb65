// The lock of a meeting day's betting file: a second lock of the same file fails at once and names it;
// the lock empties nothing and ends with its holder.
#include "common/day_lock.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/text_file.h"
#include "tests/support/file_error.h"
#include "tests/support/temp_folder.h"

namespace pavu {
namespace {

TEST(DayLock, ASecondRunOfTheDayFailsAtOnceUntilTheFirstEnds) {
  test::TempFolder folder;
  const std::string betting = folder.prefix() + "K9612155.003";
  write_text_file(betting, "an earlier run's lines\r\n");
  std::optional<DayLock> first(std::in_place, betting);
  EXPECT_EQ(test::read_file(betting), "an earlier run's lines\r\n") << "the lock empties nothing";
  EXPECT_EQ(test::file_error_of([&] { DayLock second(betting); }),
            (test::ThrownFileError{betting, std::string(kDayBeingPredicted)}));
  // Writing the file, as the run does, opening and closing it, keeps the lock.
  write_text_file(betting, "header\r\n");
  append_text_file(betting, "race 1\r\n");
  EXPECT_THROW(DayLock{betting}, FileError);
  // Another day of the same folder is not held up.
  DayLock other_day(folder.prefix() + "K9612156.003");

  first.reset();
  DayLock again(betting);
}

// The run writes the betting file through the lock's own descriptor: the file is emptied only then, and
// the lock lasts while the file is open, however it ends.
TEST(DayLock, TheBettingFileWrittenThroughTheLockHoldsItUntilClosed) {
  test::TempFolder folder;
  const std::string betting = folder.prefix() + "K9612155.003";
  write_text_file(betting, "an earlier run's lines, longer than the new ones\r\n");
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed at the end of the run" : "dropped by a failed run");
    std::optional<OutputTextFile> file;
    {
      DayLock lock(betting);
      file.emplace(betting, lock.release());
    }
    EXPECT_EQ(test::read_file(betting), "") << "emptied when the betting file is started";
    file->write("header\r\n");
    EXPECT_EQ(test::file_error_of([&] { DayLock second(betting); }),
              (test::ThrownFileError{betting, std::string(kDayBeingPredicted)}));
    if (closed) file->close();
    file.reset();
    EXPECT_EQ(test::read_file(betting), "header\r\n");
    DayLock again(betting);
  }
}

TEST(DayLock, AFileThatCannotBeOpenedIsNamedWithTheSystemsReason) {
  test::TempFolder folder;
  const std::string betting = folder.prefix() + "missing/K9612155.003";
  EXPECT_EQ(test::file_error_of([&] { DayLock lock(betting); }),
            (test::ThrownFileError{betting, std::string("No such file or directory")}));
}

}  // namespace
}  // namespace pavu
