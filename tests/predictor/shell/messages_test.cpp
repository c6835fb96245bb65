// The message boxes' texts: Japanese for the failures the program names, the system's reason as given,
// every path whole.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/day_lock.h"
#include "common/failure.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/shell/messages.h"

namespace pavu {
namespace {

TEST(Messages, FailuresAreToldInJapaneseWithTheFile) {
  struct Case { std::string_view failure; std::string reason; };
  const Case cases[] = {
      {kFileNotFound, "ファイルが見つかりません"},
      {kInputPastEnd, "ファイルの終わりを越えて読み込もうとしました"},
      {kOutOfMemory, "メモリが足りません"},
      {kDayBeingPredicted, "この開催日はほかの予想で実行中です"},
      {kUnknownFailure, "不明なエラー"},
      {"No space left on device", "No space left on device"},  // the system's reason stays as given
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_reason(c.failure).toStdString(), c.reason);
    EXPECT_EQ(failure_message(sjis("/データ/R9612155.JRA"), c.failure).toStdString(),
              "ファイル /データ/R9612155.JRA でエラーが発生しました。\n原因: " + c.reason + "\nプログラムを終了します。");
  }
  // A relative path is shown from the working directory, without its "./" steps.
  const std::string here = std::filesystem::current_path().string();
  for (const char* relative : {"out/K9612155.003", "./out/./K9612155.003"})
    EXPECT_EQ(failure_message(relative, kFileNotFound).toStdString(),
              "ファイル " + here + "/out/K9612155.003 でエラーが発生しました。\n原因: ファイルが見つかりません\nプログラムを終了します。")
        << relative;
  // A failure without a file has no file line.
  EXPECT_EQ(failure_message("", "out of memory").toStdString(), "原因: メモリが足りません\nプログラムを終了します。");
}

// Qt's own texts (a text box's menu) follow the user's language: Japanese where the test list sets a
// Japanese locale (PAVU_EXPECT_JAPANESE), English otherwise.
TEST(QtTexts, FollowTheLocale) {
  const bool japanese = std::getenv("PAVU_EXPECT_JAPANESE") != nullptr;
  QLineEdit box;
  const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
  ASSERT_FALSE(menu->actions().isEmpty());
  EXPECT_EQ(menu->actions().front()->text().section(QLatin1Char('\t'), 0, 0).toStdString(),
            japanese ? "元に戻す(&U)" : "&Undo");
}

}  // namespace
}  // namespace pavu
