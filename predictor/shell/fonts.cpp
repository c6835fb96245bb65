#include "predictor/shell/fonts.h"

#include <QString>

namespace pavu {

namespace {

constexpr FontChoice kDefaultFont{"ＭＳ ゴシック", 9};

}  // namespace

void install_font_substitutions() {
  const QString gothic = QStringLiteral("IPAGothic");
  const QString mincho = QStringLiteral("IPAMincho");
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), gothic);
  QFont::insertSubstitution(QStringLiteral("MS Gothic"), gothic);
  QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), mincho);
  QFont::insertSubstitution(QStringLiteral("MS Mincho"), mincho);
  QFont::insertSubstitution(QStringLiteral("System"), gothic);
}

QFont form_font(const FontChoice& layout) {
  const FontChoice& chosen = layout.is_default() ? kDefaultFont : layout;
  QFont font(QString::fromUtf8(chosen.face.data(), static_cast<qsizetype>(chosen.face.size())));
  font.setPointSizeF(chosen.points);
  font.setStyleHint(QFont::TypeWriter);
  // The old System face was a bold one.
  if (chosen.face == "System") font.setBold(true);
  return font;
}

}  // namespace pavu
