/*
 * Converts between Shift-JIS and Qt strings by way of UTF-8, which both directions pass through.
 */
#include "predictor/shell/display_text.h"

#include "common/sjis.h"

namespace pavu {

QString display_text(std::string_view sjis) { return QString::fromStdString(sjis_to_utf8(sjis)); }

QString display_lines(std::string_view sjis) {
  QString shown = display_text(sjis);
  // CR LF pairs go first; replacing lone CRs before them would turn each pair into two breaks.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QString display_line_block(std::string_view sjis_lines) {
  std::string utf8;
  append_sjis_lines_as_utf8(utf8, sjis_lines);
  return QString::fromStdString(utf8);
}

std::string sjis_text(const QString& shown) { return utf8_to_sjis(shown.toStdString()); }

}  // namespace pavu
