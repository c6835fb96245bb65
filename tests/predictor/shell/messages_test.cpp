// The message boxes' texts: Japanese for the failures the program names, the system's reason as given.
#include <gtest/gtest.h>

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
  // A failure without a file has no file line.
  EXPECT_EQ(failure_message("", "out of memory").toStdString(), "原因: メモリが足りません\nプログラムを終了します。");
}

}  // namespace
}  // namespace pavu
