/*
 * Keeps the old face names in the fonts it builds and lets Qt's substitution table lead them to
 * the IPA faces. The missing-font check looks for those same IPA names, so the table and the note
 * share their constants.
 */
#include "predictor/shell/fonts.h"

#include <QString>

namespace pavu {

namespace {

constexpr FontChoice kDefaultFont{"ＭＳ ゴシック", 9};

constexpr const char* kGothic = "IPAGothic";  // for ＭＳ ゴシック and System
constexpr const char* kMincho = "IPAMincho";  // for ＭＳ 明朝
constexpr const char* kFontPackage = "fonts-ipafont";

}  // namespace

void install_font_substitutions() {
  const QString gothic = QString::fromLatin1(kGothic);
  const QString mincho = QString::fromLatin1(kMincho);
  QFont::insertSubstitution(QStringLiteral("ＭＳ ゴシック"), gothic);
  QFont::insertSubstitution(QStringLiteral("MS Gothic"), gothic);
  QFont::insertSubstitution(QStringLiteral("ＭＳ 明朝"), mincho);
  QFont::insertSubstitution(QStringLiteral("MS Mincho"), mincho);
  QFont::insertSubstitution(QStringLiteral("System"), gothic);
}

QFont form_font(const FontChoice& layout) {
  // An empty face selects the whole default, so any point size given with it is ignored.
  const FontChoice& chosen = layout.is_default() ? kDefaultFont : layout;
  // The length is passed along because a string_view need not end in a zero byte.
  QFont font(QString::fromUtf8(chosen.face.data(), static_cast<qsizetype>(chosen.face.size())));
  font.setPointSizeF(chosen.points);
  font.setStyleHint(QFont::TypeWriter);
  // The old System face was a bold one.
  if (chosen.face == "System") font.setBold(true);
  return font;
}

std::string missing_fonts_note(const QStringList& families) {
  std::string missing;
  // Both faces are checked before returning, so one note can name both: "IPAGothic and IPAMincho".
  for (const char* face : {kGothic, kMincho}) {
    if (families.contains(QString::fromLatin1(face), Qt::CaseInsensitive)) continue;
    missing += missing.empty() ? "" : " and ";
    missing += face;
  }
  if (missing.empty()) return {};
  return "pavu102: not installed: " + missing + ", the faces that stand in for MS Gothic and MS Mincho. " +
         "Japanese text may show as boxes and the report's columns will not line up; Debian's package " +
         kFontPackage + " provides them (apt install " + kFontPackage + ").\n";
}

}  // namespace pavu
