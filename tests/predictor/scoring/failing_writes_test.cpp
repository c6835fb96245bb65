// Report and betting files that cannot be written: a missing output folder, a symbolic link standing
// under the file's name, and a disk that is full or fills up part of the way through a write (a file-size
// limit, which cuts a write short exactly as a full disk does). The run stops with the file and the
// failure, reveals nothing, shows nothing the file lacks, and what the files held before stays whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "common/interrupt_cleanup.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/race/run_environment.h"
#include "predictor/scoring/prediction.h"
#include "tests/support/file_error.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace pavu {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSeed = 11;

using test::FileSizeLimit;
using test::read_file;

// The last of the CR LF lines of a text.
std::string last_line(const std::string& text) {
  if (text.size() < 2) return {};
  const std::size_t end = text.size() - 2;
  const std::size_t start = text.rfind("\r\n", end - 1);
  return start == std::string::npos ? text.substr(0, end) : text.substr(start + 2, end - start - 2);
}

class FailingWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "out");
  }

  std::string out() const { return (root_ / "out").string() + "/"; }
  fs::path report_file() const { return root_ / "out" / "S9612155.SHO"; }
  fs::path betting_file() const { return root_ / "out" / "K9612155.003"; }

  // The run of env's meeting day; the error it stopped with, if any.
  std::optional<FileError> run(MemoryRunEnvironment& env) {
    try {
      run_prediction(env, kSeed);
    } catch (const FileError& error) {
      return error;
    }
    return std::nullopt;
  }
  // The sample meeting day (eleven predicted races), written into output_folder.
  MemoryRunEnvironment environment(const std::string& output_folder) const {
    return MemoryRunEnvironment(std::string(PAVU_SOURCE_DIR) + "/samples/", output_folder, sjis("東京96年12月15日"));
  }

  test::TempFolder temp_;
  const fs::path& root_ = temp_.path();
};

TEST_F(FailingWrites, AWriteCutShortLeavesTheFileAsItWas) {
  const std::string path = (root_ / "S.SHO").string();
  write_text_file(path, "earlier block\r\n");
  {
    FileSizeLimit limit(20);  // room for five more bytes
    EXPECT_EQ(test::file_error_of([&] { append_text_file(path, "a line that does not fit\r\n"); }),
              (test::ThrownFileError{path, std::string(std::strerror(EFBIG))}));
    EXPECT_THROW(write_text_file(path, std::string(40, 'x')), FileError);
  }
  EXPECT_EQ(read_file(path), "");  // emptied as asked, but none of the cut text
  write_text_file(path, "earlier block\r\n");
  {
    FileSizeLimit limit(20);
    EXPECT_THROW(append_text_file(path, "a line that does not fit\r\n"), FileError);
  }
  append_text_file(path, "next block\r\n");
  EXPECT_EQ(read_file(path), "earlier block\r\nnext block\r\n");

  // A full disk takes nothing: an append leaves the file as it was, a new text leaves it emptied.
  const std::string whole = read_file(path);
  {
    FileSizeLimit full(whole.size());
    EXPECT_EQ(test::file_error_of([&] { append_text_file(path, "x\r\n"); }),
              (test::ThrownFileError{path, std::string(std::strerror(EFBIG))}));
  }
  EXPECT_EQ(read_file(path), whole);
  {
    FileSizeLimit full(0);
    EXPECT_EQ(test::file_error_of([&] { write_text_file(path, "x\r\n"); }),
              (test::ThrownFileError{path, std::string(std::strerror(EFBIG))}));
  }
  EXPECT_EQ(read_file(path), "");
  // A missing folder cannot be written into.
  for (auto write : {&write_text_file, &append_text_file})
    EXPECT_EQ(test::file_error_of([&] { write((root_ / "missing" / "K.003").string(), "x\r\n"); }),
              (test::ThrownFileError{(root_ / "missing" / "K.003").string(), std::string(std::strerror(ENOENT))}));
}

