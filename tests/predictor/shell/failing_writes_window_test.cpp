// A prediction started from the windows whose report or betting file cannot be written: the message
// box names the file and the failure, the result windows never appear, and the program ends.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "predictor/scoring/prediction.h"
#include "predictor/shell/form.h"
#include "predictor/shell/shell.h"
#include "fixture_day.h"
#include "qt_test_support.h"

namespace pavu {
namespace {

namespace fs = std::filesystem;

TEST(FailingWritesInTheWindows, TheMessageNamesTheFileAndTheProgramEndsWithoutResults) {
  struct Case {
    const char* what;
    const char* output_folder;  // below the scratch root
    const char* blocked_file;   // made to stand in the way in out/, or nullptr
    bool full_disk;             // the blocked file stands for /dev/full, else it is a folder
    const char* failed_file;
    int failure;
  } cases[] = {
      {"missing output folder", "nowhere", nullptr, false, "nowhere/K9612155.003", ENOENT},
      {"full disk at the betting file", "out", "K9612155.003", true, "out/K9612155.003", ENOSPC},
      {"full disk at the report file", "out", "S9612155.SHO", true, "out/S9612155.SHO", ENOSPC},
      {"a folder in the way of the report file", "out", "S9612155.SHO", false, "out/S9612155.SHO", EISDIR},
  };
  int case_number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDay day("FailingWritesInTheWindows_" + std::to_string(++case_number));
    day.file_fixture_day("9612155");
    day.write_config(day.data_folder() + "," + (day.root() / c.output_folder).string() + "/\r\n");
    if (c.blocked_file && c.full_disk) fs::create_symlink("/dev/full", day.root() / "out" / c.blocked_file);
    if (c.blocked_file && !c.full_disk) fs::create_directories(day.root() / "out" / c.blocked_file / "inside");
    const fs::path previous_directory = fs::current_path();
    fs::current_path(day.root());  // PAVU.CFG is read from the working directory

    std::vector<std::string> messages;
    std::vector<std::string> shown_with_message;
    int program_ends = 0;
    std::unique_ptr<Shell> shell;
    shell = std::make_unique<Shell>(ShellServices{
        .show_error =
            [&](const QString& text) {
              messages.push_back(text.toStdString());
              for (Window w : kAllWindows)
                if (Form* form = shell->loaded(w); form && form->isVisible())
                  shown_with_message.emplace_back(window_name(w));
            },
        .leave_program = [&] { ++program_ends; },
        .run_prediction = [](RunEnvironment& env) { run_prediction(env, 3u); },
    });
    shell->start();
    test::click(*shell, "OP", "C1");
    test::double_click_entry(*shell, 0);
    test::click(*shell, "KAISAI", "Command1");

    // The file and, in Japanese around it, the system's own reason for the failed write.
    EXPECT_EQ(messages, std::vector<std::string>{"ファイル " + (day.root() / c.failed_file).string() +
                                                 " でエラーが発生しました。\n原因: " + std::strerror(c.failure) +
                                                 "\nプログラムを終了します。"});
    // The message comes while the run's windows are hidden: no result window was ever revealed.
    for (const std::string& window : shown_with_message) {
      EXPECT_NE(window, "SHO");
      EXPECT_NE(window, "KA");
    }
    EXPECT_TRUE(shell->ended());
    EXPECT_EQ(program_ends, 1);
    for (Window w : kAllWindows) EXPECT_EQ(shell->loaded(w), nullptr) << window_name(w);
    shell.reset();
    test::flush_unloaded_windows();
    fs::current_path(previous_directory);
  }
}

}  // namespace
}  // namespace pavu
