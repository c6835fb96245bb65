// A prediction started from the windows whose report or betting file cannot be written (a missing folder,
// a full disk, a folder or a symbolic link in the file's place): the message box names the file and the
// failure, the result windows never appear, and the program ends.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "predictor/scoring/prediction.h"
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"
#include "fixture_day.h"
#include "qt_test_support.h"

namespace pavu {
namespace {

namespace fs = std::filesystem;

TEST(FailingWritesInTheWindows, TheMessageNamesTheFileAndTheProgramEndsWithoutResults) {
  const std::string users_text = "the user's own text\r\n";
  const std::string link_refused = "シンボリックリンクなので書き込みません";
  enum class Blocking { none, full_disk, folder, link };
  struct Case {
    const char* what;
    const char* output_folder;  // below the scratch root
    const char* blocked_file;   // made to stand in the way in out/, or nullptr
    Blocking blocking;
    std::uintmax_t disk_room;   // with a full disk, the most a file may hold
    const char* failed_file;
    std::string reason;         // after 原因: in the message
  } cases[] = {
      {"missing output folder", "nowhere", nullptr, Blocking::none, 0, "nowhere/K9612155.003", std::strerror(ENOENT)},
      {"full disk at the betting file", "out", "K9612155.003", Blocking::full_disk, 0, "out/K9612155.003",
       std::strerror(EFBIG)},
      // Room for the betting header and the line of race 1, not for the report block.
      {"full disk at the report file", "out", "S9612155.SHO", Blocking::full_disk, 400, "out/S9612155.SHO",
       std::strerror(EFBIG)},
      {"a folder in the way of the report file", "out", "S9612155.SHO", Blocking::folder, 0, "out/S9612155.SHO",
       std::strerror(EISDIR)},
      {"a link at the betting file", "out", "K9612155.003", Blocking::link, 0, "out/K9612155.003", link_refused},
      {"a link at the report file", "out", "S9612155.SHO", Blocking::link, 0, "out/S9612155.SHO", link_refused},
  };
  int case_number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDay day("FailingWritesInTheWindows_" + std::to_string(++case_number));
    day.file_fixture_day("9612155");
    day.write_config(day.data_folder() + "," + (day.root() / c.output_folder).string() + "/\r\n");
    test::TempFolder users_folder;
    const fs::path users_file = users_folder / "mine.txt";
    write_text_file(users_file.string(), users_text);
    if (c.blocking == Blocking::folder) fs::create_directories(day.root() / "out" / c.blocked_file / "inside");
    if (c.blocking == Blocking::link) fs::create_symlink(users_file, day.root() / "out" / c.blocked_file);
    const fs::path previous_directory = fs::current_path();
    fs::current_path(day.root());  // PAVU.CFG is read from the working directory

    std::vector<std::string> messages;
    std::vector<std::string> shown_with_message;
    int program_ends = 0;
    int exit_status = -1;
    std::unique_ptr<Shell> shell;
    shell = std::make_unique<Shell>(ShellServices{
        .show_error =
            [&](const QString& text) {
              messages.push_back(text.toStdString());
              for (Window w : kAllWindows)
                if (Form* form = shell->loaded(w); form && form->isVisible())
                  shown_with_message.emplace_back(window_name(w));
            },
        .leave_program =
            [&](int status) {
              ++program_ends;
              exit_status = status;
            },
        .run_prediction =
            [&c](RunEnvironment& env) {
              std::optional<test::FileSizeLimit> limit;
              if (c.blocking == Blocking::full_disk) limit.emplace(c.disk_room);
              run_prediction(env, 3u);
            },
    });
    shell->start();
    test::click(*shell, "OP", "C1");
    test::double_click_entry(*shell, 0);
    test::click(*shell, "KAISAI", "Command1");

    // The file and, in Japanese around it, the system's own reason for the failed write.
    EXPECT_EQ(messages, std::vector<std::string>{"ファイル " + (day.root() / c.failed_file).string() +
                                                 " でエラーが発生しました。\n原因: " + c.reason +
                                                 "\nプログラムを終了します。"});
    // The message comes while the run's windows are hidden: no result window was ever revealed.
    for (const std::string& window : shown_with_message) {
      EXPECT_NE(window, "SHO");
      EXPECT_NE(window, "KA");
    }
    EXPECT_EQ(test::read_file(users_file), users_text);  // nothing was written through the link
    EXPECT_TRUE(shell->ended());
    EXPECT_EQ(program_ends, 1);
    EXPECT_EQ(exit_status, 1);
    for (Window w : kAllWindows) EXPECT_EQ(shell->loaded(w), nullptr) << window_name(w);
    shell.reset();
    test::flush_unloaded_windows();
    fs::current_path(previous_directory);
  }
}

}  // namespace
}  // namespace pavu