TEST_F(FailingWrites, AFileThatCannotBeWrittenStopsTheRunBeforeAnythingIsShown) {
  const std::string users_text = "the user's own text\r\n";
  const fs::path users_file = root_ / "mine.txt", nowhere = root_ / "not-there.txt";
  const std::string link = std::string(kLinkNotFollowed), full = std::strerror(EFBIG);
  struct Case {
    const char* what;
    std::string output_folder;
    const char* link_name;       // the name in out/ made a symbolic link, or nullptr
    fs::path link_target;
    std::uintmax_t disk_room;    // the most a file may hold (the disk fills up there)
    const char* failed_file;     // the file the error names
    std::string failure;
    std::size_t betting_lines;   // what the betting file holds afterwards, header included
    bool keeps_earlier_betting = false;  // a betting file of an earlier run stands and is left as it was
  } cases[] = {
      {"missing output folder", (root_ / "missing").string() + "/", nullptr, {}, RLIM_INFINITY,
       "missing/K9612155.003", std::strerror(ENOENT), 0},
      {"full disk at the betting file", out(), nullptr, {}, 0, "out/K9612155.003", full, 0},
      // Room for the betting header and line of race 1, not for the report block of race 1.
      {"full disk at the report file", out(), nullptr, {}, 400, "out/S9612155.SHO", full, 3 + 1},
      {"a link to the user's file at the betting file", out(), "K9612155.003", users_file, RLIM_INFINITY,
       "out/K9612155.003", link, 0},
      {"a dangling link at the betting file", out(), "K9612155.003", nowhere, RLIM_INFINITY, "out/K9612155.003",
       link, 0},
      {"a link to the user's file at the report file", out(), "S9612155.SHO", users_file, RLIM_INFINITY,
       "out/S9612155.SHO", link, 0, true},
      {"a dangling link at the report file", out(), "S9612155.SHO", nowhere, RLIM_INFINITY, "out/S9612155.SHO", link,
       0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_ / "out");
    fs::create_directories(root_ / "out");
    write_text_file(users_file.string(), users_text);
    if (c.link_name) fs::create_symlink(c.link_target, root_ / "out" / c.link_name);
    const std::string earlier_betting = "an earlier run's betting lines\r\n";
    if (c.keeps_earlier_betting) write_text_file(betting_file().string(), earlier_betting);
    MemoryRunEnvironment env = environment(c.output_folder);
    std::optional<FileError> error;
    {
      FileSizeLimit limit(c.disk_room);
      error = run(env);
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path(), (root_ / c.failed_file).string());
    EXPECT_EQ(error->failure(), c.failure);
    // Nothing is written through a link: the user's file is as it was, and a dangling link's target is
    // not created.
    EXPECT_EQ(read_file(users_file), users_text);
    EXPECT_FALSE(fs::exists(nowhere));
    if (c.link_name) {
      EXPECT_TRUE(fs::is_symlink(root_ / "out" / c.link_name));
    }
    EXPECT_EQ(std::count(env.operations().begin(), env.operations().end(), "reveal result"), 0);
    // The texts hold only what reached the files: the betting header and line of race 1 when the
    // report file filled up, nothing of the report. A report name that is refused is found before the
    // betting file is emptied.
    EXPECT_EQ(env.report_text(), "");
    if (c.betting_lines == 0) {
      EXPECT_EQ(env.betting_text(), "");
      if (c.keeps_earlier_betting) {
        EXPECT_EQ(read_file(betting_file()), earlier_betting);
      }
      continue;
    }
    const std::string betting = read_file(betting_file());
    EXPECT_EQ(static_cast<std::size_t>(std::count(betting.begin(), betting.end(), '\n')), c.betting_lines);
    EXPECT_TRUE(last_line(betting).starts_with("01R")) << last_line(betting);
    EXPECT_EQ(last_line(env.betting_text()), last_line(betting));
  }
}

