#include "predictor/shell/messages.h"

#include <QDir>

#include "common/day_lock.h"
#include "common/failure.h"
#include "common/text_file.h"
#include "predictor/shell/display_text.h"

namespace pavu {

namespace {

struct KnownFailure {
  std::string_view failure;  // as the program's readers and writers name it
  const char* reason;        // what the user reads, UTF-8
};

// Matched by exact, whole text, so a failure with anything added to it falls through and is shown
// as given.
constexpr KnownFailure kKnownFailures[] = {
    {kFileNotFound, "ファイルが見つかりません"},
    {kInputPastEnd, "ファイルの終わりを越えて読み込もうとしました"},
    {kOutOfMemory, "メモリが足りません"},
    {kDayBeingPredicted, "この開催日はほかの予想で実行中です"},
    {kLinkNotFollowed, "シンボリックリンクなので書き込みません"},
    {kUnknownFailure, "不明なエラー"},
};

QString utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The path as the user can find it: a relative path is completed with the working directory, which
// the message does not otherwise tell, leaving out its "./" steps.
QString absolute_path(const QString& path) {
  if (QDir::isAbsolutePath(path)) return path;
  const QString working_directory = QDir::currentPath();
  if (working_directory.isEmpty()) return path;
  QString joined = working_directory + QLatin1Char('/') + path;
  while (joined.contains(QLatin1String("/./"))) joined.replace(QLatin1String("/./"), QLatin1String("/"));
  return joined;
}

}  // namespace

QString failure_reason(std::string_view failure) {
  for (const KnownFailure& known : kKnownFailures)
    if (known.failure == failure) return QString::fromUtf8(known.reason);
  return utf8(failure);
}

QString failure_message(std::string_view sjis_path, std::string_view failure) {
  QString message;
  if (!sjis_path.empty())
    message += QStringLiteral("ファイル %1 でエラーが発生しました。\n").arg(absolute_path(display_text(sjis_path)));
  message += QStringLiteral("原因: %1\n").arg(failure_reason(failure));
  message += QStringLiteral("プログラムを終了します。");
  return message;
}

QString message_caption() { return QStringLiteral("ＰＡＶＵ for WIN ver1.02"); }

}  // namespace pavu
