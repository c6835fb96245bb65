// Output files replaced only by complete ones, and what an interrupt removes.
#include "common/replaced_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/interrupt_cleanup.h"
#include "common/text_file.h"
#include "tests/support/temp_folder.h"

namespace pavu {
namespace {

namespace fs = std::filesystem;

int entries(const fs::path& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
  return n;
}

TEST(ReplacedFile, TheNamedFileIsEitherAsItWasOrComplete) {
  test::TempFolder folder;
  const std::string rows = (folder / "rows.csv").string();
  std::ofstream(rows) << "the user's rows";
  {
    ReplacedFile abandoned(rows);
    append_text_file(abandoned.temporary_path(), "half of the new rows");
    EXPECT_EQ(entries(folder.path()), 2);
  }
  EXPECT_EQ(test::read_file(rows), "the user's rows");
  EXPECT_EQ(entries(folder.path()), 1) << "the temporary file is removed";

  ReplacedFile complete(rows);
  append_text_file(complete.temporary_path(), "new rows");
  EXPECT_EQ(test::read_file(rows), "the user's rows") << "nothing changes before the commit";
  complete.commit();
  EXPECT_EQ(test::read_file(rows), "new rows");
  EXPECT_EQ(entries(folder.path()), 1);
}

TEST(ReplacedFile, NeverUsesAFileOrFollowsALinkThatStandsThere) {
  test::TempFolder folder;
  const fs::path elsewhere = folder / "elsewhere.txt", link = folder / "rows.csv";
  std::ofstream(elsewhere) << "another file";
  fs::create_symlink(elsewhere, link);
  // A file standing under the temporary name the process would take first.
  const fs::path taken = folder / ("rows.csv." + std::to_string(::getpid()) + ".tmp");
  std::ofstream(taken) << "the user's file";

  ReplacedFile replaced(link.string());
  EXPECT_NE(replaced.temporary_path(), taken.string());
  append_text_file(replaced.temporary_path(), "rows");
  replaced.commit();
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(test::read_file(link), "rows");
  EXPECT_EQ(test::read_file(elsewhere), "another file");
  EXPECT_EQ(test::read_file(taken), "the user's file");

  EXPECT_THROW(ReplacedFile((folder / "missing" / "rows.csv").string()), FileError);
}

// A child process that registers a folder and a file, then is ended by Ctrl-C or by writing to a
// closed pipe: both are gone, and the child ended by that signal.
TEST(InterruptCleanup, CtrlCAndAClosedPipeRemoveWhatWasRegistered) {
  for (int signal_number : {SIGINT, SIGTERM, SIGPIPE}) {
    SCOPED_TRACE(signal_number);
    test::TempFolder folder;
    const fs::path generated = folder / "generated", temporary = folder / "rows.csv.tmp", kept = folder / "kept";
    fs::create_directories(generated / "days");
    std::ofstream(generated / "days" / "R9612155.JRA") << "cards";
    std::ofstream(temporary) << "half";
    fs::create_directories(kept);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      start_interrupt_cleanup();
      remove_on_interrupt(generated);
      remove_on_interrupt(temporary);
      remove_on_interrupt(kept);
      keep_on_interrupt(kept);
      if (signal_number == SIGPIPE) {
        int ends[2];
        if (pipe(ends) != 0) _exit(3);
        close(ends[0]);
        for (int i = 0; i < 100; ++i) {
          if (write(ends[1], "x", 1) < 0) sleep(1);
        }
      } else {
        kill(getpid(), signal_number);
      }
      sleep(10);
      _exit(4);  // not ended by the signal
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal_number);
    // The helper removes them just after the child has ended.
    for (int wait = 0; wait < 500 && (fs::exists(generated) || fs::exists(temporary)); ++wait) usleep(10000);
    EXPECT_FALSE(fs::exists(generated));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(kept));
  }
}

}  // namespace
}  // namespace pavu