TEST_F(FailingWrites, ADiskFillingUpInTheMiddleOfAReportBlockLeavesTheReportAsItWas) {
  MemoryRunEnvironment first = environment(out());
  ASSERT_FALSE(run(first));
  const std::string earlier_run = read_file(report_file());
  const std::string rule_and_header = std::string(78, '-') + "\r\n" + sjis("［");
  const std::size_t first_block = earlier_run.find(rule_and_header, 1);
  ASSERT_NE(first_block, std::string::npos);
  ASSERT_GT(earlier_run.size(), 3 * first_block);

  // The second run of the day writes its first block whole and runs out of room half-way through its
  // second; the betting file, far shorter, is written as far as the run gets.
  MemoryRunEnvironment second = environment(out());
  std::optional<FileError> error;
  {
    FileSizeLimit limit(earlier_run.size() + first_block + first_block / 2);
    error = run(second);
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(error->path(), report_file().string());
  EXPECT_EQ(error->failure(), std::strerror(EFBIG));
  // The stopped run's blocks are removed, the one it wrote whole too: the report holds whole runs only.
  // Compared by length first: the whole report is too long to be worth printing when it differs.
  const std::string report = read_file(report_file());
  EXPECT_EQ(report.size(), earlier_run.size());
  EXPECT_TRUE(report == earlier_run);
  EXPECT_FALSE(second.result_visible());
  // The window holds the one block the run wrote whole, in its own widths.
  const std::string window_rule = std::string(49, '-') + "\r\n";
  EXPECT_TRUE(second.report_text().starts_with(window_rule));
  EXPECT_EQ(second.report_text().find(window_rule + sjis("［"), 1), std::string::npos);
  EXPECT_NE(second.report_text().find(sjis("［東京  1Ｒ")), std::string::npos);

  // The betting file of the second run: the header and the lines of the two races reached.
  const std::string betting = read_file(betting_file());
  EXPECT_EQ(std::count(betting.begin(), betting.end(), '\n'), 3 + 2);
  EXPECT_EQ(last_line(second.betting_text()), last_line(betting));
}

// A run ended by Ctrl-C (or SIGTERM, SIGHUP, a closed pipe) part of the way, here right after its third
// block reached the report file: the blocks it appended are removed once the process has ended, by a
// helper that holds the day's lock until it is done, so the report holds the earlier run whole and
// nothing of the stopped one.
TEST_F(FailingWrites, AnInterruptPartOfTheWayRemovesTheRunsBlocks) {
  MemoryRunEnvironment first = environment(out());
  ASSERT_FALSE(run(first));
  const std::string earlier_run = read_file(report_file());

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    start_interrupt_cleanup();
    class Interrupted final : public MemoryRunEnvironment {
     public:
      using MemoryRunEnvironment::MemoryRunEnvironment;
      void append_report_lines(std::string_view lines) override {
        MemoryRunEnvironment::append_report_lines(lines);
        if (++blocks_ == 3) {
          ::kill(::getpid(), SIGINT);
          ::sleep(10);
        }
      }
      int blocks_ = 0;
    } env(std::string(PAVU_SOURCE_DIR) + "/samples/", out(), sjis("東京96年12月15日"));
    run_prediction(env, kSeed);
    ::_exit(3);  // not interrupted
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "wait status " << status;
  // The helper holds the day's lock until it has cut the report back.
  const int lock = ::open(betting_file().c_str(), O_RDONLY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  ::close(lock);
  const std::string report = read_file(report_file());
  EXPECT_EQ(report.size(), earlier_run.size());
  EXPECT_TRUE(report == earlier_run);
}

TEST_F(FailingWrites, ABettingLineCutShortLeavesTheHeaderWhole) {
  MemoryRunEnvironment first = environment(out());
  ASSERT_FALSE(run(first));
  const std::string whole = read_file(betting_file());
  std::size_t header = 0;
  for (int line = 0; line < 3; ++line) header = whole.find("\r\n", header) + 2;
  fs::remove(report_file());

  MemoryRunEnvironment second = environment(out());
  std::optional<FileError> error;
  {
    FileSizeLimit limit(header + 10);
    error = run(second);
  }
  ASSERT_TRUE(error);
  EXPECT_EQ(error->path(), betting_file().string());
  EXPECT_EQ(read_file(betting_file()), whole.substr(0, header));
  EXPECT_FALSE(fs::exists(report_file()));
  EXPECT_EQ(second.betting_text().find("01R"), std::string::npos);
  EXPECT_FALSE(second.result_visible());
}

}  // namespace
}  // namespace pavu
